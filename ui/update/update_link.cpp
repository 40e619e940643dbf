#include "ui/update/update_link.h"

#include <QEvent>

#include "ui/list/display_path.h"
#include "ui/widgets/plain_tool_tip.h"

namespace larkvault {

TUpdateLink::TUpdateLink(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("slblUpdate"));
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setContentsMargins(6, 0, 6, 0);
}

void TUpdateLink::SetUpdate(const QString& text, const QUrl& download) {
    m_text = text;
    m_download = download;
    // The address comes from the answer of a server: its characters that reorder
    // or hide the text are shown as escapes, so that it cannot pass for another.
    setToolTip(PlainToolTip(DisplayText(download.toDisplayString())));
    setAccessibleName(text);
    ShowText();
}

void TUpdateLink::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_text.isEmpty()) {
        ShowText();
    }
}

void TUpdateLink::ShowText() {
    setText(QStringLiteral("<a href=\"%1\" style=\"color: %2\">%3</a>")
                .arg(m_download.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                     palette().color(QPalette::Link).name(), m_text.toHtmlEscaped()));
}

}  // namespace larkvault
