/*
 * Writes each byte as two upper-case hex digits, high half first: byte 0x3A becomes "3A", and no
 * bytes give an empty string.
 */
#include "core/text/hex_text.h"

namespace larkvault {

std::string ToHex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

}  // namespace larkvault
