#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/batch/batch_rule.h"
#include "core/batch/file_row.h"
#include "ui/list/row_builder.h"
#include "ui/start/window_command_line.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QItemSelection;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;
class QTreeView;
class QUrl;

namespace larkvault {

class TDMCommon;
class TFileListModel;
class TNoticeBar;
class TPasswordFacts;
class TWindowPrompts;
class TBatchWorker;
class TRememberedPassword;
class TRunReportBar;
class TfrmProgress;
class TUpdateCheck;
class TUpdateLink;
enum class TTheme;
struct TBatchSettings;
struct TFileStat;

// The main window: the file list, the password and rule for the next run, the
// status bar with the list size and the counts of the last run, and every command.
// It reads and writes settings only through the data module.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // The panels of the status bar, left to right: a caption before each figure,
    // then the note of a stopped run.
    enum class TPanel {
        ListCaption,
        Direction,
        TotalCaption,
        Total,
        IgnoredCaption,
        Ignored,
        DoneCaption,
        Done,
        NotDoneCaption,
        NotDone,
        Note,
    };
    static constexpr int kPanelCount = static_cast<int>(TPanel::Note) + 1;

    // prompts answers the window's modal questions and pickers; null: real dialogs.
    explicit TfrmMain(TDMCommon& module, TWindowPrompts* prompts = nullptr, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Adds a folder's files with the folder as their base, as Add Files does with
    // the folder its picker gives.
    void AddFolder(const QString& folder);
    // Adds files (each on its own) and folders (each as a base folder), as a drop or
    // the command line does; paths are the system's bytes.
    void AddPaths(const std::vector<std::string>& paths);
    // Replaces the list with the given files and folders.
    void FillFileList(const std::vector<std::string>& paths);
    // Lists a start's paths and takes its command, if any, as the one Enter in the
    // password box runs (replacing one chosen before); during a run, both wait for
    // its end.
    void TakeStart(const TWindowStart& start);

    // Tells the user, in the notice above the list, that the settings cannot be
    // saved, with the error start-up met; the window runs on.
    void ReportSettingsError(const QString& error);

    // Starts the update check in the background when the settings ask for one; once
    // per window, after it shows.
    void StartUpdateCheck();

    const std::string& SrcPath() const { return m_srcPath; }
    TFileListModel& Files() { return *m_files; }
    QString PanelText(TPanel panel) const;
    bool IsRunning() const;
    TBatchWorker& Worker() { return *m_worker; }

signals:
    // A run has ended and its counts (or its error) are shown.
    void RunFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    QWidget* CreateTopPanel();
    void CreateFileList();
    // The line under the list: the current row's path, and why it failed when it did.
    QWidget* CreateDetailsLine();
    void UpdateDetails();
    void CreateStatusBar();
    QAction* NewAction(const char* name, const QString& caption, const QKeySequence& shortcut = {},
                       const QString& icon = {});
    void ApplyShownState();

    // Commands.
    void actNewExecute();
    void actAddFilesExecute();
    void actPasteExecute();
    void actRemoveExecute();
    void actSelectAllExecute();
    void btnCheckSumClick();
    void actGetPasswordExecute();
    // The strength and key fit of the typed password under the current settings.
    void UpdatePasswordFacts();
    void actSettingExecute();
    void scbbRuleExit();
    void actReadDefaultSettingsExecute();
    void actHelpExecute();
    void actRuleExecute();
    void actContactMeExecute();
    void actAboutExecute();
    void actExitExecute();
    void actPreviewExecute();
    void SwitchTheme(TTheme theme);
    // Gives every window the look of the stored SkinIdx and checks its command.
    void ApplyStoredTheme();
    void actCheckUpdateExecute(bool checked);
    void ShowUpdateLink(const QString& version, const QUrl& download);
    void SelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void SetRowButtons(bool enabled);

    // Rows: appended for files and folders; the paths that could not be added are
    // named in one message afterwards.
    int AppendPaths(const std::vector<std::string>& paths, QStringList& failures);
    void AppendFolder(const std::string& folder, QStringList& failures);
    void ReportFailures(const QStringList& failures);
    void SetPanel(TPanel panel, const QString& text);

    // A start's command: the focus goes to the password box, whose Enter runs it.
    void PreChooseCommand(TBatchDirection direction);
    void sedtPasswordReturnPressed();
    void TakePendingStarts();

    // Runs.
    void actEncryptFilesExecute();
    void actDecryptFilesExecute();
    void StartRun(TBatchDirection direction);
    // The log line and the status panels of a run that begins.
    void AnnounceRun(TBatchDirection direction, std::size_t rowCount);
    void RunBatch(TBatchDirection direction);
    // The output folder of a run or preview by the settings' policy (asking for it
    // under policy 0); nothing when none is settled.
    std::optional<std::string> SettleDestination(std::vector<TFileRow>& rows);
    // The settings and rule of a window run or preview, or nothing once the rule's
    // error was shown.
    std::optional<TBatchSettings> WindowBatchSettings();
    // The same for a run, which needs a password too: nothing once the user was
    // told what is missing.
    std::optional<TBatchSettings> RunSettings();
    // Whether the user lets the run replace the files its outputs would replace
    // (asked once, when there are any).
    bool ConfirmReplacing(TBatchDirection direction, const TBatchSettings& settings,
                          const std::vector<TFileRow>& rows, const std::string& destPath);
    // Starts a run of rows, each standing for the list row of the same place in
    // listRows, once the user lets it replace what it would replace.
    void StartRows(TBatchDirection direction, TBatchSettings settings, std::vector<TFileRow> rows,
                   std::vector<int> listRows, const std::string& destPath);
    void RowFinished(int index, const QString& statusText, const QString& output, const QString& error);
    void BatchFinished(bool cancelled, const TFileStat& fileStat, const QString& failed);
    void SetInputEnabled(bool enabled);

    // After a run (main_window_report.cpp): the bar of its failed rows, and the report.
    void ShowRunReport();
    // The list rows of the last run's failed rows, in list order; none once the
    // list lost rows since.
    std::vector<int> FailedListRows() const;
    void ShowFailedRows();
    void RetryFailedRows();
    void ForgetRunRows();
    void actSaveReportExecute();

    TDMCommon& m_module;
    std::unique_ptr<TWindowPrompts> m_ownPrompts;
    TWindowPrompts* m_prompts;
    TFileListModel* m_files = nullptr;
    TRowBuilder m_rowBuilder;
    TBatchWorker* m_worker = nullptr;
    TRememberedPassword* m_rememberedPassword = nullptr;
    TUpdateCheck* m_updateCheck = nullptr;

    std::string m_srcPath;
    std::string m_destPath;
    TBatchDirection m_runDirection = TBatchDirection::Encrypt;
    std::size_t m_runRowCount = 0;
    // The last run's rows, the list row each stands for (empty once the list lost
    // rows) and its rule's variant, which tells which statuses are failures.
    std::vector<TFileRow> m_runRows;
    std::vector<int> m_runListRows;
    TBatchVariant m_runVariant = TBatchVariant::All;
    QPointer<TfrmProgress> m_progress;
    // Where the focus was when a run disabled the input; it goes back there after.
    QPointer<QWidget> m_focusBeforeRun;
    bool m_shown = false;
    bool m_closeAfterRun = false;
    std::optional<TBatchDirection> m_preChosen;
    std::vector<TWindowStart> m_pendingStarts;
    // Set while rows are removed or cleared, whose selection changes leave the row
    // buttons as they are.
    bool m_changingRows = false;

    QAction* actNew = nullptr;
    QAction* actEncryptFiles = nullptr;
    QAction* actDecryptFiles = nullptr;
    QAction* actPreview = nullptr;
    QAction* actReadDefaultSettings = nullptr;
    QAction* actExit = nullptr;
    QAction* actSaveReport = nullptr;
    QAction* actPaste = nullptr;
    QAction* actSelectAll = nullptr;
    QAction* actWinTheme = nullptr;
    QAction* actLightTheme = nullptr;
    QAction* actDarkTheme = nullptr;
    QAction* actSetting = nullptr;
    QAction* actRule = nullptr;
    QAction* actHelp = nullptr;
    QAction* actCheckUpdate = nullptr;
    QAction* actContactMe = nullptr;
    QAction* actAbout = nullptr;
    QAction* actAddFiles = nullptr;
    QAction* actRemove = nullptr;
    QAction* actGetPassword = nullptr;
    QAction* actCheckSum = nullptr;
    QActionGroup* m_themes = nullptr;

    QToolBar* stlbrMain = nullptr;
    QLineEdit* sedtPassword = nullptr;
    TPasswordFacts* m_passwordFacts = nullptr;
    QToolButton* sbtnGet = nullptr;
    QCheckBox* schkbxRemember = nullptr;
    QCheckBox* schkbxShowPsw = nullptr;
    QComboBox* scbbRule = nullptr;
    TNoticeBar* spnlNotice = nullptr;
    TRunReportBar* spnlRunReport = nullptr;
    QTreeView* slstvwFiles = nullptr;
    QLabel* slblDetails = nullptr;
    TUpdateLink* slblUpdate = nullptr;
    std::array<QLabel*, kPanelCount> m_panels{};
};

}  // namespace larkvault
