/*
 * Keeps the Remember and Show Password boxes in step with the settings file and the secret store.
 * Load reads both flags and then fills the password box from a settings-file leftover or from the
 * store. Ticking Remember writes the box's text to the store, and unticking erases the entry.
 * Store calls answer through callbacks: m_busy marks one in flight, and Settle later acts on a
 * tick changed meanwhile by comparing the box with m_remembered. Each callback holds a QPointer,
 * so an answer that comes after this object is gone changes nothing.
 */
#include "ui/secrets/remembered_password.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <utility>

#include "core/data_module.h"
#include "core/text/messages.h"
#include "log/log.h"
#include "ui/language/message_text.h"
#include "ui/secrets/secret_text.h"
#include "ui/window_prompts.h"

namespace larkvault {

TRememberedPassword::TRememberedPassword(TDMCommon& module, QLineEdit& passwordBox, QCheckBox& rememberBox,
                                         QCheckBox& showBox, TWindowPrompts& prompts, QWidget& window)
    : QObject(&window),
      m_module(module),
      m_passwordBox(passwordBox),
      m_rememberBox(rememberBox),
      m_showBox(showBox),
      m_prompts(prompts),
      m_window(window) {
    // toggled, not clicked: an assistive technology's toggle action clicks nothing.
    connect(&m_rememberBox, &QCheckBox::toggled, this, &TRememberedPassword::RememberToggled);
    connect(&m_showBox, &QCheckBox::toggled, this, &TRememberedPassword::ShowToggled);
}

std::string TRememberedPassword::OwnKey() const {
    return RememberedPasswordKey(m_module.AppDataPath);
}

void TRememberedPassword::SetRememberBox(bool checked) {
    // Blocked so that setting the box from code does not reach RememberToggled and start a store
    // write or erase.
    const QSignalBlocker quiet(m_rememberBox);
    m_rememberBox.setChecked(checked);
}

void TRememberedPassword::PutIntoPasswordBox(const TSecretString& password) {
    // The box keeps the text in a buffer of Qt's own, which it frees unwiped.
    if (m_passwordBox.text().isEmpty()) {
        // Only an empty box is filled, so text the user has already typed is not replaced by the
        // remembered password.
        m_passwordBox.setText(SecretAsQString(password));
    }
}

void TRememberedPassword::Load() {
    bool remember = false;
    bool showPsw = false;
    m_module.GetIniFrmMain(remember, showPsw);
    SetRememberBox(remember);
    // The settings flag is taken as what the store already holds, so the first Settle has no
    // change to act on.
    m_remembered = remember;
    {
        // Blocked so that ShowToggled does not run; the echo mode is set by hand below instead.
        const QSignalBlocker quiet(m_showBox);
        m_showBox.setChecked(showPsw);
    }
    m_passwordBox.setEchoMode(showPsw ? QLineEdit::Normal : QLineEdit::Password);
    if (!showPsw) {
        m_module.SetShowPsw(false);
    }

    std::optional<TSecretString> legacy = m_module.TakeLegacyPassword();
    // An empty leftover counts as none, so nothing is moved or logged for it.
    if (legacy && legacy->empty()) {
        legacy.reset();
    }
    if (!remember) {
        if (legacy) {
            Log().Info("Remember: a password left in the settings file was deleted, as Remember is off");
        }
        // The store is left alone: a wallet that does not exist would be asked for
        // on every start.
        return;
    }
    // A settings-file password is moved instead of reading the store; the store's own entry is not
    // read in this case.
    if (legacy) {
        MoveSettingsFilePassword(*legacy);
        return;
    }
    ReadOwnEntry();
}

void TRememberedPassword::ReadOwnEntry() {
    TSecretStore* store = m_module.SecretStore;
    if (store == nullptr) {
        return;
    }
    // Busy until the answer, so a tick of Remember made meanwhile waits for Settle instead of
    // starting a second store job.
    m_busy = true;
    QPointer<TRememberedPassword> self(this);
    store->ReadPassword(OwnKey(), [self](std::optional<TSecretString> password, const std::string& error) {
        if (self == nullptr) {
            return;
        }
        // A password goes into the box, and the shared entry is erased if not yet checked. With no
        // password and no error, it falls to the shared entry and returns with m_busy still set.
        // An error is only logged.
        const bool sharedUnchecked = !self->m_module.SharedEntryChecked();
        if (password) {
            self->PutIntoPasswordBox(*password);
            if (sharedUnchecked) {
                self->EraseSharedEntry();
            }
        } else if (error.empty() && sharedUnchecked) {
            self->ReadSharedEntry();
            return;
        } else if (!error.empty()) {
            Log().WarnFmt("Remember: the secret store failed: %s", {error});
        }
        self->m_busy = false;
        self->Settle();
    });
}

void TRememberedPassword::Forget() {
    SetRememberBox(false);
    // While a store job runs, only the box is unticked; the Settle after the job's answer sees the
    // change and unremembers.
    if (!m_busy) {
        Unremember();
    }
}

void TRememberedPassword::RememberToggled(bool /*checked*/) {
    // During a store job, the toggle waits; the Settle after the answer picks up the box's final
    // state.
    if (!m_busy) {
        Settle();
    }
}

void TRememberedPassword::Settle() {
    // Ticked but not remembered writes, unticked but remembered erases, and equal does nothing.
    // Ticking, unticking and ticking again during one write therefore ends with no further job.
    if (m_rememberBox.isChecked() && !m_remembered) {
        Remember();
    } else if (!m_rememberBox.isChecked() && m_remembered) {
        Unremember();
    }
}

void TRememberedPassword::Remember() {
    TSecretStore* store = m_module.SecretStore;
    if (store == nullptr) {
        Refuse(MsgText(SCnLangNoSecretStore));
        return;
    }
    // The text at the moment of ticking is what is remembered; Remember is not on
    // for good until the store has it.
    m_busy = true;
    const TSecretString password = ToSecretString(m_passwordBox.text());
    QPointer<TRememberedPassword> self(this);
    store->WritePassword(OwnKey(), password, [self](const std::string& error) {
        if (self == nullptr) {
            return;
        }
        self->m_busy = false;
        if (!error.empty()) {
            self->Refuse(QString::fromStdString(error));
            return;
        }
        // The state and the settings flag change only after the store succeeded; a failed write
        // goes to Refuse and leaves Remember off.
        self->m_remembered = true;
        self->m_module.SetRememberPsw(true);
        Log().Info("Remember: password saved to config (content not logged)");
        self->Settle();
    });
}

void TRememberedPassword::Unremember() {
    // The state and the settings flag are cleared at once, before the store answers; without a
    // store, nothing more happens.
    m_remembered = false;
    m_module.SetRememberPsw(false);
    Log().Info("Remember: saved password cleared");
    TSecretStore* store = m_module.SecretStore;
    if (store == nullptr) {
        return;
    }
    m_busy = true;
    QPointer<TRememberedPassword> self(this);
    store->ErasePassword(OwnKey(), [self](const std::string& error) {
        // The error is logged even when this object is gone; only the state update needs it.
        if (!error.empty()) {
            Log().WarnFmt("Remember: the secret store failed: %s", {error});
        }
        if (self != nullptr) {
            self->m_busy = false;
            self->Settle();
        }
    });
}

void TRememberedPassword::Refuse(const QString& reason) {
    // The box is unticked with signals blocked, so the refusal does not also start Unremember.
    SetRememberBox(false);
    m_remembered = false;
    m_module.SetRememberPsw(false);
    Log().WarnFmt("Remember: refused, %s", {reason.toStdString()});
    m_prompts.Information(&m_window, QString::fromStdString(Msg(SCnLangInformation)),
                          FormatMsgText(SCnLangFmtCannotRemember, {reason.toStdString()}));
}

void TRememberedPassword::ShowToggled(bool checked) {
    // Takes effect at once and stores the flag, with no store job and no busy check.
    m_passwordBox.setEchoMode(checked ? QLineEdit::Normal : QLineEdit::Password);
    m_module.SetShowPsw(checked);
}

}  // namespace larkvault
