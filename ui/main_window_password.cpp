#include <QCheckBox>
#include <QLineEdit>

#include "core/data_module.h"
#include "core/text/messages.h"
#include "log/log.h"
#include "ui/main_window.h"
#include "ui/window_prompts.h"

namespace larkvault {

void TfrmMain::actGetPasswordExecute() {
    try {
        const QString password = QString::fromStdString(m_module.GetPassword());
        sedtPassword->setText(password);
        Log().InfoFmt("GetPassword: generated, length=%d (content not logged)", {password.size()});
    } catch (const std::exception& error) {
        Log().LogException(&error, "GetPassword");
        m_prompts->Error(this, QString::fromStdString(error.what()));
    }
}

void TfrmMain::LoadRememberedPassword(bool remember) {
    if (!remember || m_module.SecretStore == nullptr) {
        return;
    }
    const std::optional<std::string> password = m_module.SecretStore->ReadPassword();
    if (password) {
        sedtPassword->setText(QString::fromStdString(*password));
    }
}

void TfrmMain::schkbxRememberClick() {
    if (schkbxRemember->isChecked()) {
        if (m_module.SecretStore == nullptr) {
            schkbxRemember->setChecked(false);
            m_prompts->Information(this, QString::fromStdString(Msg(SCnLangInformation)),
                                   tr("No secret store is available on this system, so the password "
                                      "cannot be remembered."));
            return;
        }
        m_module.SaveIniValue("Configure", "Password", sedtPassword->text().toStdString());
        m_module.SaveIniValue("Configure", "RememberPsw", "1");
        Log().Info("Remember: password saved to config (content not logged)");
    } else {
        m_module.SaveIniValue("Configure", "Password", "");
        m_module.SaveIniValue("Configure", "RememberPsw", "0");
        Log().Info("Remember: saved password cleared");
    }
}

void TfrmMain::schkbxShowPswClick() {
    const bool show = schkbxShowPsw->isChecked();
    sedtPassword->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
    m_module.SaveIniValue("Configure", "ShowPsw", show ? "1" : "0");
}

}  // namespace larkvault
