#pragma once

#include <stdexcept>
#include <string>

namespace larkvault {

// A stream that could not deliver or accept the bytes asked of it. code is the
// system's error number behind it (errno), 0 when there is none; it is taken when
// the error is raised, as later calls may change errno.
class EStreamError : public std::runtime_error {
public:
    explicit EStreamError(const std::string& message, int code = 0)
        : std::runtime_error(message), m_code(code) {}
    int Code() const { return m_code; }

private:
    int m_code;
};

// A file that could not be opened; the message names the file and the system's reason.
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// A file that could not be created; the message names the file and the system's reason.
class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

}  // namespace larkvault
