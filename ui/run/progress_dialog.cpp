/*
 * Shows a running batch in a non-modal dialog laid out at fixed pixel positions, and deletes
 * itself once closed. The constructor wires up the worker: BatchStarted sets the title and range
 * and starts a 50 ms timer, whose Refresh pulls the worker's counters into ShowProgress.
 * TaskMessage and FileMessage fill the text lines, and Finished runs BatchFinished. Until m_done
 * is set, Escape, the close box and Cancel all go through RequestCancel, which asks the worker to
 * stop but leaves the dialog open until the batch ends.
 */
#include "ui/run/progress_dialog.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "log/log.h"
#include "ui/language/message_text.h"
#include "ui/run/progress_figures.h"
#include "ui/widgets/plain_tool_tip.h"

namespace larkvault {

namespace {

constexpr int kMargin = 24;
constexpr int kBarWidth = 433;
constexpr int kBarHeight = 17;
constexpr int kLineGap = 23;
// The task and rate lines end short of the Cancel button.
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
// 433 - 80 - 12 = 341 pixels, which leaves a 12-pixel gap before the Cancel button, whose right
// edge meets the bars'.
constexpr int kTextWidth = kBarWidth - kButtonWidth - 12;

QProgressBar* MakeBar(QWidget* parent, const char* name, int top) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setGeometry(kMargin, top, kBarWidth, kBarHeight);
    bar->setTextVisible(false);
    return bar;
}

QLabel* MakeLine(QWidget* parent, const char* name, int top, int width) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // The lines carry file names, which stay names whatever they look like.
    label->setTextFormat(Qt::PlainText);
    // One line of the label's own font plus 2 pixels, so the height follows whatever font the
    // platform gives it.
    label->setGeometry(kMargin, top, width, QFontMetrics(label->font()).height() + 2);
    return label;
}

}  // namespace

TfrmProgress::TfrmProgress(TBatchWorker& worker, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_worker(worker) {
    setObjectName(QStringLiteral("frmProgress"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(483, 145);

    spbFile = MakeBar(this, "spbFile", 25);
    spbFile->setRange(0, kFileBarRange);
    spbFile->setAccessibleName(tr("Current file"));
    slblFile = MakeLine(this, "slblFile", 48, kBarWidth);
    spbTask = MakeBar(this, "spbTask", 75);
    spbTask->setAccessibleName(tr("Files of the batch"));
    slblTask = MakeLine(this, "slblTask", 98, kTextWidth);
    slblRate = MakeLine(this, "slblRate", 98 + kLineGap, kTextWidth);

    sbtnCancel = new QPushButton(tr("Cancel"), this);
    sbtnCancel->setObjectName(QStringLiteral("sbtnCancel"));
    // The right edge is 24 + 433 = 457, level with the bars, and the top is 145 - 10 - 26 = 109,
    // which puts the button 10 pixels above the dialog's fixed bottom.
    sbtnCancel->setGeometry(kMargin + kBarWidth - kButtonWidth, 145 - 10 - kButtonHeight, kButtonWidth,
                            kButtonHeight);
    connect(sbtnCancel, &QPushButton::clicked, this, &TfrmProgress::RequestCancel);

    m_timer.setInterval(kRefreshMs);
    connect(&m_timer, &QTimer::timeout, this, &TfrmProgress::Refresh);
    connect(&m_worker, &TBatchWorker::BatchStarted, this, [this](const QString& title, int style, int total) {
        InitProgress(title, style, 0, total, 0, 1);
        show();
        // Moved so that the dialog's centre meets the centre of its screen's available area.
        move(screen()->availableGeometry().center() - rect().center());
    });
    connect(&m_worker, &TBatchWorker::TaskMessage, this, &TfrmProgress::SetTaskMsg);
    connect(&m_worker, &TBatchWorker::FileMessage, this, &TfrmProgress::SetFileMsg);
    connect(&m_worker, &TBatchWorker::Finished, this, &TfrmProgress::BatchFinished);
    // A worker destroyed first (its window is closing) has stopped its batch: the
    // timer must not read it any more.
    connect(&m_worker, &QObject::destroyed, this, [this] {
        m_timer.stop();
        m_done = true;
        close();
    });
}

void TfrmProgress::InitProgress(const QString& Title, int Style, int Min, int Max, int Position, int Step) {
    Log().DebugFmt("Progress: init title=%s style=%d min=%d max=%d pos=%d step=%d",
                   {Title.toStdString(), Style, Min, Max, Position, Step});
    setWindowTitle(Title);
    spbTask->setRange(Min, Max);
    spbTask->setValue(Position);
    const bool fast = Style == 1;
    spbFile->setVisible(!fast);
    slblFile->setVisible(!fast);
    if (fast) {
        // Without the file bar and its line, the task bar moves up to 51 and its two lines start
        // at 74, instead of 75 and 98.
        spbTask->move(kMargin, 51);
        PlaceLines(74);
    } else {
        spbTask->move(kMargin, 75);
        PlaceLines(98);
    }
    m_clock.start();
    m_timer.start();
}

void TfrmProgress::PlaceLines(int taskTop) {
    slblTask->move(kMargin, taskTop);
    slblRate->move(kMargin, taskTop + kLineGap);
}

void TfrmProgress::SetTaskMsg(const QString& Msg) {
    slblTask->setText(Msg);
}

void TfrmProgress::SetFileMsg(const QString& Msg) {
    // A long file name is shortened in the middle, where it says least.
    slblFile->setText(QFontMetrics(slblFile->font()).elidedText(Msg, Qt::ElideMiddle, slblFile->width()));
    slblFile->setToolTip(PlainToolTip(Msg));
}

void TfrmProgress::ShowProgress(const TBatchWorker::Progress& Progress, std::int64_t ElapsedMs) {
    spbFile->setValue(FileBarValue(Progress.filePosition, Progress.fileSize));
    // Clamped, so a done count beyond the total given at start shows a full bar.
    spbTask->setValue(std::min(Progress.rowsDone, spbTask->maximum()));
    slblRate->setText(RateLine(Progress.bytesDone, Progress.bytesTotal, ElapsedMs));
}

void TfrmProgress::Refresh() {
    ShowProgress(m_worker.CurrentProgress(), m_clock.elapsed());
}

void TfrmProgress::RequestCancel() {
    // The button is disabled after the first request, so the worker's Cancel runs at most once,
    // and never after the batch has ended.
    if (m_done || !sbtnCancel->isEnabled()) {
        return;
    }
    Log().Warn("Progress: cancel requested by the user");
    sbtnCancel->setEnabled(false);
    sbtnCancel->setText(MsgText(SCnLangStopping));
    m_worker.Cancel();
}

void TfrmProgress::reject() {
    RequestCancel();
}

void TfrmProgress::closeEvent(QCloseEvent* event) {
    if (m_done) {
        event->accept();
        return;
    }
    // The close is refused until the batch ends; BatchFinished or the worker's destruction sets
    // m_done and closes the dialog again.
    event->ignore();
    RequestCancel();
}

void TfrmProgress::BatchFinished() {
    // Both the window and the worker's Finished may call this; m_done is set before close(), so
    // closeEvent accepts the close.
    if (m_done) {
        return;
    }
    m_done = true;
    m_timer.stop();
    // A last Refresh after the timer stops shows the worker's final counts before the dialog goes.
    Refresh();
    close();
}

}  // namespace larkvault
