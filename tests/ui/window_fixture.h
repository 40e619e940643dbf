#pragma once

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/config/ini_file.h"
#include "core/config/secret_store.h"
#include "core/data_module.h"
#include "log_capture.h"
#include "scratch_folder.h"
#include "ui/list/file_list_model.h"
#include "ui/main_window/main_window.h"
#include "ui/window_prompts.h"

namespace larkvault::test {

// Answers the window's questions from queues and records every box it would show.
class TFakePrompts final : public TWindowPrompts {
public:
    struct TShown {
        QString Kind;
        QString Caption;
        QString Text;
    };

    void Information(QWidget*, const QString& caption, const QString& text) override {
        Shown.push_back({QStringLiteral("information"), caption, text});
    }
    bool Question(QWidget*, const QString& caption, const QString& text) override {
        Shown.push_back({QStringLiteral("question"), caption, text});
        return Answer;
    }
    void Error(QWidget*, const QString& text) override {
        Shown.push_back({QStringLiteral("error"), QString(), text});
    }
    bool ConfirmReplace(QWidget*, const QString& text) override {
        Shown.push_back({QStringLiteral("replace"), QString(), text});
        return ReplaceAnswer;
    }
    QString PickFolder(QWidget*, const QString& title) override {
        Shown.push_back({QStringLiteral("folder"), title, QString()});
        return Folders.empty() ? QString() : Take(Folders);
    }
    QStringList PickFiles(QWidget*) override {
        Shown.push_back({QStringLiteral("files"), QString(), QString()});
        return Files.empty() ? QStringList() : Take(Files);
    }
    QString PickSaveFile(QWidget*, const QString& title, const QString&, const QString&) override {
        Shown.push_back({QStringLiteral("save"), title, QString()});
        return SaveFiles.empty() ? QString() : Take(SaveFiles);
    }
    bool OpenUrl(const QUrl& url) override {
        Shown.push_back({QStringLiteral("url"), QString(), url.toString()});
        return BrowserStarts;
    }
    void ShowDialog(QDialog& dialog) override {
        Shown.push_back({QStringLiteral("dialog"), dialog.windowTitle(), QString()});
        if (OnDialog) {
            OnDialog(dialog);
        }
    }

    QStringList Kinds() const {
        QStringList kinds;
        for (const TShown& shown : Shown) {
            kinds.append(shown.Kind);
        }
        return kinds;
    }

    bool Answer = false;
    bool ReplaceAnswer = false;
    // Whether OpenUrl finds a browser to start.
    bool BrowserStarts = true;
    std::deque<QString> Folders;
    std::deque<QStringList> Files;
    std::deque<QString> SaveFiles;
    std::function<void(QDialog&)> OnDialog;
    std::vector<TShown> Shown;

private:
    template <typename T>
    static T Take(std::deque<T>& queue) {
        T front = queue.front();
        queue.pop_front();
        return front;
    }
};

// The remembered passwords in memory, by entry; answers later on the event loop,
// in the order asked, as the operating system's store does, or fails with Failure
// when it is set. Between Hold() and Release() it answers nothing.
class TFakeSecretStore final : public TSecretStore {
public:
    void ReadPassword(const std::string& Key, TReadDone Done) override {
        Asked.push_back("read " + Key);
        Later([this, Key, Done] {
            std::optional<TSecretString> password;
            if (const std::optional<std::string> entry = Entry(Key); entry && Failure.empty()) {
                password.emplace(*entry);
            }
            Done(std::move(password), Failure);
        });
    }
    void WritePassword(const std::string& Key, const TSecretString& Password, TWriteDone Done) override {
        Asked.push_back("write " + Key);
        Later([this, Key, Password = std::string(Password.View()), Done] {
            if (Failure.empty()) {
                Entries[Key] = Password;
            }
            Done(Failure);
        });
    }
    void ErasePassword(const std::string& Key, TWriteDone Done) override {
        Asked.push_back("erase " + Key);
        Later([this, Key, Done] {
            if (Failure.empty()) {
                Entries.erase(Key);
            }
            Done(Failure);
        });
    }

