#pragma once

#include <QString>

namespace larkvault {

// A tooltip that shows text exactly as it is. Qt takes a tooltip that looks like
// HTML for HTML, so a file name such as "<a href=...>" would become a link or a
// styled line; escaped inside a paragraph that keeps its spaces and line breaks,
// it is shown character for character.
inline QString PlainToolTip(const QString& text) {
    if (text.isEmpty()) {
        return text;
    }
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace larkvault
