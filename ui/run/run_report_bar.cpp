#include "ui/run/run_report_bar.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "core/text/messages.h"
#include "ui/language/message_text.h"

namespace larkvault {

TRunReportBar::TRunReportBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("spnlRunReport"));
    setAccessibleName(tr("Run report"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 4, 4);
    auto* icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(iconSize));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("slblRunReport"));
    m_text->setTextFormat(Qt::PlainText);
    m_show = new QPushButton(tr("&Show failed"), this);
    m_show->setObjectName(QStringLiteral("sbtnShowFailed"));
    m_show->setAutoDefault(false);
    m_retry = new QPushButton(tr("Retr&y failed"), this);
    m_retry->setObjectName(QStringLiteral("sbtnRetryFailed"));
    m_retry->setAutoDefault(false);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("sbtnCloseRunReport"));
    m_close->setAutoRaise(true);
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
    m_close->setToolTip(tr("Close the run report"));
    m_close->setAccessibleName(tr("Close the run report"));
    connect(m_show, &QPushButton::clicked, this, &TRunReportBar::ShowFailedClicked);
    connect(m_retry, &QPushButton::clicked, this, &TRunReportBar::RetryFailedClicked);
    connect(m_close, &QToolButton::clicked, this, &QWidget::hide);

    row->addWidget(icon);
    row->addWidget(m_text, 1);
    row->addWidget(m_show);
    row->addWidget(m_retry);
    row->addWidget(m_close);
    hide();
}

void TRunReportBar::ShowFailed(int count) {
    if (count <= 0) {
        hide();
        return;
    }
    const QString text = FormatMsgText(SCnLangFmtRowsFailed, {count});
    m_text->setText(text);
    setAccessibleDescription(text);
    show();
    // Announced as it appears, as the end of a run is.
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

QString TRunReportBar::Text() const {
    return m_text->text();
}

}  // namespace larkvault