    std::optional<std::string> Entry(const std::string& key) const {
        const auto found = Entries.find(key);
        return found == Entries.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    void Hold() { m_held = true; }
    void Release() {
        m_held = false;
        for (auto& call : m_waiting) {
            QTimer::singleShot(0, std::move(call));
        }
        m_waiting.clear();
    }

    std::map<std::string, std::string> Entries;
    std::string Failure;
    // Every call, as "read KEY", "write KEY" or "erase KEY": any of them may open a
    // wallet's prompt.
    std::vector<std::string> Asked;

private:
    // A test ends with answers still queued (an entry erased unasked); they go with
    // the store, as a real store's jobs go with it.
    void Later(std::function<void()> job) {
        std::function<void()> call = [alive = std::weak_ptr<bool>(m_alive), job = std::move(job)] {
            if (!alive.expired()) {
                job();
            }
        };
        if (m_held) {
            m_waiting.push_back(std::move(call));
        } else {
            QTimer::singleShot(0, std::move(call));
        }
    }

    bool m_held = false;
    std::vector<std::function<void()>> m_waiting;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// A data folder of its own with the settings and rule file, the data module
// started on it (the log goes there too), and the main window shown.
class TWindowFixture {
public:
    // settingsIni: lines written into the settings file before start-up.
    explicit TWindowFixture(const std::string& settingsIni = {}, const std::string& ruleIni = {},
                            TSecretStore* store = nullptr) {
        std::filesystem::create_directories(DataFolder());
        if (!settingsIni.empty()) {
            WriteFileBytes(DataFolder() / "Larkvault.ini", settingsIni);
        }
        if (!ruleIni.empty()) {
            WriteFileBytes(DataFolder() / "Rule.ini", ruleIni);
        }
        Module.DataModuleCreate(DataFolder().string());
        Module.SecretStore = store;
        Window = std::make_unique<TfrmMain>(Module, &Prompts);
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
    }
    ~TWindowFixture() {
        Window.reset();
        Log().SetLogDir({});
    }

    std::filesystem::path DataFolder() const { return Scratch.Path() / "data"; }
    // A folder for the test's own files.
    std::filesystem::path Files() const { return Scratch.Path() / "files"; }
    std::vector<std::string> LogMessages() const { return ReadLogMessages(DataFolder() / "logs"); }
    bool Logged(const std::string& message) const {
        const auto messages = LogMessages();
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }
    std::string Setting(const std::string& section, const std::string& key) const {
        return TIniFile((DataFolder() / "Larkvault.ini").string()).ReadString(section, key, "");
    }

    template <typename T>
    T* Find(const char* name) const {
        return Window->findChild<T*>(QString::fromLatin1(name));
    }
    QAction* Action(const char* name) const { return Find<QAction>(name); }

    // Drags data over the file list and drops it there, as a file manager does;
    // whether the list took the drag and then the drop.
    bool DropOnList(const QMimeData& data) const {
        QWidget* viewport = Window->findChild<QTreeView*>(QStringLiteral("slstvwFiles"))->viewport();
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        return drop.isAccepted();
    }

    // Writes a file (its folders made) below Files().
    std::filesystem::path MakeFile(const std::string& relative, const std::string& content) const {
        const std::filesystem::path path = Files() / relative;
        std::filesystem::create_directories(path.parent_path());
        WriteFileBytes(path, content);
        return path;
    }

    TScratchFolder Scratch;
    TDMCommon Module;
    TFakePrompts Prompts;
    std::unique_ptr<TfrmMain> Window;
};

inline QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// What rich text reads as on the screen.
inline QString RenderedHtml(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// The text a label puts on the screen: its text, unless it takes the text for HTML.
inline QString ShownText(const QLabel& label) {
    const bool rich = label.textFormat() == Qt::RichText ||
                      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    return rich ? RenderedHtml(label.text()) : label.text();
}

// The text a tooltip puts on the screen: Qt takes one that looks like HTML for HTML.
inline QString ShownToolTip(const QString& toolTip) {
    return Qt::mightBeRichText(toolTip) ? RenderedHtml(toolTip) : toolTip;
}

// The list's rows' statuses, in list order.
inline QStringList Statuses(TfrmMain& window) {
    QStringList statuses;
    for (int i = 0; i < window.Files().Count(); ++i) {
        statuses.append(window.Files().Row(i).Status);
    }
    return statuses;
}

// The status bar's counts of files, encrypted or decrypted, and ignored.
inline QStringList CountPanels(TfrmMain& window) {
    return {window.PanelText(TfrmMain::TPanel::Ignored), window.PanelText(TfrmMain::TPanel::Done),
            window.PanelText(TfrmMain::TPanel::NotDone)};
}

// Starts a run by `start` and waits until it has ended; false when it did not end.
inline bool WaitForRun(TWindowFixture& f, const std::function<void()>& start) {
    QSignalSpy finished(f.Window.get(), &TfrmMain::RunFinished);
    start();
    return finished.wait(30000);
}

// The selected rows of the file list, in list order.
inline QList<int> SelectedRows(const TWindowFixture& f) {
    QList<int> rows;
    for (const QModelIndex& index : f.Find<QTreeView>("slstvwFiles")->selectionModel()->selectedRows()) {
        rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

}  // namespace larkvault::test
