#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/batch/batch_observer.h"
#include "core/batch/batch_rule.h"
#include "core/batch/batch_settings.h"
#include "core/batch/file_row.h"
#include "io/secret_string.h"

class QThread;

namespace larkvault {

struct TBatchRequest {
    TBatchDirection Direction = TBatchDirection::Encrypt;
    // MakeBatchSettings on the UI thread: the batch reads nothing else.
    TBatchSettings Settings;
    // A copy of the list's rows; the list may change while the batch runs.
    std::vector<TFileRow> Rows;
    // The output folder, ending with a separator (SettleDestPath).
    std::string DestPath;
    // The password text; wiped when the batch is done with it.
    TSecretString Key;
};

// Runs one batch at a time on its own thread; its rows may run beside each other,
// but are reported in list order.
// Every signal is emitted on the thread that owns the worker (the UI thread), in the
// order the batch produced them, so handlers may touch widgets; the per-block
// progress stays in atomics that CurrentProgress() reads.
class TBatchWorker : public QObject {
    Q_OBJECT
public:
    struct Progress {
        std::int64_t filePosition = 0, fileSize = 0, bytesDone = 0, bytesTotal = 0;
        int rowsDone = 0, rowsTotal = 0;
    };

    explicit TBatchWorker(QObject* parent = nullptr);
    // Asks a running batch to stop and waits for it; its signals are not emitted.
    ~TBatchWorker() override;

    // False when a batch is running (from Start() until Finished() was emitted).
    bool Start(TBatchRequest request);
    // Stops after the current block: the unfinished output is removed, the rows not
    // reached keep their state, Finished() reports the counts so far.
    void Cancel();
    bool IsRunning() const;
    // Blocks until the batch's thread has ended, then emits the signals it left
    // behind (Finished() last). Returns at once when nothing runs.
    void WaitForFinished();

    // Cheap enough for a timer; the values of one call may lag each other slightly.
    Progress CurrentProgress() const;

    // The last batch's result of every row, in the order of its rows, as far as
    // RowFinished has told them; a row not reached has its index and source only.
    const std::vector<TRowResult>& Results() const { return m_results; }

signals:
    void BatchStarted(QString title, int style, int total);
    // error: why the row failed, or else a note on how it was done (a restored file
    // that took another name to keep an existing one); empty when neither.
    // statusText is empty for the row a list batch stopped at.
    void RowFinished(int index, QString statusText, QString output, QString error);
    void TaskMessage(QString text);
    void FileMessage(QString text);
    // cancelled: stopped by Cancel(); failed: the error of a list variant that
    // stopped the batch (empty otherwise).
    void Finished(bool cancelled, larkvault::TFileStat fileStat, QString failed);

private:
    class Observer;

    void Run(TBatchRequest& request);
    // Emits on the owner's thread, after the signals posted before it.
    void Post(std::function<void()> call);
    // On the owner's thread: runs what the batch posted, in order.
    void DeliverPosted();

    std::unique_ptr<QThread> m_thread;
    // The batch's reports wait here for the owner's thread. Handed over under our
    // own lock rather than inside Qt's event queue, so that a race checker sees the
    // hand-over of what they carry.
    std::mutex m_postedMutex;
    std::deque<std::function<void()>> m_posted;
    bool m_running = false;
    // Owned by the owner's thread: filled as RowFinished is emitted.
    std::vector<TRowResult> m_results;
    std::atomic<bool> m_cancel{false};
    std::atomic<std::int64_t> m_filePosition{0};
    std::atomic<std::int64_t> m_fileSize{0};
    // Bytes of the rows finished and under way, as the batch reports them.
    std::atomic<std::int64_t> m_bytesDone{0};
    std::atomic<std::int64_t> m_bytesTotal{0};
    std::atomic<int> m_rowsDone{0};
    std::atomic<int> m_rowsTotal{0};
};

}  // namespace larkvault
