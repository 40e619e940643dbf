#include "core/text/hex_text.h"

namespace larkvault {

std::string ToHex(std::span<const std::uint8_t> Bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(Bytes.size() * 2);
    for (const std::uint8_t byte : Bytes) {
        hex += Digits[byte >> 4];
        hex += Digits[byte & 0x0F];
    }
    return hex;
}

}  // namespace larkvault
