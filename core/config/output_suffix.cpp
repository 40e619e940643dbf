/*
 * Tells whether an output-name suffix holds a slash or a NUL byte.
 */
#include "core/config/output_suffix.h"

namespace larkvault {

bool SuffixLeavesFolder(std::string_view suffix) {
    // The view is built with length 2 so that the NUL byte is searched for too; a plain "/\0"
    // literal would stop at the NUL and find only the slash.
    return suffix.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos;
}

}  // namespace larkvault
