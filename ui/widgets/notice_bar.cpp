#include "ui/widgets/notice_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "ui/run/warning_bar.h"

namespace larkvault {

TNoticeBar::TNoticeBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("spnlNotice"));
    setAccessibleName(tr("Notice"));
    StyleAsWarningBar(*this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 4, 4);
    QLabel* const icon = NewWarningIcon(*this);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("slblNotice"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    // A file name in the notice can be copied, and reached by the keyboard.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFocusPolicy(Qt::TabFocus);
    m_close = NewBarCloseButton(*this, QStringLiteral("sbtnCloseNotice"), tr("Close the notice"));
    connect(m_close, &QToolButton::clicked, this, &TNoticeBar::Dismiss);

    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    row->addWidget(m_close, 0, Qt::AlignTop);
    hide();
}

void TNoticeBar::AddNotice(const QString& text) {
    if (text.isEmpty() || m_notices.contains(text)) {
        return;
    }
    m_notices.append(text);
    const QString all = m_notices.join(QLatin1Char('\n'));
    m_text->setText(all);
    m_text->setAccessibleName(all);
    setAccessibleDescription(all);
    show();
    // A screen reader announces the notice as it appears, as it would an alert box.
    AnnounceAsAlert(*this);
}

void TNoticeBar::Dismiss() {
    hide();
    m_notices.clear();
    m_text->clear();
}

}  // namespace larkvault
