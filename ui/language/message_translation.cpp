/*
 * Checks translated message texts against the built-in English ones by their placeholders, and
 * installs the ones that match into the message table.
 */
#include "ui/language/message_translation.h"

#include "core/text/messages.h"
#include "log/format.h"
#include "log/log.h"

namespace larkvault {

bool PlaceholdersFit(std::string_view key, const QString& text) {
    try {
        // If the placeholder parser rejects a text, that text counts as not fitting, and the rest
        // of the translation still goes on.
        return FormatPlaceholders(text.toStdString()) == FormatPlaceholders(BuiltInMsg(key));
    } catch (const EFormatError&) {
        return false;
    }
}

QStringList TranslateMessages(const TLanguageTable& table) {
    QStringList refused;
    // The loop walks the registered message keys, not the table, so form texts in the same table
    // are never taken for messages.
    for (const std::string& key : MessageKeys()) {
        const auto entry = table.constFind(QString::fromStdString(key));
        if (entry == table.constEnd()) {
            continue;
        }
        if (!PlaceholdersFit(key, entry.value())) {
            Log().WarnFmt("Language: text of %s refused, its placeholders differ from \"%s\"",
                          {key, BuiltInMsg(key)});
            refused.append(entry.key());
            continue;
        }
        SetMessageText(key, entry.value().toStdString());
    }
    return refused;
}

}  // namespace larkvault
