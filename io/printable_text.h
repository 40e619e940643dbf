#pragma once

#include <string>
#include <string_view>

namespace larkvault {

// The display escape: text fit to show a person (a line of the log or of a
// terminal, a name in the window's list), whatever names it carries. Every control
// character (C0, DEL, and C1 as U+0080 to U+009F) and every byte that does not
// begin a valid UTF-8 sequence becomes "\xhh" (one per byte, lower case), so that
// outside text can neither break the line nor drive a terminal; every character
// that reorders or hides the text around it (U+202A-202E, U+2066-2069, U+200B,
// U+2060, U+FEFF) becomes "\uhhhh", so that a name cannot pass itself off as
// another. Joiners (U+200C, U+200D) stay, as Persian and emoji need them. The
// characters in `keep` (the caller's own layout, such as "\n") pass unchanged.
// Backslashes are left alone: the text is for reading, not for decoding (the data
// escape of core/text/escaped_text.h is the one that gives the bytes back).
std::string PrintableText(std::string_view text, std::string_view keep = {});

}  // namespace larkvault
