#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace larkvault {

// The bytes as upper-case hexadecimal, two digits a byte, in order.
std::string ToHex(std::span<const std::uint8_t> bytes);

}  // namespace larkvault
