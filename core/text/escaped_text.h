#pragma once

#include <string>
#include <string_view>

namespace larkvault {

// File names on Linux are bytes, not text. Where a name goes into UTF-8 text (a
// `--json` line, a run report), every byte XX that does not begin a valid UTF-8
// sequence is written as the lone surrogate \udcXX, which valid UTF-8 never holds,
// and a backslash as "\\", so that the bytes come back exactly: in Python,
// json.loads(...).encode("utf-8", "surrogateescape").

// `text` as a quoted JSON string: quotes, backslashes and control characters (C1
// included) escaped, and the bytes that are not UTF-8 as above.
std::string JsonQuote(std::string_view text);

// `text` with its backslashes doubled and the bytes that are not UTF-8 escaped as
// above; everything else as it is (control characters too: the report's quoting
// carries them).
std::string EscapeNonUtf8(std::string_view text);

}  // namespace larkvault
