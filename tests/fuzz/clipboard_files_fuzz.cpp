// The file list that a file manager puts on the clipboard or in a drag. The first
// byte chooses the format (even: text/uri-list, odd: GNOME's copied files); the rest
// is what the format holds.
#include <QByteArray>
#include <QMimeData>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/files/path_text.h"
#include "fuzz_check.h"
#include "ui/list/clipboard_files.h"

namespace larkvault::fuzz {
namespace {

const QString kUriList = QStringLiteral("text/uri-list");
const QString kGnomeCopiedFiles = QStringLiteral("x-special/gnome-copied-files");

// A local path as a file URI, as a file manager writes it: every byte but the
// unreserved ones and "/" escaped.
QByteArray FileUri(const std::string& path) {
    return "file://" + QByteArray::fromStdString(path).toPercentEncoding("/");
}

std::vector<std::string> FilesOf(const QString& format, const QByteArray& content) {
    QMimeData mime;
    mime.setData(format, content);
    return MimeFileList(&mime);
}

}  // namespace
}  // namespace larkvault::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace larkvault;
    using namespace larkvault::fuzz;
    if (size == 0) {
        return 0;
    }
    const QString& format = (data[0] & 1) != 0 ? kGnomeCopiedFiles : kUriList;
    const std::vector<std::string> paths = FilesOf(
        format, QByteArray(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1)));

    QByteArray written;
    for (const std::string& path : paths) {
        Check(!path.empty() && path.front() == '/' && path.find('\0') == std::string::npos,
              "every file is an absolute local path");
        Check(NormalPathText(path) == path, "every path is normal");
        written += FileUri(path) + "\r\n";
    }
    Check(FilesOf(kUriList, written) == paths, "the files written as a URI list read back");
    return 0;
}
