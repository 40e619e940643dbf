#pragma once

#include <string_view>

namespace larkvault {

// Whether an output-name suffix would put outputs somewhere else than their folder:
// a "/" leads into other folders (even above the output folder), and a NUL byte cuts
// the name short. Such a suffix is refused where it is typed and where it is read.
bool SuffixLeavesFolder(std::string_view suffix);

}  // namespace larkvault
