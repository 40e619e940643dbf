#pragma once

#include <cstddef>
#include <string_view>

namespace larkvault {

// Length of the valid UTF-8 sequence that starts at `pos`, or 0 when the bytes
// there are not one (stray continuation bytes, cut-off sequences, overlong forms,
// surrogates and code points past U+10FFFF, as RFC 3629 demands). An ASCII byte is
// a sequence of length 1. The one test of UTF-8 that every layer uses.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos);

}  // namespace larkvault
