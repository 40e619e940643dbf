#include "ui/list/clipboard_files.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QSysInfo>

#include "core/files/path_text.h"

namespace larkvault {

namespace {

const QString kUriList = QStringLiteral("text/uri-list");
const QString kGnomeCopiedFiles = QStringLiteral("x-special/gnome-copied-files");

// The local path of a file URI as bytes, or nothing for another scheme or host.
// The URI's percent-escapes carry the name's bytes as they are, so they are decoded
// to bytes, never through a text (which would lose a name that is not UTF-8).
std::string LocalPathOfUri(QByteArray uri) {
    constexpr QByteArrayView kScheme("file:");
    if (uri.left(kScheme.size()).compare(kScheme, Qt::CaseInsensitive) != 0) {
        return {};
    }
    uri.remove(0, kScheme.size());
    if (uri.startsWith("//")) {
        const qsizetype pathStart = uri.indexOf('/', 2);
        if (pathStart < 0) {
            return {};
        }
        const QByteArray host = uri.mid(2, pathStart - 2).toLower();
        if (!host.isEmpty() && host != "localhost" &&
            host != QSysInfo::machineHostName().toUtf8().toLower()) {
            return {};
        }
        uri.remove(0, pathStart);
    }
    // A query or fragment is no part of the path (a "?" or "#" in a name is escaped).
    for (const char mark : {'?', '#'}) {
        const qsizetype at = uri.indexOf(mark);
        if (at >= 0) {
            uri.truncate(at);
        }
    }
    const QByteArray path = QByteArray::fromPercentEncoding(uri);
    if (!path.startsWith('/') || path.contains('\0')) {
        return {};
    }
    return NormalPathText(std::string_view(path.constData(), static_cast<std::size_t>(path.size())));
}

std::vector<std::string> LocalPathsOfLines(const QList<QByteArray>& lines) {
    std::vector<std::string> paths;
    for (const QByteArray& line : lines) {
        const QByteArray uri = line.trimmed();
        if (uri.isEmpty() || uri.startsWith('#')) {
            continue;
        }
        std::string path = LocalPathOfUri(uri);
        if (!path.empty()) {
            paths.push_back(std::move(path));
        }
    }
    return paths;
}

}  // namespace

std::vector<std::string> MimeFileList(const QMimeData* data) {
    if (data == nullptr) {
        return {};
    }
    if (data->hasFormat(kUriList)) {
        return LocalPathsOfLines(data->data(kUriList).split('\n'));
    }
    if (data->hasFormat(kGnomeCopiedFiles)) {
        QList<QByteArray> lines = data->data(kGnomeCopiedFiles).split('\n');
        // The first line says "copy" or "cut"; either way the files are read, never moved.
        if (!lines.isEmpty()) {
            lines.removeFirst();
        }
        return LocalPathsOfLines(lines);
    }
    return {};
}

}  // namespace larkvault
