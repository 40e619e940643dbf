#pragma once

#include <QStringList>

class QMimeData;

namespace larkvault {

// The local files and folders of a file list as file managers put it on the
// clipboard or in a drag (text/uri-list), in order; empty when it holds none.
QStringList MimeFileList(const QMimeData* data);

}  // namespace larkvault
