/*
 * Runs one background fetch of the update-information file and reports the outcome by signals.
 * Start checks the address and sends a GET. readyRead feeds TakeArrived, and finished leads to
 * ReplyFinished, which parses the body and may emit UpdateAvailable. The single-shot timer and the
 * size cap both go through Abort, which records a reason and cancels the reply. The cancelled
 * reply still finishes, so that path also ends in ReplyFinished, which emits Finished directly or
 * through Fail.
 */
#include "ui/update/update_check.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "log/log.h"
#include "ui/update/update_info.h"

namespace larkvault {

TUpdateCheck::TUpdateCheck(QUrl infoFileUrl, std::vector<int> currentVersion,
                           std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent), m_infoFileUrl(std::move(infoFileUrl)), m_currentVersion(std::move(currentVersion)) {
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(timeout);
    connect(&m_timeout, &QTimer::timeout, this,
            [this] { Abort(QStringLiteral("no answer within %1 ms").arg(m_timeout.interval())); });
}

void TUpdateCheck::Start() {
    // A call after a request was sent does nothing; an address rejected below leaves m_network
    // null.
    if (m_network != nullptr) {
        return;
    }
    Log().InfoFmt("Update: checking on startup, current=%s", {VersionText(m_currentVersion).toStdString()});
    const QString scheme = m_infoFileUrl.scheme().toLower();
    if (!m_infoFileUrl.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        Fail(QStringLiteral("not an http or https address"));
        return;
    }
    m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(m_infoFileUrl);
    // An https address never continues over plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network->get(request);
    // Qt's network thread reads no further than this while the window's thread is
    // busy; without a cap it buffers an endless answer until memory runs out.
    m_reply->setReadBufferSize(kMaxInfoFileBytes + 1);
    connect(m_reply, &QNetworkReply::readyRead, this, &TUpdateCheck::TakeArrived);
    connect(m_reply, &QNetworkReply::finished, this, &TUpdateCheck::ReplyFinished);
    m_timeout.start();
}

void TUpdateCheck::Abort(const QString& reason) {
    // Only the first reason counts, and only while a reply is open: a timeout after the size cap,
    // or after ReplyFinished, changes nothing.
    if (m_reply != nullptr && m_abortReason.isEmpty()) {
        m_abortReason = reason;
        m_reply->abort();
    }
}

void TUpdateCheck::TakeArrived() {
    if (m_reply == nullptr || !m_abortReason.isEmpty()) {
        return;
    }
    // Never takes more than cap+1 bytes in all. With the 65536-byte cap and 65000 bytes held, at
    // most 537 more are read, and one byte over is enough to reject the file.
    m_body += m_reply->read(kMaxInfoFileBytes + 1 - m_body.size());
    if (m_body.size() > kMaxInfoFileBytes) {
        Abort(QStringLiteral("the answer is larger than %1 bytes").arg(kMaxInfoFileBytes));
    }
}

void TUpdateCheck::ReplyFinished() {
    // Drains bytes that arrived together with the finished signal before the body is judged.
    TakeArrived();
    m_timeout.stop();
    QNetworkReply* reply = m_reply;
    // Clearing m_reply first turns later timer or readyRead calls into no-ops. deleteLater waits
    // for the event loop, so reply can still be read below.
    m_reply = nullptr;
    reply->deleteLater();
    // The check's own reason goes first, since an aborted reply also reports a cancellation error
    // that would hide why it was cancelled.
    if (!m_abortReason.isEmpty()) {
        Fail(m_abortReason);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        Fail(reply->errorString());
        return;
    }
    const TUpdateInfoParse parsed = ParseUpdateInfo(m_body);
    if (!parsed.Info) {
        Fail(QStringLiteral("the information file is malformed: %1").arg(parsed.Error));
        return;
    }
    const QString version = VersionText(parsed.Info->Version);
    if (const auto download = OfferedDownload(*parsed.Info, m_currentVersion)) {
        Log().InfoFmt("Update: version %s is available at %s",
                      {version.toStdString(), download->toString().toStdString()});
        emit UpdateAvailable(version, *download);
    } else {
        Log().InfoFmt("Update: no newer version to download, current=%s published=%s",
                      {VersionText(m_currentVersion).toStdString(), version.toStdString()});
    }
    emit Finished();
}

void TUpdateCheck::Fail(const QString& reason) {
    Log().WarnFmt("Update: check failed (%s), url=%s",
                  {reason.toStdString(), m_infoFileUrl.toString().toStdString()});
    emit Finished();
}

}  // namespace larkvault
