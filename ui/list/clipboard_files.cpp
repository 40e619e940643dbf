#include "ui/list/clipboard_files.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

namespace larkvault {

QStringList MimeFileList(const QMimeData* data) {
    QStringList files;
    if (data == nullptr || !data->hasUrls()) {
        return files;
    }
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) {
            continue;
        }
        QString path = QDir::cleanPath(url.toLocalFile());
        if (!path.isEmpty()) {
            files.append(path);
        }
    }
    return files;
}

}  // namespace larkvault
