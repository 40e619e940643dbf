#include "ui/secrets/keychain_secret_store.h"

#include <sys/stat.h>

#include <QByteArray>
#include <QtGlobal>
#include <utility>

#include <qt6keychain/keychain.h>

#include "ui/secrets/secret_text.h"

namespace larkvault {

namespace {

QString ServiceName() {
    return QString::fromLatin1(TKeychainSecretStore::kService);
}

// Why no secret store can be reached, or empty when one may be. On Linux the store
// is a D-Bus service; without a session bus, the D-Bus library would auto-launch a
// bus of its own (dbus-launch, left running) or wait for one for half a minute, so
// the answer is given before any job starts.
std::string NoSessionBusReason() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return {};
    }
    const QByteArray runtimeFolder = qgetenv("XDG_RUNTIME_DIR");
    struct stat socketFacts {};
    if (!runtimeFolder.isEmpty() && ::stat((runtimeFolder + "/bus").constData(), &socketFacts) == 0 &&
        S_ISSOCK(socketFacts.st_mode)) {
        return {};
    }
    return "no D-Bus session bus is running (DBUS_SESSION_BUS_ADDRESS is not set and there is no "
           "$XDG_RUNTIME_DIR/bus), so the secret service cannot be reached";
#else
    return {};
#endif
}

}  // namespace

TKeychainSecretStore::TKeychainSecretStore(QObject* parent) : QObject(parent) {}

void TKeychainSecretStore::Run(QKeychain::Job* job, const std::string& key, const char* failedWhat,
                               std::function<void(QKeychain::Job&, std::string)> Finished) {
    const std::string noBus = NoSessionBusReason();
    if (!noBus.empty()) {
        // Queued on this object, so the answer comes after the call returned and never
        // after the store is gone.
        QMetaObject::invokeMethod(
            this,
            [job, failedWhat, noBus, Finished = std::move(Finished)] {
                Finished(*job, std::string(failedWhat) + ": " + noBus);
                delete job;
            },
            Qt::QueuedConnection);
        return;
    }
    // Deleted here once answered: a job that deletes itself could be gone before
    // the queued answer is read.
    job->setAutoDelete(false);
    job->setKey(QString::fromStdString(key));
    // Never a plain-text file in place of the secret store.
    job->setInsecureFallback(false);
    // Queued, so that a store that fails at once still answers after the call returned.
    connect(
        job, &QKeychain::Job::finished, this,
        [failedWhat, Finished = std::move(Finished)](QKeychain::Job* done) {
            std::string error;
            if (done->error() != QKeychain::NoError && done->error() != QKeychain::EntryNotFound) {
                error = std::string(failedWhat) + ": " + done->errorString().toStdString();
            }
            Finished(*done, std::move(error));
            done->deleteLater();
        },
        Qt::QueuedConnection);
    job->start();
}

void TKeychainSecretStore::ReadPassword(const std::string& Key, TReadDone Done) {
    auto* job = new QKeychain::ReadPasswordJob(ServiceName(), this);
    Run(job, Key, "Could not read the remembered password from the system's secret store",
        [Done = std::move(Done)](QKeychain::Job& finished, std::string error) {
            if (!error.empty() || finished.error() == QKeychain::EntryNotFound) {
                Done(std::nullopt, std::move(error));
                return;
            }
            // The job's own bytes go with the job, unwiped: QtKeychain holds them.
            QString text = static_cast<QKeychain::ReadPasswordJob&>(finished).textData();
            std::optional<TSecretString> password(ToSecretString(text));
            WipeText(text);
            Done(std::move(password), {});
        });
}

void TKeychainSecretStore::WritePassword(const std::string& Key, const TSecretString& Password,
                                         TWriteDone Done) {
    auto* job = new QKeychain::WritePasswordJob(ServiceName(), this);
    QString text = SecretAsQString(Password);
    // The job keeps a copy of its own, which QtKeychain frees unwiped.
    job->setTextData(text);
    WipeText(text);
    Run(job, Key, "Could not store the password in the system's secret store",
        [Done = std::move(Done)](QKeychain::Job&, std::string error) { Done(std::move(error)); });
}

void TKeychainSecretStore::ErasePassword(const std::string& Key, TWriteDone Done) {
    auto* job = new QKeychain::DeletePasswordJob(ServiceName(), this);
    Run(job, Key, "Could not remove the remembered password from the system's secret store",
        [Done = std::move(Done)](QKeychain::Job&, std::string error) { Done(std::move(error)); });
}

void TKeychainSecretStore::CheckAvailable(TWriteDone Done) {
    auto* job = new QKeychain::ReadPasswordJob(ServiceName(), this);
    Run(job, std::string(kSharedPasswordKey),
        "The system's secret store is not available, so no password can be remembered",
        [Done = std::move(Done)](QKeychain::Job&, std::string error) { Done(std::move(error)); });
}

}  // namespace larkvault
