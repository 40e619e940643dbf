#pragma once

#include <QStringList>

#include "ui/language/language_table.h"

namespace larkvault {

// Gives every registered message the table's text for its key; messages the table
// lacks keep their current text. A text whose placeholders (%s, %d, ..., their
// number and order) differ from the built-in English one's is refused with a log
// line and the English kept: a wrong translation must never break a message that
// is filled in. Returns the keys refused.
QStringList TranslateMessages(const TLanguageTable& table);

// Whether text may stand for the message key: its placeholders are those of the
// built-in English text.
bool PlaceholdersFit(std::string_view key, const QString& text);

}  // namespace larkvault
