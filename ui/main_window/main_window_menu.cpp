// The commands of the menus that act on neither the list nor a run: the checksum of a
// file, the settings, help, the dialogs and leaving.

#include <QItemSelectionModel>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <optional>

#include "core/config/app_paths.h"
#include "core/config/help_address.h"
#include "core/data_module.h"
#include "core/text/messages.h"
#include "log/log.h"
#include "ui/dialogs/about_box.h"
#include "ui/dialogs/checksum_dialog.h"
#include "ui/dialogs/qr_code_dialog.h"
#include "ui/dialogs/rule_dialog.h"
#include "ui/language/language_choice.h"
#include "ui/language/language_manager.h"
#include "ui/language/message_text.h"
#include "ui/list/file_list_model.h"
#include "ui/main_window/main_window.h"
#include "ui/secrets/remembered_password.h"
#include "ui/window_prompts.h"

namespace larkvault {

// Checksums the selected row nearest the top. If starting the checksum gives an error, that error
// is shown and the dialog never opens.
void TfrmMain::btnCheckSumClick() {
    const QModelIndexList selected = slstvwFiles->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        Log().Warn("CheckSum: no file selected, aborted");
        return;
    }
    // The selected rows need not come sorted, so the smallest is looked for: selecting rows 7 then
    // 3 checks row 3.
    int first = selected.front().row();
    for (const QModelIndex& index : selected) {
        first = std::min(first, index.row());
    }
    const std::string& path = m_files->Row(first).Path;
    Log().InfoFmt("CheckSum: selected file %s", {path});
    TfrmChecksum dialog(this);
    dialog.SetFileName(path);
    if (const std::optional<QString> error = dialog.StartChecksum()) {
        m_prompts->Error(this, *error);
        return;
    }
    m_prompts->ShowDialog(dialog);
}

// Only after confirmation is the remembered password dropped and the defaults written.
// UpdatePasswordFacts then recomputes the password row from the default key settings.
void TfrmMain::actReadDefaultSettingsExecute() {
    if (m_prompts->Question(this, QString::fromStdString(Msg(SCnLangWarning)),
                            QString::fromStdString(Msg(SCnLangWnRestoreSetting)))) {
        Log().Warn("Restore: user confirmed restore default settings");
        m_rememberedPassword->Forget();
        m_module.SetIniDefault();
        UpdatePasswordFacts();
        Log().Info("Restore: default settings applied");
    } else {
        Log().Info("Restore: cancelled by user");
    }
}

void TfrmMain::actHelpExecute() {
    // The language in use indexes kLanguages directly, so its value must be a valid position
    // there.
    const char* const language = kLanguages[static_cast<std::size_t>(TLanguageManager::InUse())].Abbreviation;
    const THelpAddress address =
        HelpAddress(m_module.OnlineHelpLink, language, InstalledDataFolder(m_module.AppPath));
    // A local manual opens as a file URL; any other kind opens from the address text itself.
    if (address.Kind == THelpAddress::TKind::MissingManual) {
        Log().WarnFmt("Help: the manual %s is missing", {address.Target});
        m_prompts->Error(this, FormatMsgText(SCnLangFmtManualMissing, {address.Target}));
        return;
    }
    const QString target = QString::fromStdString(address.Target);
    OpenInBrowser(*m_prompts, this,
                  address.Kind == THelpAddress::TKind::Manual ? QUrl::fromLocalFile(target) : QUrl(target));
}

void TfrmMain::actRuleExecute() {
    TfrmRule dialog(m_module, this);
    m_prompts->ShowDialog(dialog);
}

void TfrmMain::actContactMeExecute() {
    Log().Debug("ContactMe: opening QR code dialog");
    TfrmQRCode dialog(*m_prompts, this);
    m_prompts->ShowDialog(dialog);
}

void TfrmMain::actAboutExecute() {
    TAboutBox dialog(this);
    m_prompts->ShowDialog(dialog);
}

void TfrmMain::actExitExecute() {
    Log().InfoFmt("Exit: user requested exit, list has %d item(s)", {m_files->Count()});
    close();
}

}  // namespace larkvault
