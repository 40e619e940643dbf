/*
 * Makes random passwords from letters and digits. GeneratePassword maps key index 0, 1 or 2 to a
 * length of 16, 24 or 32, and MakeRandomPassword draws that many characters from the enabled
 * classes. TRandomBytes fetches bytes from getrandom 64 at a time and wipes its buffer when
 * destroyed. Bytes that would bias the choice of character are thrown away and drawn again.
 */
#include "core/password/password_generator.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "io/secure_buffer.h"

namespace larkvault {

namespace {

constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kDigits = "0123456789";
constexpr std::int32_t kLengthByKeyBit[] = {16, 24, 32};

// Random bytes from the kernel's cryptographic source, wiped when done with:
// they decide the password.
class TRandomBytes final {
public:
    TRandomBytes() = default;
    // The whole buffer is wiped, including bytes that were never handed out.
    ~TRandomBytes() { WipeBytes(m_bytes.data(), m_bytes.size()); }
    TRandomBytes(const TRandomBytes&) = delete;
    TRandomBytes& operator=(const TRandomBytes&) = delete;

    // m_next starts at the end, so the first call fills the buffer.
    std::uint8_t Next() {
        if (m_next == m_bytes.size()) {
            Refill();
        }
        return m_bytes[m_next++];
    }

private:
    void Refill() {
        std::size_t filled = 0;
        while (filled < m_bytes.size()) {
            // Flags 0 reads the kernel's cryptographic source. A short read continues from filled,
            // and EINTR is retried.
            const ssize_t count = ::getrandom(m_bytes.data() + filled, m_bytes.size() - filled, 0);
            if (count < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw std::system_error(errno, std::generic_category(),
                                        "The system's random source gave no random bytes");
            }
            filled += static_cast<std::size_t>(count);
        }
        m_next = 0;
    }

    std::array<std::uint8_t, 64> m_bytes{};
    std::size_t m_next = m_bytes.size();
};

}  // namespace

TSecretString GeneratePassword(int keyBitIdx, bool lowEnabled, bool upperEnabled, bool numEnabled) {
    if (keyBitIdx < 0 || keyBitIdx >= static_cast<int>(std::size(kLengthByKeyBit))) {
        return {};
    }
    return MakeRandomPassword(kLengthByKeyBit[keyBitIdx], lowEnabled, upperEnabled, numEnabled);
}

TSecretString MakeRandomPassword(std::int32_t count, bool lowEnabled, bool upperEnabled, bool numEnabled) {
    // The pool order (upper, lower, digits) fixes which accepted byte maps to which character.
    std::string pool;
    if (upperEnabled) {
        pool += kUpper;
    }
    if (lowEnabled) {
        pool += kLower;
    }
    if (numEnabled) {
        pool += kDigits;
    }
    TSecretString result;
    if (pool.empty() || count < 1) {
        return result;
    }
    // A byte taken modulo the pool size would favour the first characters
    // (256 is no multiple of 62); bytes from the incomplete last round are
    // drawn again instead, so every character is equally likely.
    const std::size_t accepted = 256 - 256 % pool.size();
    TRandomBytes random;
    result.Reserve(static_cast<std::size_t>(count));
    // Example with all classes, pool 62: 256 % 62 = 8, so accepted = 248. Bytes 248 to 255 are
    // thrown away, and each character gets exactly 4 byte values. With digits only, accepted = 250
    // and each digit gets 25.
    while (result.size() < static_cast<std::size_t>(count)) {
        const std::uint8_t byte = random.Next();
        if (byte < accepted) {
            result.Append(pool[byte % pool.size()]);
        }
    }
    return result;
}

}  // namespace larkvault
