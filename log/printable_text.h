#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace larkvault {

// Length of the valid UTF-8 sequence that starts at `pos`, or 0 when the bytes
// there are not one (overlong forms, surrogates and code points past U+10FFFF
// included, as RFC 3629 demands). An ASCII byte is a sequence of length 1.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos);

// Text fit for a line of the log or of a terminal, whatever names it carries:
// every control character (C0, DEL, and C1 as U+0080 to U+009F) and every byte
// that does not begin a valid UTF-8 sequence becomes "\xHH" (one per byte, lower
// case), so that outside text can neither break the line nor drive a terminal.
// The characters in `keep` (the caller's own layout, such as "\n") pass unchanged.
// Backslashes are left alone: the text is for reading, not for decoding.
std::string PrintableText(std::string_view text, std::string_view keep = {});

}  // namespace larkvault
