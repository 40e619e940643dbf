#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

namespace larkvault {

// Paths stay the bytes the system gives (names need not be UTF-8); these are the
// only crossings between such bytes and the texts a user sees or types.

// The text of a path for display, through the display escape (io/printable_text.h):
// its UTF-8 decoded, every byte that is no part of valid UTF-8 and every control
// character shown as "\xhh", every character that reorders or hides the text as
// "\uhhhh", so that names differing in such bytes look different and none passes
// itself off as another.
QString DisplayPath(std::string_view bytes);

// The same for a text from outside that is shown as it is (an address in a tooltip).
QString DisplayText(const QString& text);

// The bytes of a path typed by the user or picked in a Qt dialog.
std::string PathBytes(const QString& text);
std::vector<std::string> PathBytes(const QStringList& texts);

}  // namespace larkvault
