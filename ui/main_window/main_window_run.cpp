#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeView>
#include <algorithm>
#include <array>
#include <numeric>

#include "core/batch/batch_settings.h"
#include "core/batch/run_batch.h"
#include "core/data_module.h"
#include "core/run/run_steps.h"
#include "core/text/messages.h"
#include "log/log.h"
#include "ui/language/message_text.h"
#include "ui/list/display_path.h"
#include "ui/list/file_list_model.h"
#include "ui/main_window/main_window.h"
#include "ui/run/batch_worker.h"
#include "ui/run/preview_dialog.h"
#include "ui/run/progress_dialog.h"
#include "ui/run/run_report_bar.h"
#include "ui/secrets/secret_text.h"
#include "ui/window_prompts.h"

namespace larkvault {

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
    if (IsRunning()) {
        return;
    }
    if (m_files->Count() == 0) {
        const QStringList files = m_prompts->PickFiles(this);
        if (!files.isEmpty()) {
            FillFileList(PathBytes(files));
            m_srcPath.clear();
        }
    }
    if (m_files->Count() == 0) {
        return;
    }
    AnnounceRun(direction, static_cast<std::size_t>(m_files->Count()));
    RunBatch(direction);
}

void TfrmMain::AnnounceRun(TBatchDirection direction, std::size_t rowCount) {
    LogRunStart(direction, rowCount, scbbRule->currentText().toStdString(), m_module.OutputIndex);
    const bool encrypt = direction == TBatchDirection::Encrypt;
    SetPanel(TPanel::Direction, MsgText(encrypt ? SCnLangEncrypt : SCnLangDecrypt));
    SetPanel(TPanel::DoneCaption, MsgText(encrypt ? SCnLangEncrypted : SCnLangDecrypted));
    SetPanel(TPanel::NotDoneCaption, MsgText(encrypt ? SCnLangUnencrypted : SCnLangUndecrypted));
    SetPanel(TPanel::Note, QString());
}

std::optional<TBatchSettings> TfrmMain::WindowBatchSettings() {
    TBatchOptions options;
    // A name found by content never replaces a file here: a person at the window
    // is not asked about names nobody could foresee. The command line replaces,
    // as scripts expect.
    options.KeepExistingOnRestore = true;
    // Of two rules of one name, the one chosen in the box runs.
    if (scbbRule->currentIndex() >= 0) {
        options.RulePlace = static_cast<std::size_t>(scbbRule->currentIndex());
    }
    try {
        return MakeBatchSettings(m_module, scbbRule->currentText().toStdString(), options);
    } catch (const std::exception& error) {
        m_prompts->Error(this, QString::fromStdString(error.what()));
        return std::nullopt;
    }
}

std::optional<TBatchSettings> TfrmMain::RunSettings() {
    if (sedtPassword->text().isEmpty()) {
        m_prompts->Information(this, MsgText(SCnLangInformation), MsgText(SCnLangInfoEnterPsw));
        return std::nullopt;
    }
    return WindowBatchSettings();
}

std::optional<std::string> TfrmMain::SettleDestination(std::vector<TFileRow>& rows) {
    const auto pickFolder = [this] {
        return PathBytes(m_prompts->PickFolder(this, MsgText(SCnLangOutputFolder)));
    };
    return SettleDestPath(m_module.OutputIndex, m_module.CustomPath, rows, pickFolder);
}

void TfrmMain::RunBatch(TBatchDirection direction) {
    // A rule that cannot run is told before the user is asked for a folder in vain.
    std::optional<TBatchSettings> settings = RunSettings();
    if (!settings) {
        return;
    }
    std::vector<TFileRow> rows = m_files->FileRows();
    const std::optional<std::string> dest = SettleDestination(rows);
    m_destPath.clear();
    if (!dest) {
        LogRunNoDestination(direction);
        return;
    }
    m_destPath = *dest;
    std::vector<int> listRows(rows.size());
    std::iota(listRows.begin(), listRows.end(), 0);
    StartRows(direction, std::move(*settings), std::move(rows), std::move(listRows), *dest);
}

void TfrmMain::StartRows(TBatchDirection direction, TBatchSettings settings, std::vector<TFileRow> rows,
                         std::vector<int> listRows, const std::string& destPath) {
    if (!ConfirmReplacing(direction, settings, rows, destPath)) {
        return;
    }
    const TBatchVariant variant = RuleFromValues(settings.Rule).Variant;
    TBatchRequest request;
    request.Settings = std::move(settings);
    request.Direction = direction;
    request.Rows = rows;
    request.DestPath = destPath;
    // The box's own buffer is Qt's, which frees it unwiped; the batch wipes this copy.
    request.Key = ToSecretString(sedtPassword->text());
    m_runDirection = direction;
    m_runRowCount = request.Rows.size();
    if (!m_worker->Start(std::move(request))) {
        return;
    }
    m_runRows = std::move(rows);
    m_runListRows = std::move(listRows);
    m_runVariant = variant;
    spnlRunReport->hide();
    SetInputEnabled(false);
    // Shows itself when the batch begins; BatchFinished closes it.
    m_progress = new TfrmProgress(*m_worker, this);
}

