#include <QLineEdit>

#include "core/batch/batch_settings.h"
#include "core/data_module.h"
#include "core/text/messages.h"
#include "io/secret_string.h"
#include "log/log.h"
#include "ui/dialogs/setting_dialog.h"
#include "ui/language/message_text.h"
#include "ui/main_window/main_window.h"
#include "ui/widgets/password_facts.h"
#include "ui/window_prompts.h"

namespace larkvault {

void TfrmMain::actGetPasswordExecute() {
    try {
        const TSecretString generated = m_module.GetPassword();
        // From here the box holds the password in Qt's own buffer, which it frees unwiped.
        const QString password =
            QString::fromUtf8(generated.data(), static_cast<qsizetype>(generated.size()));
        if (password.isEmpty()) {
            // The generator makes nothing of these settings; the typed password stays.
            const QString reason = !m_module.PswLow && !m_module.PswNum && !m_module.PswUpper
                                       ? MsgText(SCnLangInfoNoPswChars)
                                       : FormatMsgText(SCnLangFmtNoPswKeyBit, {m_module.KeyBitIdx});
            Log().WarnFmt("GetPassword: nothing generated, %s", {reason.toStdString()});
            m_prompts->Information(this, QString::fromStdString(Msg(SCnLangInformation)), reason);
            return;
        }
        sedtPassword->setText(password);
        Log().InfoFmt("GetPassword: generated, length=%d (content not logged)", {password.size()});
    } catch (const std::exception& error) {
        Log().LogException(&error, "GetPassword");
        m_prompts->Error(this, QString::fromStdString(error.what()));
    }
}

void TfrmMain::UpdatePasswordFacts() {
    // The key size and encoding as a run takes them, odd values of the file included.
    const TBatchSettings settings = MakeBatchSettings(m_module, {}, {});
    m_passwordFacts->Update(sedtPassword->text(), settings.KeySize, settings.KeyEncoding);
}

// The settings take effect for the next run and the next generated password; the
// password row tells at once what the new key size makes of the typed password.
void TfrmMain::actSettingExecute() {
    TfrmSetting dialog(m_module, *m_prompts, this);
    m_prompts->ShowDialog(dialog);
    UpdatePasswordFacts();
}

}  // namespace larkvault
