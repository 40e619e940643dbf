#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <cstdint>
#include <optional>

namespace larkvault {

// The texts of one language file by key: form texts under "Class.object.Property",
// messages under their message keys.
using TLanguageTable = QMap<QString, QString>;

// The entries of a language file's bytes: UTF-8 or UTF-16 LE after their
// byte-order mark, other bytes read as UTF-8. One "key=value" a line (CR LF or LF),
// the key being everything before the first "="; lines without one carry nothing,
// keys beginning with "!" describe the file and are left out, and "<BR>" in any
// letter case stands for a line break. A key given twice keeps its last value.
TLanguageTable ParseLanguageText(const QByteArray& bytes);

// A language file is some tens of kilobytes; a larger one is refused unread.
inline constexpr std::uint64_t kMaxLanguageFileBytes = 1024 * 1024;

// The entries of the language file at path, or nothing with problem set to why it
// could not be read. It is read as the settings file is: a pipe or device in its
// place is refused without waiting or reading on, and so is a file larger than
// kMaxLanguageFileBytes.
std::optional<TLanguageTable> ReadLanguageFile(const QString& path, QString& problem);

}  // namespace larkvault
