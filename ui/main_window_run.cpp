/*
 * Starts encryption and decryption runs from the main window and shows their results. StartRun
 * fills an empty list from a file picker, labels the status panels for the direction and calls
 * RunBatch. RunBatch checks the password, settles the output folder, builds the settings and hands
 * a request to the batch worker. The inputs stay disabled until BatchFinished, and row results
 * reach the file list through RowFinished. The preview plans the same rows and settings without
 * running them.
 */
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>

#include "core/batch/batch_settings.h"
#include "core/batch/run_batch.h"
#include "core/data_module.h"
#include "core/run/run_steps.h"
#include "core/text/messages.h"
#include "log/log.h"
#include "ui/list/file_list_model.h"
#include "ui/main_window.h"
#include "ui/run/batch_worker.h"
#include "ui/run/preview_dialog.h"
#include "ui/run/progress_dialog.h"
#include "ui/window_prompts.h"

namespace larkvault {

namespace {

QString MsgText(std::string_view key) {
    return QString::fromStdString(Msg(key));
}

}  // namespace

bool TfrmMain::IsRunning() const {
    return m_worker != nullptr && m_worker->IsRunning();
}

void TfrmMain::actEncryptFilesExecute() {
    StartRun(TBatchDirection::Encrypt);
}

void TfrmMain::actDecryptFilesExecute() {
    StartRun(TBatchDirection::Decrypt);
}

void TfrmMain::StartRun(TBatchDirection direction) {
    // A second start while a batch runs is ignored.
    if (IsRunning()) {
        return;
    }
    // With an empty list the user is asked for files, and a picked set clears m_srcPath.
    // Cancelling the picker leaves the list empty, so the check below stops the run.
    if (m_files->Count() == 0) {
        const QStringList files = m_prompts->PickFiles(this);
        if (!files.isEmpty()) {
            FillFileList(files);
            m_srcPath.clear();
        }
    }
    if (m_files->Count() == 0) {
        return;
    }
    LogRunStart(direction, static_cast<std::size_t>(m_files->Count()), scbbRule->currentText().toStdString(),
                m_module.OutputIndex);
    const bool encrypt = direction == TBatchDirection::Encrypt;
    // Panels 1, 6 and 8 take labels for the chosen direction; BatchFinished later writes its texts
    // into panels 5, 7 and 9.
    SetPanel(1, MsgText(encrypt ? SCnLangEncrypt : SCnLangDecrypt));
    SetPanel(6, MsgText(encrypt ? SCnLangEncrypted : SCnLangDecrypted));
    SetPanel(8, MsgText(encrypt ? SCnLangUnencrypted : SCnLangUndecrypted));
    RunBatch(direction);
}

// The picked folder name goes through the file-name encoding before SettleDestPath sees it. An
// empty optional means no destination was settled and the caller stops.
std::optional<std::string> TfrmMain::SettleDestination(std::vector<TFileRow>& rows) {
    const auto pickFolder = [this] {
        return QFile::encodeName(m_prompts->PickFolder(this, tr("Output folder"))).toStdString();
    };
    return SettleDestPath(m_module.OutputIndex, m_module.CustomPath, rows, pickFolder);
}

void TfrmMain::RunBatch(TBatchDirection direction) {
    // An empty password stops the run before any folder is asked for.
    if (sedtPassword->text().isEmpty()) {
        m_prompts->Information(this, MsgText(SCnLangInformation), MsgText(SCnLangInfoEnterPsw));
        return;
    }
    std::vector<TFileRow> rows = m_files->FileRows();
    const std::optional<std::string> dest = SettleDestination(rows);
    // m_destPath is what BatchFinished logs. It is cleared first so a run without a destination
    // leaves no older folder behind.
    m_destPath.clear();
    if (!dest) {
        LogRunNoDestination(direction);
        return;
    }
    m_destPath = QFile::decodeName(QByteArray::fromStdString(*dest));

    TBatchRequest request;
    // A settings error ends here, before the worker starts and while the inputs are still enabled.
    try {
        request.Settings = MakeBatchSettings(m_module, scbbRule->currentText().toStdString());
    } catch (const std::exception& error) {
        m_prompts->Error(this, QString::fromStdString(error.what()));
        return;
    }
    request.Direction = direction;
    request.Rows = std::move(rows);
    request.DestPath = *dest;
    request.Key = sedtPassword->text().toStdString();
    m_runDirection = direction;
    // Start refuses while a batch runs; the inputs then stay enabled and no progress dialog opens.
    if (!m_worker->Start(std::move(request))) {
        return;
    }
    SetInputEnabled(false);
    // Shows itself when the batch begins and goes when it ends.
    new TfrmProgress(*m_worker, this);
}

void TfrmMain::RowFinished(int index, const QString& statusText, const QString& /*output*/,
                           const QString& error) {
    m_files->SetResult(index, statusText, error);
}

void TfrmMain::BatchFinished(bool /*cancelled*/, const TFileStat& fileStat, const QString& failed) {
    SetInputEnabled(true);
    // The cancelled flag is not read, so a cancelled run shows its counts like a finished one.
    if (!failed.isEmpty()) {
        // A list batch stopped at a failing file: the counts of the run are not shown.
        m_prompts->Error(this, failed);
    } else {
        const std::vector<std::string> texts = fileStat.Texts();
        // At most three texts are shown, with i = 0, 1, 2 going to panels 5, 7 and 9; any further
        // texts are dropped.
        for (std::size_t i = 0; i < texts.size() && i < 3; ++i) {
            SetPanel(5 + 2 * static_cast<int>(i), QString::fromStdString(texts[i]));
        }
        LogRunDone(m_runDirection, QFile::encodeName(m_destPath).toStdString(), fileStat);
    }
    // RunFinished is emitted before the window closes, so its listeners still find the window.
    emit RunFinished();
    if (m_closeAfterRun) {
        close();
    }
}

void TfrmMain::SetInputEnabled(bool enabled) {
    for (QAction* action : {actEncryptFiles, actDecryptFiles, actNew, actAddFiles, actPaste, actSetting,
                            actReadDefaultSettings, actGetPassword}) {
        action->setEnabled(enabled);
    }
    // Remove follows the other inputs, but stays off whenever CheckSum is off.
    actRemove->setEnabled(enabled && actCheckSum->isEnabled());
    sedtPassword->setEnabled(enabled);
    scbbRule->setEnabled(enabled);
}

void TfrmMain::actPreviewExecute() {
    if (m_files->Count() == 0) {
        m_prompts->Information(this, MsgText(SCnLangInformation),
                               tr("The list is empty: there is nothing to preview."));
        return;
    }
    std::vector<TFileRow> rows = m_files->FileRows();
    const std::optional<std::string> dest = SettleDestination(rows);
    if (!dest) {
        return;
    }
    TBatchSettings settings;
    try {
        settings = MakeBatchSettings(m_module, scbbRule->currentText().toStdString());
    } catch (const std::exception& error) {
        m_prompts->Error(this, QString::fromStdString(error.what()));
        return;
    }
    // The planner holds its own copies of the settings, rows and folder, so the dialog can plan
    // either direction without reading the window or the module.
    auto planner = [settings, rows, destPath = *dest](TBatchDirection direction) {
        return PlanBatch(direction, settings, rows, destPath);
    };
    TfrmPreview preview(planner, QFile::decodeName(QByteArray::fromStdString(*dest)), this);
    // The preview opens on the encrypt plan; the dialog's own box switches the direction.
    preview.ShowDirection(TBatchDirection::Encrypt);
    m_prompts->ShowDialog(preview);
}

}  // namespace larkvault
