#include "ui/run/preview_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <QtConcurrent/QtConcurrentRun>

#include "ui/language/message_text.h"
#include "ui/run/plan_model.h"

namespace larkvault {

TfrmPreview::TfrmPreview(TPlanner planner, const QString& destPath, QWidget* parent)
    : QDialog(parent), m_planner(std::move(planner)) {
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(tr("Preview"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* directionLabel = new QLabel(tr("&Run:"), this);
    directionLabel->setObjectName(QStringLiteral("slblRun"));
    m_direction = new QComboBox(this);
    m_direction->setObjectName(QStringLiteral("scbbDirection"));
    m_direction->addItem(tr("Encrypt"));
    m_direction->addItem(tr("Decrypt"));
    directionLabel->setBuddy(m_direction);
    top->addWidget(directionLabel);
    top->addWidget(m_direction);
    auto* dest = new QLabel(FormatMsgText(SCnLangFmtOutputFolder, {destPath.toStdString()}), this);
    dest->setObjectName(QStringLiteral("slblOutputFolder"));
    dest->setTextFormat(Qt::PlainText);
    dest->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addSpacing(12);
    top->addWidget(dest, 1);
    layout->addLayout(top);

    m_model = new TPlanModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("slstvwPlan"));
    m_table->setAccessibleName(tr("Plan"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setWordWrap(false);
    // Long paths show where they start and the file they end with.
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_table->verticalHeader()->setVisible(false);
    // Rows of one height: the view never measures the rows of a long plan.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(TPlanModel::ColSource, 300);
    m_table->setColumnWidth(TPlanModel::ColAction, 140);
    m_table->setColumnWidth(TPlanModel::ColOutput, 300);
    layout->addWidget(m_table, 1);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("slblSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    layout->addWidget(m_summary);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(m_direction, &QComboBox::currentIndexChanged, this, [this](int index) {
        ShowDirection(index == 1 ? TBatchDirection::Decrypt : TBatchDirection::Encrypt);
    });
    connect(&m_watcher, &QFutureWatcher<TPlanResult>::finished, this, &TfrmPreview::PlanDone);
    // As wide as a few long paths want, yet never larger than the screen (at twice
    // the scale, 1000 x 480 is more than a small screen holds).
    QSize size(1000, 480);
    if (const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen()) {
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    }
    resize(size);
}

void TfrmPreview::ShowDirection(TBatchDirection direction) {
    const int index = direction == TBatchDirection::Decrypt ? 1 : 0;
    if (m_direction->currentIndex() != index) {
        // Changing the box shows the plan through its signal.
        m_direction->setCurrentIndex(index);
        return;
    }
    m_planning = true;
    m_summary->setText(MsgText(SCnLangPlanning));
    // The plan works on copies: a dialog closed meanwhile drops its result.
    m_watcher.setFuture(QtConcurrent::run([planner = m_planner, direction] {
        TPlanResult result;
        try {
            result.Rows = planner(direction);
        } catch (const std::exception& error) {
            result.Error = QString::fromStdString(error.what());
        }
        return result;
    }));
}

void TfrmPreview::PlanDone() {
    // A newer setFuture() drops the older plan's finished(), so what ends here is
    // the plan asked for last.
    TPlanResult result = m_watcher.result();
    m_planning = false;
    if (!result.Error.isEmpty()) {
        m_model->SetPlan({});
        m_summary->setText(result.Error);
    } else {
        m_model->SetPlan(std::move(result.Rows));
        const int rows = m_model->rowCount();
        QString summary = FormatMsgText(SCnLangFmtPlanSummary, {rows});
        if (m_model->ExistingCount() > 0) {
            summary += QLatin1Char(' ') + FormatMsgText(SCnLangFmtPlanReplacing, {m_model->ExistingCount()});
        }
        m_summary->setText(summary);
    }
    emit PlanShown();
}

}  // namespace larkvault
