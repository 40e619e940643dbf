#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "core/config/secret_store.h"

namespace QKeychain {
class Job;
}

namespace larkvault {

// The remembered password in the operating system's secret store (the Secret
// Service on Linux, the Keychain on macOS, the Credential Store on Windows), under
// the service "Larkvault". Every completion runs later on this object's thread,
// never inside the call, and never after the store is gone.
class TKeychainSecretStore : public QObject, public TSecretStore {
    Q_OBJECT
public:
    static constexpr const char* kService = "Larkvault";

    explicit TKeychainSecretStore(QObject* parent = nullptr);

    void ReadPassword(const std::string& Key, TReadDone Done) override;
    void WritePassword(const std::string& Key, const TSecretString& Password, TWriteDone Done) override;
    void ErasePassword(const std::string& Key, TWriteDone Done) override;

    // Whether a secret store answers: Done gets an empty text when one does, or the
    // reason, ready for the user, when none does (no session bus, no secret service
    // running, locked out, ...). Reads nothing the caller gets to see.
    void CheckAvailable(TWriteDone Done);

private:
    // Starts job for the entry key; Finished runs with its error text, failedWhat and
    // the store's reason (empty: success, or no entry for a read, which is not a
    // failure). Without a session bus the job never starts and Finished gets the
    // reason on the next turn of the event loop.
    void Run(QKeychain::Job* job, const std::string& key, const char* failedWhat,
             std::function<void(QKeychain::Job&, std::string)> Finished);
};

}  // namespace larkvault
