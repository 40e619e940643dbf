#pragma once

#include <string>
#include <string_view>

namespace larkvault {

// Replaces the file with the given content so that a reader (or a crash) sees
// either the old file or the new one, never a mix: the content goes to a
// temporary file beside it, reaches the disk, and is renamed over the file.
// An existing file keeps its permissions; a new one is readable by its owner
// only. Returns false when any step fails; the old file is then untouched and
// no temporary file is left behind.
bool ReplaceFileAtomically(const std::string& fileName, std::string_view content);

}  // namespace larkvault
