#include "ui/dialogs/checksum_job.h"

#include <QThread>
#include <exception>
#include <utility>

#include "cipher/byte_stream.h"

namespace larkvault {

TChecksumJob::TChecksumJob(QObject* parent) : QObject(parent) {}

TChecksumJob::~TChecksumJob() {
    Cancel();
    if (m_thread != nullptr) {
        m_thread->wait();
    }
    // The results the thread posted before it ended go with this object.
}

void TChecksumJob::Start(std::unique_ptr<FileStream> file) {
    m_running = true;
    m_control.Stop = false;
    m_control.BytesRead = 0;
    std::shared_ptr<FileStream> source(std::move(file));
    // Every result travels as a queued call to this object on its own thread; the
    // destructor waits for the thread, so none is posted to a deleted object.
    const auto deliver = [this](auto signal) {
        QMetaObject::invokeMethod(
            this,
            [this, signal = std::move(signal)] {
                m_running = false;
                signal();
            },
            Qt::QueuedConnection);
    };
    m_thread = QThread::create([this, source, deliver] {
        try {
            const std::optional<TFileDigests> digests = DigestFile(*source, true, &m_control);
            source->Close();
            if (!digests) {
                deliver([this] { emit Cancelled(); });
                return;
            }
            const QString md5 = QString::fromStdString(digests->MD5);
            const QString sha256 = QString::fromStdString(digests->SHA256);
            deliver([this, md5, sha256] { emit Finished(md5, sha256); });
        } catch (const std::exception& e) {
            const QString error = QString::fromStdString(e.what());
            deliver([this, error] { emit Failed(error); });
        }
    });
    m_thread->setParent(this);
    m_thread->setObjectName(QStringLiteral("checksum"));
    m_thread->start();
}

void TChecksumJob::Cancel() {
    m_control.Stop = true;
}

}  // namespace larkvault
