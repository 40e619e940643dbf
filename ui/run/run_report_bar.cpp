/*
 * A warning bar reports how many rows of a run failed and offers Show failed and Retry failed.
 * Both buttons only re-emit their clicks as signals for the owner to act on. The bar starts
 * hidden: ShowFailed shows it with a count or hides it, and the close button only hides it.
 */
#include "ui/run/run_report_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "core/text/messages.h"
#include "ui/language/message_text.h"
#include "ui/run/warning_bar.h"

namespace larkvault {

TRunReportBar::TRunReportBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("spnlRunReport"));
    setAccessibleName(tr("Run report"));
    StyleAsWarningBar(*this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 4, 4);
    QLabel* const icon = NewWarningIcon(*this);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("slblRunReport"));
    m_text->setTextFormat(Qt::PlainText);
    m_show = new QPushButton(tr("&Show failed"), this);
    m_show->setObjectName(QStringLiteral("sbtnShowFailed"));
    m_show->setAutoDefault(false);
    m_retry = new QPushButton(tr("Retr&y failed"), this);
    m_retry->setObjectName(QStringLiteral("sbtnRetryFailed"));
    m_retry->setAutoDefault(false);
    m_close = NewBarCloseButton(*this, QStringLiteral("sbtnCloseRunReport"), tr("Close the run report"));
    connect(m_show, &QPushButton::clicked, this, &TRunReportBar::ShowFailedClicked);
    connect(m_retry, &QPushButton::clicked, this, &TRunReportBar::RetryFailedClicked);
    // Closing hides the bar and does nothing else; the next ShowFailed shows it again.
    connect(m_close, &QToolButton::clicked, this, &QWidget::hide);

    row->addWidget(icon);
    row->addWidget(m_text, 1);
    row->addWidget(m_show);
    row->addWidget(m_retry);
    row->addWidget(m_close);
    hide();
}

void TRunReportBar::ShowFailed(int count) {
    // A count of zero or less, as after a run where nothing failed, hides the bar instead of
    // reporting none.
    if (count <= 0) {
        hide();
        return;
    }
    const QString text = FormatMsgText(SCnLangFmtRowsFailed, {count});
    m_text->setText(text);
    // The accessible description carries the same text, so the alert below announces the count
    // itself.
    setAccessibleDescription(text);
    show();
    // Announced as it appears, as the end of a run is.
    AnnounceAsAlert(*this);
}

QString TRunReportBar::Text() const {
    return m_text->text();
}

}  // namespace larkvault
