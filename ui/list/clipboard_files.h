#pragma once

#include <string>
#include <vector>

class QMimeData;

namespace larkvault {

// The local files and folders of a file list as file managers put it on the
// clipboard or in a drag, in order, as the system's bytes; empty when it holds
// none. Read from a URI list (text/uri-list), else from GNOME's copied files
// (x-special/gnome-copied-files: "copy" or "cut", then one URI a line).
std::vector<std::string> MimeFileList(const QMimeData* data);

}  // namespace larkvault
