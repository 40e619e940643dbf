#pragma once

#include <stdexcept>

namespace larkvault {

// Raised by stream decryption: a ciphertext that is not whole blocks, or a last
// block whose padding shows a wrong password or wrong cipher settings.
class EAESError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The last block's padding does not hold: the password or the cipher settings are
// not those that encrypted the data. Its own type so that a front end can show the
// message in the user's language.
class EAESWrongPassword : public EAESError {
public:
    EAESWrongPassword() : EAESError("Wrong password or cipher settings") {}
};

}  // namespace larkvault
