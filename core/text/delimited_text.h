#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace larkvault {

// Splits a value into entries the way the rule file's type lists are written:
// - blanks and control characters before the first entry are skipped;
// - an entry ends at a separator or at a blank or control character, and the
//   blanks around a separator are skipped, so a blank alone also ends an entry;
// - an entry that begins with a double quote runs to the closing double quote,
//   may hold blanks and separators, and a doubled double quote inside it
//   stands for one;
// - two separators in a row, or a separator at the very start or end of the
//   value, yield an empty entry; an empty value yields no entries.
// Every character of separators is a separator.
std::vector<std::string> SplitDelimitedText(std::string_view text, std::string_view separators);

}  // namespace larkvault
