// What older versions left behind, moved to the data folder's own entry: a
// password in the settings file, and the entry all data folders shared.
#include <QPointer>
#include <utility>

#include "core/data_module.h"
#include "log/log.h"
#include "ui/secrets/remembered_password.h"
#include "ui/secrets/secret_text.h"

namespace larkvault {

void TRememberedPassword::MoveSettingsFilePassword(const TSecretString& password) {
    PutIntoPasswordBox(password);
    if (m_module.SecretStore == nullptr) {
        Log().Warn(
            "Remember: no secret store takes the password from the settings file; it is kept for "
            "this session only");
        SetRememberBox(false);
        m_remembered = false;
        m_module.SetRememberPsw(false);
        return;
    }
    MovePassword(password, "the settings file", [] {});
}

void TRememberedPassword::ReadSharedEntry() {
    QPointer<TRememberedPassword> self(this);
    m_module.SecretStore->ReadPassword(
        std::string(kSharedPasswordKey),
        [self](std::optional<TSecretString> password, const std::string& error) {
            if (self == nullptr) {
                return;
            }
            if (!password) {
                if (!error.empty()) {
                    Log().WarnFmt("Remember: the secret store failed: %s", {error});
                } else {
                    self->m_module.SetSharedEntryChecked();
                }
                self->m_busy = false;
                self->Settle();
                return;
            }
            self->PutIntoPasswordBox(*password);
            self->MovePassword(*password, "the entry all data folders shared", [self] {
                if (self != nullptr) {
                    self->EraseSharedEntry();
                }
            });
        });
}

void TRememberedPassword::MovePassword(const TSecretString& password, const char* from,
                                       std::function<void()> done) {
    m_busy = true;
    QPointer<TRememberedPassword> self(this);
    m_module.SecretStore->WritePassword(
        OwnKey(), password, [self, from, done = std::move(done)](const std::string& error) {
            if (self == nullptr) {
                return;
            }
            self->m_busy = false;
            if (error.empty()) {
                Log().InfoFmt("Remember: password moved from %s to the secret store (content not logged)",
                              {from});
                done();
            } else {
                // It stays in the box for this session; nothing remembers it any more.
                Log().WarnFmt(
                    "Remember: the password from %s could not be moved, the secret store failed: %s",
                    {from, error});
                self->SetRememberBox(false);
                self->m_remembered = false;
                self->m_module.SetRememberPsw(false);
            }
            self->Settle();
        });
}

void TRememberedPassword::EraseSharedEntry() {
    TSecretStore* store = m_module.SecretStore;
    if (store == nullptr) {
        return;
    }
    // Nobody asked for this, so a store that cannot be reached is no news worth a
    // warning; it is tried again at the next start with Remember on.
    QPointer<TRememberedPassword> self(this);
    store->ErasePassword(std::string(kSharedPasswordKey), [self](const std::string& error) {
        if (!error.empty()) {
            Log().DebugFmt("Remember: the entry all data folders shared is left, the secret store failed: %s",
                           {error});
        } else if (self != nullptr) {
            self->m_module.SetSharedEntryChecked();
        }
    });
}

}  // namespace larkvault
