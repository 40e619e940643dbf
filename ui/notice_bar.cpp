/*
 * Shows a dismissible warning strip with an icon, a word-wrapped plain-text label and a close
 * button. The strip stays hidden until a notice arrives. AddNotice appends each new text, shows
 * all of them on separate lines and raises an accessibility alert. Dismiss hides the strip and
 * forgets every notice, so the next AddNotice starts a fresh list.
 */
#include "ui/notice_bar.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace larkvault {

TNoticeBar::TNoticeBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("spnlNotice"));
    setAccessibleName(tr("Notice"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // The tooltip colours set the strip apart from the rest of the window.
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 4, 4);
    auto* icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(iconSize));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("slblNotice"));
    m_text->setWordWrap(true);
    // Plain text makes a file name containing markup characters show exactly as written.
    m_text->setTextFormat(Qt::PlainText);
    // A file name in the notice can be copied, and reached by the keyboard.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFocusPolicy(Qt::TabFocus);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("sbtnCloseNotice"));
    m_close->setAutoRaise(true);
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
    m_close->setToolTip(tr("Close the notice"));
    m_close->setAccessibleName(tr("Close the notice"));
    connect(m_close, &QToolButton::clicked, this, &TNoticeBar::Dismiss);

    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    row->addWidget(m_close, 0, Qt::AlignTop);
    hide();
}

void TNoticeBar::AddNotice(const QString& text) {
    // Empty and repeated texts are ignored, so a warning raised twice shows once and raises no
    // second alert.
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
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void TNoticeBar::Dismiss() {
    hide();
    m_notices.clear();
    m_text->clear();
}

}  // namespace larkvault
