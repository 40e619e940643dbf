/*
 * Builds the main window's file list from a picked folder, from handed-over paths and from the
 * clipboard, and keeps the row buttons in step with the selection. AppendPaths and AppendFolder
 * turn paths into rows through m_rowBuilder. They gather every path that fails into one list,
 * which ReportFailures logs and shows in one error box. AddFolder, AddPaths and FillFileList wrap
 * them, update the total panel and report; FillFileList empties the list first. Clear and Remove
 * run with m_changingRows set, so SelectionChanged ignores the selection changes they cause.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QTreeView>
#include <filesystem>
#include <system_error>

#include "core/data_module.h"
#include "core/files/folder_walk.h"
#include "core/files/path_text.h"
#include "core/text/messages.h"
#include "log/log.h"
#include "ui/language/message_text.h"
#include "ui/list/clipboard_files.h"
#include "ui/list/display_path.h"
#include "ui/list/file_list_model.h"
#include "ui/main_window/main_window.h"
#include "ui/window_prompts.h"

namespace larkvault {

namespace {

// How many of the paths that could not be added one message names.
constexpr int kFailuresShown = 20;

// The error_code overload gives false instead of throwing, for a missing path too, so such a path
// goes on to the row builder as a file.
bool IsFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}  // namespace

// Turns each file the walk found into a row with the folder as its base. It adds one failure text
// per refused file and per unreadable entry, and the rows go into the list in a single Append at
// the end.
void TfrmMain::AppendFolder(const std::string& folder, QStringList& failures) {
    TFolderWalk walk = WalkFolder(folder);
    // One base for every row of the folder, shared rather than copied.
    const QByteArray basePath = QByteArray::fromStdString(folder);
    QVector<TListRow> rows;
    rows.reserve(static_cast<qsizetype>(walk.Files.size()));
    QString error;
    for (std::string& file : walk.Files) {
        // Each file string is moved into the builder, so walk.Files holds moved-from strings after
        // this loop; error is read only when Build gives nothing.
        if (std::optional<TListRow> row = m_rowBuilder.Build(std::move(file), basePath, error)) {
            rows.push_back(std::move(*row));
        } else {
            failures.append(error);
        }
    }
    // Unreadable entries are reported as "path: reason", with the path in display form.
    for (const TWalkSkip& skip : walk.Unreadable) {
        failures.append(
            QStringLiteral("%1: %2").arg(DisplayPath(skip.Path), QString::fromStdString(skip.Reason)));
    }
    // FIFOs, devices and links to folders are no files to process: left out quietly.
    for (const TWalkSkip& skip : walk.SpecialFiles) {
        Log().InfoFmt("AddFiles: left out %s (%s)", {skip.Path, skip.Reason});
    }
    m_files->Append(std::move(rows));
}

// Adds rows in the order the paths were given and returns how much the list grew, measured by
// Count before and after, so folder rows appended midway are included. With a.txt, a folder of 3
// files and b.txt all building, the list gets a.txt, the three files, then b.txt, and 5 is
// returned.
int TfrmMain::AppendPaths(const std::vector<std::string>& paths, QStringList& failures) {
    const int before = m_files->Count();
    QVector<TListRow> rows;
    QString error;
    for (const std::string& given : paths) {
        // An empty path stays empty, to be refused as no file, not taken as the current folder.
        std::string path = given.empty() ? given : NormalPathText(given);
        if (IsFolder(path)) {
            // Keep the list order: the files before the folder go in first.
            m_files->Append(std::exchange(rows, {}));
            AppendFolder(path, failures);
        } else if (std::optional<TListRow> row = m_rowBuilder.Build(std::move(path), QByteArray(), error)) {
            rows.push_back(std::move(*row));
        } else {
            failures.append(error);
        }
    }
    m_files->Append(std::move(rows));
    return m_files->Count() - before;
}

// Every failure goes to the log, but the box names at most kFailuresShown of them after a count
// line. With 25 failures it lists the first 20 and adds one line for the 5 left out.
void TfrmMain::ReportFailures(const QStringList& failures) {
    if (failures.isEmpty()) {
        return;
    }
    for (const QString& failure : failures) {
        Log().WarnFmt("AddFiles: skipped %s", {failure.toStdString()});
    }
    QString text = FormatMsgText(SCnLangFmtNotAdded, {failures.size()});
    for (int i = 0; i < failures.size() && i < kFailuresShown; ++i) {
        text += QLatin1Char('\n') + failures[i];
    }
    if (failures.size() > kFailuresShown) {
        text += QLatin1Char('\n') + FormatMsgText(SCnLangFmtMoreNotAdded, {failures.size() - kFailuresShown});
    }
    m_prompts->Error(this, text);
}

// The folder is normalised and kept as m_srcPath before it is walked as a whole.
void TfrmMain::AddFolder(const QString& folder) {
    m_srcPath = NormalPathText(PathBytes(folder));
    Log().InfoFmt("AddFiles: source path %s", {m_srcPath});
    QStringList failures;
    const int before = m_files->Count();
    AppendFolder(m_srcPath, failures);
    SetPanel(TPanel::Total, QString::number(m_files->Count()));
    Log().InfoFmt("AddFiles: added %d file(s), list total %d", {m_files->Count() - before, m_files->Count()});
    ReportFailures(failures);
}

void TfrmMain::AddPaths(const std::vector<std::string>& paths) {
    QStringList failures;
    const int added = AppendPaths(paths, failures);
    SetPanel(TPanel::Total, QString::number(m_files->Count()));
    Log().InfoFmt("AddFiles: added %d file(s), list total %d", {added, m_files->Count()});
    ReportFailures(failures);
}

// Replaces the whole list with the given paths; unlike AddPaths it does not log how many were
// added.
void TfrmMain::FillFileList(const std::vector<std::string>& paths) {
    m_changingRows = true;
    m_files->Clear();
    m_changingRows = false;
    QStringList failures;
    AppendPaths(paths, failures);
    SetPanel(TPanel::Total, QString::number(m_files->Count()));
    ReportFailures(failures);
}

void TfrmMain::actAddFilesExecute() {
    const QString folder = m_prompts->PickFolder(this, MsgText(SCnLangAddFiles));
    if (!folder.isEmpty()) {
        AddFolder(folder);
    }
}

// A clipboard without a file list leaves the current list untouched; after a paste no source
// folder is kept in m_srcPath.
void TfrmMain::actPasteExecute() {
    const std::vector<std::string> files = MimeFileList(QApplication::clipboard()->mimeData());
    Log().InfoFmt("Paste: %d file(s) from clipboard", {files.size()});
    if (files.empty()) {
        Log().Warn("Paste: clipboard contains no file list");
        return;
    }
    FillFileList(files);
    m_srcPath.clear();
}

void TfrmMain::actNewExecute() {
    Log().InfoFmt("New: clear file list, was %d item(s)", {m_files->Count()});
    m_changingRows = true;
    m_files->Clear();
    m_changingRows = false;
}

// Row numbers are collected before removal, since model indexes stop being valid once rows change.
void TfrmMain::actRemoveExecute() {
    const QModelIndexList selected = slstvwFiles->selectionModel()->selectedRows();
    Log().InfoFmt("Remove: delete %d selected item(s)", {selected.size()});
    QVector<int> rows;
    rows.reserve(selected.size());
    for (const QModelIndex& index : selected) {
        rows.push_back(index.row());
    }
    m_changingRows = true;
    m_files->Remove(std::move(rows));
    m_changingRows = false;
}

void TfrmMain::actSelectAllExecute() {
    slstvwFiles->selectAll();
}

void TfrmMain::SelectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    // Selection signals raised by Clear and Remove are ignored, so those leave the buttons as they
    // were.
    if (m_changingRows) {
        return;
    }
    // The buttons follow the last change: a row selected enables them, a row
    // unselected disables them, even when other rows stay selected.
    if (!selected.isEmpty()) {
        SetRowButtons(true);
    } else if (!deselected.isEmpty()) {
        SetRowButtons(false);
    }
}

// Remove stays disabled while a run is going, even with rows selected; CheckSum follows the
// selection alone.
void TfrmMain::SetRowButtons(bool enabled) {
    actCheckSum->setEnabled(enabled);
    actRemove->setEnabled(enabled && !IsRunning());
}

// Stores the box's index, not the rule name; an empty box's index of -1 is passed on as it is.
void TfrmMain::scbbRuleExit() {
    const int index = scbbRule->currentIndex();
    m_module.SetRuleIdx(index);
    Log().InfoFmt("Rule: switched to %s (index %d)", {scbbRule->currentText().toStdString(), index});
}

}  // namespace larkvault
