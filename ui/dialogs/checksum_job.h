#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/files/file_digests.h"

namespace larkvault {

class FileStream;

// Computes a file's MD5 and SHA-256 on a thread of its own, so that the window
// stays responsive however large the file is. Its signals reach the thread that
// made the job, queued; exactly one of them follows Start.
class TChecksumJob : public QObject {
    Q_OBJECT
public:
    explicit TChecksumJob(QObject* parent = nullptr);
    // Stops the reading and waits for it: at most one chunk.
    ~TChecksumJob() override;

    // Takes over a file open for reading and reads it from its start; once per job.
    void Start(std::unique_ptr<FileStream> file);
    // Asks the reading to stop before its next chunk; Cancelled follows.
    void Cancel();
    bool IsRunning() const { return m_running; }
    // How many bytes have been read, safe to ask while the reading runs.
    std::uint64_t BytesRead() const { return m_control.BytesRead.load(std::memory_order_relaxed); }

signals:
    void Finished(const QString& md5, const QString& sha256);
    // The file could not be read to its end; error names the file and the reason.
    void Failed(const QString& error);
    void Cancelled();

private:
    enum class TOutcome { Finished, Failed, Cancelled };
    // On the reading thread: keeps the outcome and posts Deliver to this object's thread.
    void Post(TOutcome outcome, std::string first = {}, std::string second = {});
    // On this object's thread: emits the signal of the outcome that Post kept.
    void Deliver();

    TDigestControl m_control;
    // A thread of the standard library, joined by the destructor: the join, like the
    // lock over the outcome, orders the reading before what follows it, visibly to the
    // sanitizers (Qt's own waits and event queue are not).
    std::thread m_thread;
    std::mutex m_outcomeLock;
    TOutcome m_outcome = TOutcome::Cancelled;
    std::string m_first;   // the MD5, or the error
    std::string m_second;  // the SHA-256
    bool m_running = false;
};

}  // namespace larkvault
