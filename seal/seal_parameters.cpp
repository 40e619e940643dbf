/*
 * Supplies writers' salts from OpenSSL's random generator through one process-wide source.
 */
#include "seal/seal_parameters.h"

#include <openssl/rand.h>

#include <limits>
#include <stdexcept>

namespace larkvault {

namespace {

class TSystemSaltSource final : public TSealSaltSource {
public:
    void Fill(std::span<std::uint8_t> salt) override {
        // RAND_bytes takes an int length, so a larger request is refused rather than cut.
        if (salt.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
            RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
            throw std::runtime_error("the system's random source gave no salt for a sealed file");
        }
    }
};

}  // namespace

TSealSaltSource& SystemSaltSource() {
    static TSystemSaltSource source;
    return source;
}

}  // namespace larkvault
