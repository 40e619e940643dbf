#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <cstdint>

#include "ui/run/batch_worker.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace larkvault {

// Shows a running batch: the bytes of the current file, the files of the batch, the
// rate and the time left. Not modal: the main window keeps painting, and disables its
// own commands meanwhile. Opens on the worker's BatchStarted(), reads the worker's
// counters on a timer, and closes and deletes itself on Finished().
class TfrmProgress : public QDialog {
    Q_OBJECT
public:
    // How often the bars follow the batch.
    static constexpr int kRefreshMs = 50;

    TfrmProgress(TBatchWorker& worker, QWidget* parent = nullptr);

    // Style 1 (a Fast batch, no per-file progress) shows the task bar alone, moved up.
    void InitProgress(const QString& Title, int Style, int Min, int Max, int Position, int Step);
    void SetTaskMsg(const QString& Msg);
    void SetFileMsg(const QString& Msg);
    // Moves both bars and the rate line to the given counts; the timer passes the
    // worker's, ElapsedMs since the batch began.
    void ShowProgress(const TBatchWorker::Progress& Progress, std::int64_t ElapsedMs);
    // Shows the final counts and closes; the worker's finished() does it too, and
    // the window calls it first when it has something to say about the run.
    void BatchFinished();

protected:
    // Escape and the window manager's close ask the batch to stop; the dialog goes
    // when the batch has.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void RequestCancel();
    void Refresh();
    void PlaceLines(int taskTop);

    TBatchWorker& m_worker;
    QProgressBar* spbFile;
    QLabel* slblFile;
    QProgressBar* spbTask;
    QLabel* slblTask;
    QLabel* slblRate;
    QPushButton* sbtnCancel;
    QString m_fileMsg;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_done = false;
};

}  // namespace larkvault
