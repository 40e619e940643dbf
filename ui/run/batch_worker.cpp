/*
 * Runs a batch request on a QThread and brings its reports back to the worker's own thread. The
 * Observer, called on the batch thread, writes fine-grained progress into atomics that
 * CurrentProgress reads. It also wraps each row, message and the final result in a closure, which
 * Post queues under a mutex. A queued DeliverPosted on the owner's thread then runs the waiting
 * closures in order. Start sets m_running, and only the posted Finished closure clears it, so a
 * new Start is refused until the owner has seen Finished.
 */
#include "ui/run/batch_worker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "core/batch/batch_stopped.h"
#include "core/batch/run_batch.h"
#include "log/log.h"

namespace larkvault {

namespace {

// A missing or unreadable file counts as zero bytes, so the total covers only the sizes that could
// be read.
std::int64_t SizeOf(const std::string& fileName) {
    std::error_code error;
    const auto size = std::filesystem::file_size(fileName, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

QString ToQString(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// Lives on the batch's thread: keeps the counters current and hands every report
// over to the owner's thread.
class TBatchWorker::Observer final : public TBatchObserver {
public:
    explicit Observer(TBatchWorker& worker) : m_worker(worker) {}

    void BatchStarted(const std::string& Title, std::int32_t Style, std::size_t Total) override {
        m_worker.Post([&worker = m_worker, title = ToQString(Title), Style, Total] {
            emit worker.BatchStarted(title, Style, static_cast<int>(Total));
        });
    }

    void RowFinished(const TRowResult& Row) override {
        // A finished row resets the per-file figures, so the next file's bar starts from zero.
        m_worker.m_filePosition.store(0, std::memory_order_relaxed);
        m_worker.m_fileSize.store(0, std::memory_order_relaxed);
        // A row whose status is None is reported but not counted as done.
        if (Row.Status != TRowStatus::None) {
            m_worker.m_rowsDone.fetch_add(1, std::memory_order_relaxed);
        }
        // The row is copied into the closure. m_results is written only on the owner's thread, and
        // an index past its end is dropped.
        m_worker.Post([&worker = m_worker, row = Row] {
            if (row.Index < worker.m_results.size()) {
                worker.m_results[row.Index] = row;
            }
            emit worker.RowFinished(static_cast<int>(row.Index), ToQString(row.StatusText),
                                    ToQString(row.Output),
                                    ToQString(row.Error.empty() ? row.Note : row.Error));
        });
    }

    void SetTaskMsg(const std::string& Msg) override {
        m_worker.Post([&worker = m_worker, text = ToQString(Msg)] { emit worker.TaskMessage(text); });
    }

    void SetFileMsg(const std::string& Msg) override {
        m_worker.m_filePosition.store(0, std::memory_order_relaxed);
        m_worker.Post([&worker = m_worker, text = ToQString(Msg)] { emit worker.FileMessage(text); });
    }

    // Runs every 256 KiB of a file: two stores and a load, nothing more.
    void FileProgress(std::int64_t Position, std::int64_t Max) override {
        m_worker.m_fileSize.store(Max, std::memory_order_relaxed);
        m_worker.m_filePosition.store(Position, std::memory_order_relaxed);
    }

    // After every row and, while rows run beside each other, every few milliseconds:
    // a handful of stores.
    void BatchProgress(const TBatchProgress& Progress) override {
        m_worker.m_bytesDone.store(Progress.BytesDone, std::memory_order_relaxed);
        m_worker.m_fileSize.store(Progress.FirstSize, std::memory_order_relaxed);
        m_worker.m_filePosition.store(Progress.FirstPosition, std::memory_order_relaxed);
    }

    bool CancelRequested() override { return m_worker.m_cancel.load(std::memory_order_relaxed); }

private:
    TBatchWorker& m_worker;
};

TBatchWorker::TBatchWorker(QObject* parent) : QObject(parent) {}

TBatchWorker::~TBatchWorker() {
    if (m_thread) {
        // The batch is cancelled and waited for. The closures still queued are dropped below, so
        // their signals are never emitted.
        m_cancel.store(true);
        m_thread->wait();
    }
    // The batch's thread posted these under the lock; the wait above orders that only
    // inside Qt, where ThreadSanitizer cannot see it.
    const std::lock_guard lock(m_postedMutex);
    m_posted.clear();
}

bool TBatchWorker::Start(TBatchRequest request) {
    if (m_running) {
        return false;
    }
    if (m_thread) {
        // The last batch has emitted Finished(); its thread is ending or gone.
        m_thread->wait();
    }
    m_running = true;
    // Every counter is reset before the thread starts, so progress read after Start never shows
    // the previous batch's figures.
    m_cancel.store(false);
    m_filePosition.store(0);
    m_fileSize.store(0);
    m_bytesDone.store(0);
    m_bytesTotal.store(0);
    m_rowsDone.store(0);
    m_rowsTotal.store(static_cast<int>(request.Rows.size()));
    // Each result starts with only its index and source, so Results() still names rows the batch
    // never reached.
    m_results.assign(request.Rows.size(), TRowResult{});
    for (std::size_t i = 0; i < request.Rows.size(); ++i) {
        m_results[i].Index = i;
        m_results[i].Source = request.Rows[i].FileName;
    }
    // Shared with the thread's function, so that the key is wiped once, when Run() is
    // done with it, however often the function is copied.
    auto owned = std::make_shared<TBatchRequest>(std::move(request));
    // The closure captures this; the destructor's wait keeps the worker alive until the thread has
    // ended.
    m_thread.reset(QThread::create([this, owned] { Run(*owned); }));
    m_thread->setObjectName(QStringLiteral("batch"));
    m_thread->start();
    return true;
}

void TBatchWorker::Cancel() {
    m_cancel.store(true);
}

bool TBatchWorker::IsRunning() const {
    return m_running;
}

void TBatchWorker::WaitForFinished() {
    if (!m_thread) {
        return;
    }
    m_thread->wait();
    // After the wait every closure has been queued. Sending the posted meta-calls now runs them,
    // Finished last, before this method returns.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

TBatchWorker::Progress TBatchWorker::CurrentProgress() const {
    Progress now;
    now.filePosition = m_filePosition.load(std::memory_order_relaxed);
    now.fileSize = m_fileSize.load(std::memory_order_relaxed);
    now.bytesTotal = m_bytesTotal.load(std::memory_order_relaxed);
    // A file that grew since the batch measured it must not push the total past 100 %.
    now.bytesDone = std::min(m_bytesDone.load(std::memory_order_relaxed), now.bytesTotal);
    now.rowsDone = m_rowsDone.load(std::memory_order_relaxed);
    now.rowsTotal = m_rowsTotal.load(std::memory_order_relaxed);
    return now;
}

void TBatchWorker::Post(std::function<void()> call) {
    {
        const std::lock_guard lock(m_postedMutex);
        m_posted.push_back(std::move(call));
    }
    // Each post queues one call. A DeliverPosted that finds the deque empty, because an earlier
    // call already took its closure, does nothing.
    QMetaObject::invokeMethod(this, &TBatchWorker::DeliverPosted, Qt::QueuedConnection);
}

void TBatchWorker::DeliverPosted() {
    std::deque<std::function<void()>> calls;
    {
        const std::lock_guard lock(m_postedMutex);
        // The closures are swapped out under the lock and run outside it, so an emitting handler
        // never holds up the batch thread's next Post.
        calls.swap(m_posted);
    }
    for (const std::function<void()>& call : calls) {
        call();
    }
}

void TBatchWorker::Run(TBatchRequest& request) {
    // The total is measured on the batch thread before any row runs, so CurrentProgress shows
    // bytesTotal as 0 until then.
    std::int64_t total = 0;
    for (const TFileRow& row : request.Rows) {
        total += SizeOf(row.FileName);
    }
    m_bytesTotal.store(total, std::memory_order_relaxed);

    Observer observer(*this);
    TFileStat fileStat;
    bool cancelled = false;
    QString failed;
    const char* const stopContext =
        request.Direction == TBatchDirection::Encrypt ? "Encrypt: stopped" : "Decrypt: stopped";
    try {
        cancelled = RunBatch(request.Direction, request.Settings, request.Rows, request.DestPath,
                             request.Key.View(), fileStat, observer) == TBatchOutcome::Cancelled;
    } catch (const EBatchStopped& stopped) {
        Log().LogException(&stopped, stopContext);
        failed = ToQString(stopped.MessageWithSource());
    } catch (const std::exception& error) {
        Log().LogException(&error, stopContext);
        failed = ToQString(error.what());
    } catch (...) {
        Log().LogException(nullptr, stopContext);
        failed = QStringLiteral("unknown error");
    }
    // Every exception is caught above, so the key is cleared on every path out of RunBatch.
    request.Key.Clear();
    // m_running is cleared in the same closure that emits Finished, so IsRunning() stays true in
    // every handler that runs before it.
    Post([this, cancelled, fileStat, failed] {
        m_running = false;
        emit Finished(cancelled, fileStat, failed);
    });
}

}  // namespace larkvault
