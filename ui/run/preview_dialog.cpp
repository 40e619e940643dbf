#include "ui/run/preview_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/list/display_path.h"

namespace larkvault {

namespace {

QString ActionText(const TPlannedRow& row) {
    QString text;
    switch (row.Action) {
        case TPlanAction::Encrypt:
            text = TfrmPreview::tr("Encrypt");
            break;
        case TPlanAction::Decrypt:
            text = TfrmPreview::tr("Decrypt");
            break;
        case TPlanAction::Copy:
            return TfrmPreview::tr("Copy");
        case TPlanAction::RestoreBySignature:
            text = TfrmPreview::tr("Decrypt, extension by content");
            break;
    }
    return row.EncryptMethod == kEncryptMethodFast ? text + TfrmPreview::tr(" (fast)") : text;
}

}  // namespace

TfrmPreview::TfrmPreview(TPlanner planner, const QString& destPath, QWidget* parent)
    : QDialog(parent), m_planner(std::move(planner)) {
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(tr("Preview"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* directionLabel = new QLabel(tr("&Run:"), this);
    m_direction = new QComboBox(this);
    m_direction->setObjectName(QStringLiteral("scbbDirection"));
    m_direction->addItem(tr("Encrypt"));
    m_direction->addItem(tr("Decrypt"));
    directionLabel->setBuddy(m_direction);
    top->addWidget(directionLabel);
    top->addWidget(m_direction);
    auto* dest = new QLabel(tr("Output folder: %1").arg(destPath), this);
    dest->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addSpacing(12);
    top->addWidget(dest, 1);
    layout->addLayout(top);

    m_table = new QTableWidget(0, 3, this);
    m_table->setObjectName(QStringLiteral("slstvwPlan"));
    m_table->setAccessibleName(tr("Plan"));
    m_table->setHorizontalHeaderLabels({tr("Source"), tr("Action"), tr("Output")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(0, 300);
    m_table->setColumnWidth(1, 140);
    layout->addWidget(m_table, 1);

    m_summary = new QLabel(this);
    layout->addWidget(m_summary);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(m_direction, &QComboBox::currentIndexChanged, this, [this](int index) {
        ShowDirection(index == 1 ? TBatchDirection::Decrypt : TBatchDirection::Encrypt);
    });
    resize(900, 480);
}

void TfrmPreview::ShowDirection(TBatchDirection direction) {
    const int index = direction == TBatchDirection::Decrypt ? 1 : 0;
    if (m_direction->currentIndex() != index) {
        // Changing the box shows the plan through its signal.
        m_direction->setCurrentIndex(index);
        return;
    }
    std::vector<TPlannedRow> plan;
    try {
        plan = m_planner(direction);
    } catch (const std::exception& error) {
        m_table->setRowCount(0);
        m_summary->setText(QString::fromStdString(error.what()));
        return;
    }
    m_table->setRowCount(static_cast<int>(plan.size()));
    for (int i = 0; i < static_cast<int>(plan.size()); ++i) {
        m_table->setItem(i, 0, new QTableWidgetItem(DisplayPath(plan[i].Source)));
        m_table->setItem(i, 1, new QTableWidgetItem(ActionText(plan[i])));
        m_table->setItem(i, 2, new QTableWidgetItem(DisplayPath(plan[i].Output)));
    }
    m_summary->setText(
        tr("%n file(s); nothing is written until you run.", nullptr, static_cast<int>(plan.size())));
}

int TfrmPreview::RowCount() const {
    return m_table->rowCount();
}

QString TfrmPreview::Cell(int row, int column) const {
    const QTableWidgetItem* item = m_table->item(row, column);
    return item != nullptr ? item->text() : QString();
}

}  // namespace larkvault
