/*
 * Crosses between path bytes and Qt text: paths are escaped through PrintableText for display, and
 * typed text is turned back into UTF-8 bytes.
 */
#include "ui/list/display_path.h"

#include "io/printable_text.h"

namespace larkvault {

QString DisplayPath(std::string_view bytes) {
    // The escaped text is valid UTF-8 throughout.
    const std::string shown = PrintableText(bytes);
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

QString DisplayText(const QString& text) {
    // The text is first turned into its UTF-8 bytes, so it goes through the same escape as a path.
    return DisplayPath(text.toStdString());
}

std::string PathBytes(const QString& text) {
    return text.toStdString();
}

std::vector<std::string> PathBytes(const QStringList& texts) {
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString& text : texts) {
        paths.push_back(PathBytes(text));
    }
    return paths;
}

}  // namespace larkvault
