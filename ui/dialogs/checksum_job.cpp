/*
 * Runs the digesting of one file on a std::thread. Start resets the shared control and launches
 * DigestFile, and an empty result means the reading was stopped. The thread turns the result into
 * an outcome that Post stores under the lock and passes to Deliver through the event queue of the
 * object's thread, and Deliver emits the matching signal. Cancel only raises the stop flag; the
 * destructor raises it and then joins.
 */
#include "ui/dialogs/checksum_job.h"

#include <exception>
#include <optional>
#include <utility>

#include "io/file_stream.h"

namespace larkvault {

TChecksumJob::TChecksumJob(QObject* parent) : QObject(parent) {}

TChecksumJob::~TChecksumJob() {
    // Raising the stop flag before joining limits the wait to the chunk being read.
    Cancel();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    // A Deliver the thread posted before it ended goes with this object.
}

void TChecksumJob::Start(std::unique_ptr<FileStream> file) {
    m_running = true;
    m_control.Stop = false;
    m_control.BytesRead = 0;
    m_thread = std::thread([this, source = std::move(file)] {
        try {
            const std::optional<TFileDigests> digests = DigestFile(*source, true, &m_control);
            source->Close();
            if (digests) {
                Post(TOutcome::Finished, digests->MD5, digests->SHA256);
            } else {
                Post(TOutcome::Cancelled);
            }
        } catch (const std::exception& e) {
            Post(TOutcome::Failed, e.what());
        }
    });
}

void TChecksumJob::Post(TOutcome outcome, std::string first, std::string second) {
    {
        const std::lock_guard lock(m_outcomeLock);
        m_outcome = outcome;
        m_first = std::move(first);
        m_second = std::move(second);
    }
    QMetaObject::invokeMethod(this, &TChecksumJob::Deliver, Qt::QueuedConnection);
}

void TChecksumJob::Deliver() {
    TOutcome outcome;
    QString first;
    QString second;
    {
        const std::lock_guard lock(m_outcomeLock);
        outcome = m_outcome;
        first = QString::fromStdString(m_first);
        second = QString::fromStdString(m_second);
    }
    // Cleared here, on the object's thread and before the signal, so connected slots already see
    // IsRunning return false.
    m_running = false;
    switch (outcome) {
        case TOutcome::Finished:
            emit Finished(first, second);
            break;
        case TOutcome::Failed:
            emit Failed(first);
            break;
        case TOutcome::Cancelled:
            emit Cancelled();
            break;
    }
}

void TChecksumJob::Cancel() {
    m_control.Stop = true;
}

}  // namespace larkvault
