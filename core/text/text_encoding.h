#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace larkvault {

// Turns the bytes of a text file into UTF-8: a file that starts with a UTF-16
// byte order mark, little-endian (as Windows writes its profile files) or
// big-endian, is converted, and anything else is taken as UTF-8 already. The byte
// order marks at the start are dropped, a repeated one too.
std::string DecodeTextFile(std::string_view bytes);

// The bytes of a text file that DecodeTextFile reads back as text: the text as it
// is, with a UTF-8 byte order mark before it only when it begins with bytes that
// would read as a UTF-16 mark (a text that is not UTF-8, from a file with the mark).
std::string EncodeTextFile(std::string_view text);

// The longest prefix of a UTF-8 text that holds at most maxUnits UTF-16 code
// units, never cutting a character in half. Windows measures profile values in
// UTF-16 units, so this keeps the same characters as a value read there.
std::string_view TruncateToUtf16Units(std::string_view utf8, std::size_t maxUnits);

// Whether two texts are equal when ASCII letters are compared without regard to
// case, as INI section and key names and file extensions are compared.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

}  // namespace larkvault
