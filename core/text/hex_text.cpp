#include "core/text/hex_text.h"

namespace larkvault {

std::string ToHex(std::span<const std::uint8_t> Bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(Bytes.size() * 2);
    for (const std::uint8_t byte : Bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

}  // namespace larkvault