bool TfrmMain::ConfirmReplacing(TBatchDirection direction, const TBatchSettings& settings,
                                const std::vector<TFileRow>& rows, const std::string& destPath) {
    std::vector<TPlannedRow> plan;
    try {
        plan = PlanBatch(direction, settings, rows, destPath);
    } catch (const std::exception& error) {
        m_prompts->Error(this, QString::fromStdString(error.what()));
        return false;
    }
    const auto existing =
        std::count_if(plan.begin(), plan.end(), [](const TPlannedRow& row) { return row.OutputExists; });
    if (existing == 0) {
        return true;
    }
    const bool replace = m_prompts->ConfirmReplace(
        this, QString::fromStdString(FormatMsg(SCnLangWnReplace, {existing, destPath})));
    if (!replace) {
        Log().InfoFmt("%s: %d output(s) exist, not replaced, operation cancelled",
                      {direction == TBatchDirection::Encrypt ? "Encrypt" : "Decrypt", existing});
    }
    return replace;
}

void TfrmMain::RowFinished(int index, const QString& statusText, const QString& /*output*/,
                           const QString& error) {
    // The row a list batch stopped at has no status of its own: it shows as failed.
    const bool stoppedHere = statusText.isEmpty() && !error.isEmpty();
    const bool encrypt = m_runDirection == TBatchDirection::Encrypt;
    const auto runRow = static_cast<std::size_t>(index);
    const int listRow = runRow < m_runListRows.size() ? m_runListRows[runRow] : index;
    m_files->SetResult(
        listRow,
        stoppedHere ? MsgText(encrypt ? SCnLangStatusUnencrypt : SCnLangStatusUndecrypt) : statusText, error);
}

void TfrmMain::BatchFinished(bool cancelled, const TFileStat& fileStat, const QString& failed) {
    // The progress goes first: no box of the run stands over a dialog still counting.
    if (m_progress) {
        m_progress->BatchFinished();
    }
    SetInputEnabled(true);
    if (!failed.isEmpty()) {
        // A list batch stopped at a failing file: the counts of the run are not shown.
        m_prompts->Error(this, failed);
    } else {
        const std::vector<std::string> texts = fileStat.Texts();
        const std::array<TPanel, 3> figures{TPanel::Ignored, TPanel::Done, TPanel::NotDone};
        for (std::size_t i = 0; i < texts.size() && i < figures.size(); ++i) {
            SetPanel(figures[i], QString::fromStdString(texts[i]));
        }
        if (cancelled) {
            const auto done = static_cast<std::size_t>(fileStat.Ignored + fileStat.Done + fileStat.NotDone);
            const std::size_t notDone = m_runRowCount > done ? m_runRowCount - done : 0;
            SetPanel(TPanel::Note, QString::fromStdString(FormatMsg(SCnLangFmtNotDone, {notDone})));
            LogRunCancelled(m_runDirection, m_destPath, done, notDone);
        } else {
            LogRunDone(m_runDirection, m_destPath, fileStat);
        }
    }
    ShowRunReport();
    emit RunFinished();
    if (m_closeAfterRun) {
        close();
        return;
    }
    TakePendingStarts();
}

void TfrmMain::SetInputEnabled(bool enabled) {
    // The window's own focus, also while the progress dialog is the active window.
    QWidget* const focused = focusWidget();
    if (!enabled) {
        m_focusBeforeRun = focused;
        // A disabled box of the password row hands the focus to the next in the tab
        // order, Remember or Show Password, where a Space would toggle them: the
        // list takes it instead.
        if (focused != nullptr && sedtPassword->parentWidget()->isAncestorOf(focused)) {
            slstvwFiles->setFocus(Qt::OtherFocusReason);
        }
    }
    for (QAction* action : {actEncryptFiles, actDecryptFiles, actPreview, actNew, actAddFiles, actPaste,
                            actSetting, actReadDefaultSettings, actGetPassword}) {
        action->setEnabled(enabled);
    }
    actRemove->setEnabled(enabled && actCheckSum->isEnabled());
    actSaveReport->setEnabled(enabled && !m_worker->Results().empty());
    sedtPassword->setEnabled(enabled);
    scbbRule->setEnabled(enabled);
    if (enabled && m_focusBeforeRun != nullptr) {
        // Back where it was, unless the user put it elsewhere meanwhile.
        if (focused == nullptr || focused == slstvwFiles || !focused->isEnabled()) {
            m_focusBeforeRun->setFocus(Qt::OtherFocusReason);
        }
        m_focusBeforeRun.clear();
    }
}

void TfrmMain::actPreviewExecute() {
    if (m_files->Count() == 0) {
        m_prompts->Information(this, MsgText(SCnLangInformation), MsgText(SCnLangInfoNothingToPreview));
        return;
    }
    const std::optional<TBatchSettings> settings = WindowBatchSettings();
    if (!settings) {
        return;
    }
    std::vector<TFileRow> rows = m_files->FileRows();
    const std::optional<std::string> dest = SettleDestination(rows);
    if (!dest) {
        return;
    }
    // Runs on the preview's worker thread, on its own copies.
    auto planner = [settings = *settings, rows, destPath = *dest](TBatchDirection direction) {
        return PlanBatch(direction, settings, rows, destPath);
    };
    TfrmPreview preview(planner, DisplayPath(*dest), this);
    preview.ShowDirection(TBatchDirection::Encrypt);
    m_prompts->ShowDialog(preview);
}

}  // namespace larkvault
