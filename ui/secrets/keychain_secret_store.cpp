#include "ui/secrets/keychain_secret_store.h"

#include <utility>

#include <qt6keychain/keychain.h>

namespace larkvault {

namespace {

QString ServiceName() {
    return QString::fromLatin1(TKeychainSecretStore::kService);
}

void Wipe(QString& text) {
    text.fill(QChar(0));
    text.clear();
}

}  // namespace

TKeychainSecretStore::TKeychainSecretStore(QObject* parent, QString key)
    : QObject(parent), m_key(std::move(key)) {}

void TKeychainSecretStore::Run(QKeychain::Job* job, const char* failedWhat,
                               std::function<void(QKeychain::Job&, std::string)> Finished) {
    // Deleted here once answered: a job that deletes itself could be gone before
    // the queued answer is read.
    job->setAutoDelete(false);
    job->setKey(m_key);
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

void TKeychainSecretStore::ReadPassword(TReadDone Done) {
    auto* job = new QKeychain::ReadPasswordJob(ServiceName(), this);
    Run(job, "Could not read the remembered password from the system's secret store",
        [Done = std::move(Done)](QKeychain::Job& finished, std::string error) {
            if (!error.empty() || finished.error() == QKeychain::EntryNotFound) {
                Done(std::nullopt, std::move(error));
                return;
            }
            QString text = static_cast<QKeychain::ReadPasswordJob&>(finished).textData();
            std::string password = text.toStdString();
            Wipe(text);
            Done(std::move(password), {});
        });
}

void TKeychainSecretStore::WritePassword(const std::string& Password, TWriteDone Done) {
    auto* job = new QKeychain::WritePasswordJob(ServiceName(), this);
    QString text = QString::fromStdString(Password);
    job->setTextData(text);
    Wipe(text);
    Run(job, "Could not store the password in the system's secret store",
        [Done = std::move(Done)](QKeychain::Job&, std::string error) { Done(std::move(error)); });
}

void TKeychainSecretStore::ErasePassword(TWriteDone Done) {
    auto* job = new QKeychain::DeletePasswordJob(ServiceName(), this);
    Run(job, "Could not remove the remembered password from the system's secret store",
        [Done = std::move(Done)](QKeychain::Job&, std::string error) { Done(std::move(error)); });
}

void TKeychainSecretStore::CheckAvailable(TWriteDone Done) {
    auto* job = new QKeychain::ReadPasswordJob(ServiceName(), this);
    Run(job, "The system's secret store is not available, so no password can be remembered",
        [Done = std::move(Done)](QKeychain::Job&, std::string error) { Done(std::move(error)); });
}

}  // namespace larkvault
