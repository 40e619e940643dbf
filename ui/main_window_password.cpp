/*
 * Manages the main window's password field. It fills the field from the generator, restores a
 * remembered password at load, saves or erases it when the remember box changes, and shows or
 * masks the text. The secret store answers through callbacks that may run later. Each callback
 * holds a QPointer to the window and does nothing once the window is gone. A password still found
 * in the settings file is first moved into the store, and removed from the file only when the
 * store reports no error.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>

#include "core/data_module.h"
#include "core/text/messages.h"
#include "log/log.h"
#include "ui/main_window.h"
#include "ui/window_prompts.h"

namespace larkvault {

// The data module generates the password. An empty result means the settings allowed nothing, and
// the reason is chosen by the character flags first: with all three off, that message wins even if
// the key size is also invalid.
void TfrmMain::actGetPasswordExecute() {
    try {
        const QString password = QString::fromStdString(m_module.GetPassword());
        if (password.isEmpty()) {
            // The generator makes nothing of these settings; the typed password stays.
            const QString reason =
                !m_module.PswLow && !m_module.PswNum && !m_module.PswUpper
                    ? tr("No password was generated: the settings allow none of its characters "
                         "(upper-case letters, lower-case letters and digits are all off).")
                    : tr("No password was generated: the key size in the settings (KeyBit=%1) is none of "
                         "128, 192 and 256 bit.")
                          .arg(m_module.KeyBitIdx);
            Log().WarnFmt("GetPassword: nothing generated, %s", {reason.toStdString()});
            m_prompts->Information(this, QString::fromStdString(Msg(SCnLangInformation)), reason);
            return;
        }
        // Only a generated password replaces the typed text; an empty result has already returned
        // above.
        sedtPassword->setText(password);
        Log().InfoFmt("GetPassword: generated, length=%d (content not logged)", {password.size()});
    } catch (const std::exception& error) {
        // A throwing generator leaves the field as it was and shows the exception's own text.
        Log().LogException(&error, "GetPassword");
        m_prompts->Error(this, QString::fromStdString(error.what()));
    }
}

// The legacy password is moved into the store even when remember is false, but it fills the field
// only when remember is true.
void TfrmMain::LoadRememberedPassword(bool remember) {
    TSecretStore* store = m_module.SecretStore;
    const std::string legacy = m_module.LegacyPassword();
    // The store's callbacks may run after the window is destroyed; the QPointer turns null then,
    // and each callback returns at once.
    QPointer<TfrmMain> self(this);
    if (!legacy.empty()) {
        // An older version kept the password in the settings file: it moves into
        // the secret store, and leaves the file once the store has it.
        if (remember) {
            sedtPassword->setText(QString::fromStdString(legacy));
        }
        if (store == nullptr) {
            Log().Warn(
                "Remember: a password is still in the settings file, and no secret store is there to take "
                "it");
            return;
        }
        // The file's copy is removed only on an empty error. On failure it stays, so the next call
        // of this method tries the move again.
        store->WritePassword(legacy, [self](const std::string& error) {
            if (self == nullptr) {
                return;
            }
            if (error.empty()) {
                self->m_module.RemoveLegacyPassword();
                Log().Info(
                    "Remember: password moved from the settings file to the secret store (content not "
                    "logged)");
            } else {
                Log().WarnFmt(
                    "Remember: the password stays in the settings file, the secret store failed: %s",
                    {error});
            }
        });
        // When a legacy password was found, the store is not read on this call.
        return;
    }
    if (!remember || store == nullptr) {
        return;
    }
    store->ReadPassword([self](std::optional<std::string> password, const std::string& error) {
        if (self == nullptr) {
            return;
        }
        // A read password fills the field only while the field is still empty, so text typed
        // before the store answers wins. An error is logged only when no password was applied.
        if (password && self->sedtPassword->text().isEmpty()) {
            self->sedtPassword->setText(QString::fromStdString(*password));
        } else if (!error.empty()) {
            Log().WarnFmt("Remember: the secret store failed: %s", {error});
        }
    });
}

void TfrmMain::schkbxRememberClick() {
    TSecretStore* store = m_module.SecretStore;
    // Unticking clears the setting at once and asks the store to erase. An erase failure is only
    // logged, and the box stays unticked.
    if (!schkbxRemember->isChecked()) {
        m_module.SaveIniValue("Configure", "RememberPsw", "0");
        if (store != nullptr) {
            store->ErasePassword([](const std::string& error) {
                if (!error.empty()) {
                    Log().WarnFmt("Remember: the secret store failed: %s", {error});
                }
            });
        }
        Log().Info("Remember: saved password cleared");
        return;
    }
    // Undoes the tick: the box and RememberPsw go back to off, and the reason is both logged and
    // shown.
    const auto refuse = [this](const QString& reason) {
        schkbxRemember->setChecked(false);
        m_module.SaveIniValue("Configure", "RememberPsw", "0");
        Log().WarnFmt("Remember: refused, %s", {reason.toStdString()});
        m_prompts->Information(
            this, QString::fromStdString(Msg(SCnLangInformation)),
            tr("The password cannot be remembered: no secret store is available (%1).").arg(reason));
    };
    if (store == nullptr) {
        refuse(tr("this system has none"));
        return;
    }
    // The text at the moment of ticking is what is remembered; the box is not
    // ticked for good until the store has it.
    schkbxRemember->setEnabled(false);
    QPointer<TfrmMain> self(this);
    // The box is enabled again on any answer. A failure unticks it through refuse, and only
    // success writes RememberPsw=1.
    store->WritePassword(sedtPassword->text().toStdString(), [self, refuse](const std::string& error) {
        if (self == nullptr) {
            return;
        }
        self->schkbxRemember->setEnabled(true);
        if (!error.empty()) {
            refuse(QString::fromStdString(error));
            return;
        }
        self->m_module.SaveIniValue("Configure", "RememberPsw", "1");
        Log().Info("Remember: password saved to config (content not logged)");
    });
}

void TfrmMain::schkbxShowPswClick() {
    const bool show = schkbxShowPsw->isChecked();
    sedtPassword->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
    // The echo mode follows the box, and the choice is saved so it holds at the next start.
    m_module.SaveIniValue("Configure", "ShowPsw", show ? "1" : "0");
}

}  // namespace larkvault
