#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

namespace larkvault {

// Paths stay the bytes the system gives (names need not be UTF-8); these are the
// only crossings between such bytes and the texts a user sees or types.

// The text of a path for display: its UTF-8 decoded, every byte that is no part of
// valid UTF-8 shown as "\xHH", so that names differing in such bytes look different.
QString DisplayPath(std::string_view bytes);

// The bytes of a path typed by the user or picked in a Qt dialog.
std::string PathBytes(const QString& text);
std::vector<std::string> PathBytes(const QStringList& texts);

}  // namespace larkvault
