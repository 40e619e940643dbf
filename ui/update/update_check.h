#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace larkvault {

// Fetches the update-information file once, in the background, and tells whether it
// offers a newer version than this one. Nothing is downloaded but the information
// file; every failure (unreachable, too slow, an HTTP error, a lost connection, a
// file that makes no sense) goes into the log as a warning and nowhere else.
class TUpdateCheck : public QObject {
    Q_OBJECT
public:
    // The information file larger than this is no information file.
    static constexpr qint64 kMaxInfoFileBytes = 64 * 1024;

    TUpdateCheck(QUrl infoFileUrl, std::vector<int> currentVersion, std::chrono::milliseconds timeout,
                 QObject* parent = nullptr);

    // Sends the request and returns at once; the network is touched only from here on.
    void Start();

signals:
    // The information file names a newer version and where to download it.
    void UpdateAvailable(const QString& version, const QUrl& download);
    // The check is over, whatever its outcome.
    void Finished();

private:
    // Moves what has arrived into the body, and gives up once it passes the cap.
    void TakeArrived();
    void ReplyFinished();
    void Fail(const QString& reason);
    void Abort(const QString& reason);

    QUrl m_infoFileUrl;
    std::vector<int> m_currentVersion;
    QTimer m_timeout;
    QNetworkAccessManager* m_network = nullptr;
    QNetworkReply* m_reply = nullptr;
    // The answer read so far, never more than one byte past the cap.
    QByteArray m_body;
    // Why the check gave up on its own, when it did.
    QString m_abortReason;
};

}  // namespace larkvault
