// The main window without runs: its layout and names, start-up and close, the
// list commands, the selection rule, the password row, the rule box, the
// shortcuts from the password box, drops and the settings commands; names that look
// like HTML shown as they are written wherever the window shows a name.

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include "ui/list/file_list_model.h"
#include "ui/run/preview_dialog.h"
#include "ui/run/progress_dialog.h"
#include "ui/update/update_link.h"
#include "window_fixture.h"

using namespace larkvault;
using namespace larkvault::test;

namespace {

// Tests for the main window's behaviour outside of encrypt and decrypt runs: window layout and
// object names, start-up and close logging, the list commands, how the row buttons follow
// selection, the password row, saving the rule box, keyboard shortcuts, drops, and the settings
// commands. Each test slot builds its own TWindowFixture from settings text and, where needed,
// rule text. It then drives the window through actions, widgets and events, and checks the results
// through the list model, status panels, stored settings, the log, and the prompts the fixture
// records. Slots ending in _data supply table rows to the slot of the same name. ShownAndWritten
// lets one HTML-name test reach six display places. kRules holds two rules, so RuleIndex=1 selects
// "Text only".
constexpr char kRules[] =
    "[Everything "
    "whole]\nEncryptMethod=0\nIgnoreFileSW=0\nEncryptFileSW=0\nIgnoreFileType=\nEncryptFileType=\n"
    "[Text only]\nEncryptMethod=0\nIgnoreFileSW=0\nEncryptFileSW=1\nIgnoreFileType=\nEncryptFileType=txt\n";

// The places of the window and its dialogs that show a name of the user's.
enum class TNamePlace {
    // Each value selects one branch of ShownAndWritten, and the _data slot crosses it with every
    // test name.
    PreviewOutputFolder,
    PreviewPlanError,
    ProgressFileLine,
    ListToolTips,
    ListDetails,
    UpdateLinkToolTip
};

// What each place shows of a name, beside what it should show: the name as written.
QList<std::pair<QString, QString>> ShownAndWritten(TWindowFixture& f, TNamePlace place, const QString& name) {
    // Returns (shown, expected) pairs, and one place can yield several pairs. An empty list means
    // the place could not be reached, and the caller fails on that.
    switch (place) {
        case TNamePlace::PreviewOutputFolder: {
            // The planner returns no rows, because only the output-folder label is read. The path
            // is given as "/out/" plus the raw name.
            TfrmPreview preview([](TBatchDirection) { return std::vector<TPlannedRow>{}; },
                                QStringLiteral("/out/") + name, f.Window.get());
            const QString shown = ShownText(*preview.findChild<QLabel*>(QStringLiteral("slblOutputFolder")));
            // Whatever the label shows before the path is cut off at the first '/'. So a label
            // reading "Folder: /out/x" compares as "/out/x". This works only while the label's
            // leading text contains no '/'.
            return {{shown.mid(shown.indexOf(QLatin1Char('/'))), QStringLiteral("/out/") + name}};
        }
        case TNamePlace::PreviewPlanError: {
            // The error text carries the name, and the summary label must show it unchanged.
            const QString error = QStringLiteral("Cannot read /in/") + name;
            TfrmPreview preview(
                [error](TBatchDirection) -> std::vector<TPlannedRow> {
                    throw std::runtime_error(error.toStdString());
                },
                QStringLiteral("/out"), f.Window.get());
            // The spy is attached before ShowDirection so that a PlanShown signal emitted during
            // the call is still caught.
            QSignalSpy shown(&preview, &TfrmPreview::PlanShown);
            preview.ShowDirection(TBatchDirection::Encrypt);
            // If no plan is shown within 20 seconds, the empty result makes the test fail instead
            // of hang.
            if (!shown.wait(20000)) {
                return {};
            }
            return {{ShownText(*preview.findChild<QLabel*>(QStringLiteral("slblSummary"))), error}};
        }
        case TNamePlace::ProgressFileLine: {
            TfrmProgress progress(f.Window->Worker(), f.Window.get());
            // The dialog lives on the stack. Deleting it on close would destroy it a second time,
            // so the attribute is turned off.
            progress.setAttribute(Qt::WA_DeleteOnClose, false);
            progress.SetFileMsg(name);
            const auto* line = progress.findChild<QLabel*>(QStringLiteral("slblFile"));
            // Both the file line's text and its tooltip must show the name exactly as written.
            return {{ShownText(*line), name}, {ShownToolTip(line->toolTip()), name}};
        }
        case TNamePlace::ListToolTips:
        case TNamePlace::ListDetails: {
            const std::filesystem::path path = f.MakeFile(name.toStdString(), "x");
            // The real file is added through AddPaths, so every list column shows the name as it
            // comes from the file system.
            f.Window->AddPaths({path.string()});
            const TFileListModel& files = f.Window->Files();
            if (place == TNamePlace::ListDetails) {
                // Making row 0 current is what fills the details line under the list, which must
                // show the full path.
                f.Find<QTreeView>("slstvwFiles")->setCurrentIndex(files.index(0, 0));
                return {{ShownText(*f.Find<QLabel>("slblDetails")), Q(path)}};
            }
            // A failure reason holding the path gives the status column a tooltip that also
            // contains the name.
            f.Window->Files().SetResult(0, QStringLiteral("Failed"),
                                        QStringLiteral("Cannot open ") + Q(path));
            const auto toolTip = [&](int column) {
                // ShownToolTip turns a tooltip string into the text it would display. This is
                // where rich-text interpretation would change the name.
                return ShownToolTip(files.data(files.index(0, column), Qt::ToolTipRole).toString());
            };
            // The name and path columns must both show the full path in their tooltips, and the
            // status column must show the reason text.
            return {{toolTip(TFileListModel::ColName), Q(path)},
                    {toolTip(TFileListModel::ColPath), Q(path)},
                    {toolTip(TFileListModel::ColStatus), QStringLiteral("Cannot open ") + Q(path)}};
        }
        case TNamePlace::UpdateLinkToolTip: {
            TUpdateLink link;
            // The name goes raw into the query, and QUrl may encode parts of it. The expected
            // value is therefore the URL's display form, not the raw name.
            const QUrl download(QStringLiteral("https://dl.example/get?name=") + name);
            link.SetUpdate(QStringLiteral("Version 9 is available"), download);
            return {{ShownToolTip(link.toolTip()), download.toDisplayString()}};
        }
    }
    // This is reached only for a value outside the enum. It returns empty, so the test fails.
    return {};
}

// Reads the display text of one column for every row, in model order. This lets tests compare a
// whole column against a list at once.
QStringList Column(TfrmMain& window, int column) {
    QStringList values;
    for (int i = 0; i < window.Files().Count(); ++i) {
        values.append(window.Files().data(window.Files().index(i, column)).toString());
    }
    return values;
}

// The caption as shown, without its mnemonic mark.
QString Caption(const QAction* action) {
    // Removes every '&', so a doubled '&&' in a caption also disappears entirely.
    return QString(action->text()).remove(QLatin1Char('&'));
}

// Separators are shown as "-" so that comparing menu layouts also checks where the separators
// fall.
QStringList MenuEntries(QMenu* menu) {
    QStringList entries;
    for (QAction* action : menu->actions()) {
        entries.append(action->isSeparator() ? QStringLiteral("-") : Caption(action));
    }
    return entries;
}

void SetClipboardFiles(const QStringList& paths) {
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    auto* data = new QMimeData;
    QList<QUrl> urls;
    // Duplicate paths are kept in order. This lets the paste tests check that the list is not
    // de-duplicated.
    for (const QString& path : paths) {
        urls.append(QUrl::fromLocalFile(path));
    }
    data->setUrls(urls);
    QApplication::clipboard()->setMimeData(data);
}

}  // namespace

// Each private slot is one Qt Test case, run in declaration order. Every case creates a new
// fixture, so no window state carries over from one test to the next.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void startUpAndCloseWriteTheirLogLines() {
        // RuleIndex=1 picks the second rule in kRules ("Text only"). SkinIndex=2 is expected to
        // check the Dark theme.
        TWindowFixture f("[Configure]\nRuleIndex=1\nSkinIndex=2\n", kRules);
        f.Window->close();
        const auto messages = f.LogMessages();
        const std::vector<std::string> expected{
            "Main form created, languageIndex=0", "Main form shown",
            "Main form ready, ruleCount=2 currentRule=Text only skinIndex=2", "Main form closing, flush log"};
        // Each expected line is searched for starting at the previous match. This enforces the
        // order while allowing other log lines in between.
        auto from = messages.begin();
        for (const std::string& line : expected) {
            from = std::find(from, messages.end(), line);
            QVERIFY2(from != messages.end(), line.c_str());
        }
        QVERIFY(f.Action("actDarkTheme")->isChecked());
        QVERIFY(!f.Action("actWinTheme")->isChecked());
    }

    void ruleIndexBeyondTheListLeavesTheRuleBoxEmpty() {
        // With only two rules, index 7 matches nothing. The box then shows no selection, and the
        // ready line logs an empty rule name and the default skin index 0.
        TWindowFixture f("[Configure]\nRuleIndex=7\n", kRules);
        QCOMPARE(f.Find<QComboBox>("scbbRule")->count(), 2);
        QCOMPARE(f.Find<QComboBox>("scbbRule")->currentIndex(), -1);
        QVERIFY(f.Logged("Main form ready, ruleCount=2 currentRule= skinIndex=0"));
    }

    void commandsCarryTheirCaptionsAndShortcuts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        // Each row pairs an action's object name with its caption (without '&') and its single
        // shortcut. An empty sequence means the action has no shortcut at all.
        const struct {
            const char* name;
            const char* caption;
            QKeySequence shortcut;
        } commands[] = {
            {"actNew", "New", QKeySequence(Qt::CTRL | Qt::Key_N)},
            {"actEncryptFiles", "Encrypt", QKeySequence(Qt::Key_F7)},
            {"actDecryptFiles", "Decrypt", QKeySequence(Qt::Key_F8)},
            {"actReadDefaultSettings", "Read Default Settings", {}},
            {"actExit", "Exit", {}},
            {"actPaste", "Paste", QKeySequence(Qt::CTRL | Qt::Key_V)},
            {"actSelectAll", "Select All", QKeySequence(Qt::CTRL | Qt::Key_A)},
            {"actWinTheme", "Original", {}},
            {"actLightTheme", "Light", {}},
            {"actDarkTheme", "Dark", {}},
            {"actSetting", "Setting", {}},
            {"actRule", "Rule", {}},
            {"actHelp", "Help", QKeySequence(Qt::Key_F1)},
            {"actCheckUpdate", "Check Update On Startup", {}},
            {"actContactMe", "Contact Me", {}},
            {"actAbout", "About", {}},
            {"actAddFiles", "Add Files", QKeySequence(Qt::CTRL | Qt::Key_O)},
            {"actRemove", "Remove", QKeySequence(Qt::Key_Delete)},
            {"actGetPassword", "Get Password", QKeySequence(Qt::CTRL | Qt::Key_G)},
            {"actCheckSum", "Check Sum", QKeySequence(Qt::CTRL | Qt::Key_M)},
            {"actPreview", "Preview", {}},
        };
        for (const auto& c : commands) {
            // The row is named after the action, so a failure identifies which command is wrong.
            QTest::newRow(c.name) << QString::fromLatin1(c.name) << QString::fromLatin1(c.caption)
                                  << c.shortcut;
        }
    }
    void commandsCarryTheirCaptionsAndShortcuts() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        TWindowFixture f;
        // Actions are looked up by object name anywhere under the window. A missing one fails the
        // row before its caption is compared.
        auto* action = f.Window->findChild<QAction*>(name);
        QVERIFY(action != nullptr);
        QCOMPARE(Caption(action), caption);
        QCOMPARE(action->shortcut(), shortcut);
    }

    // Every shortcut of the window once, and none that the password box needs for
    // editing: the box keeps its keys, except Paste and Select All, which act on
    // the list from everywhere.
    void shortcutsClashWithNothing() {
        TWindowFixture f;
        // These standard keys are expanded into this platform's actual bindings further down and
        // added to the fixed list.
        const QList<QKeySequence::StandardKey> editingKeys{
            QKeySequence::Undo,
            QKeySequence::Redo,
            QKeySequence::Cut,
            QKeySequence::Copy,
            QKeySequence::Delete,
            QKeySequence::Backspace,
            QKeySequence::DeleteStartOfWord,
            QKeySequence::DeleteEndOfWord,
            QKeySequence::DeleteEndOfLine,
            QKeySequence::DeleteCompleteLine,
            QKeySequence::MoveToStartOfLine,
            QKeySequence::MoveToEndOfLine,
            QKeySequence::MoveToStartOfBlock,
            QKeySequence::MoveToEndOfBlock,
            QKeySequence::MoveToStartOfDocument,
            QKeySequence::MoveToEndOfDocument,
            QKeySequence::MoveToNextWord,
            QKeySequence::MoveToPreviousWord,
            QKeySequence::SelectStartOfLine,
            QKeySequence::SelectEndOfLine,
            QKeySequence::SelectNextWord,
            QKeySequence::SelectPreviousWord,
        };
        // The keys of every platform's habits, whatever this one's theme binds.
        QList<QKeySequence> reserved{
            QKeySequence(Qt::CTRL | Qt::Key_C),
            QKeySequence(Qt::CTRL | Qt::Key_X),
            QKeySequence(Qt::CTRL | Qt::Key_Z),
            QKeySequence(Qt::CTRL | Qt::Key_Y),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
            QKeySequence(Qt::CTRL | Qt::Key_Home),
            QKeySequence(Qt::CTRL | Qt::Key_End),
            QKeySequence(Qt::CTRL | Qt::Key_K),
            QKeySequence(Qt::CTRL | Qt::Key_U),
            QKeySequence(Qt::CTRL | Qt::Key_E),
            QKeySequence(Qt::CTRL | Qt::Key_Insert),
            QKeySequence(Qt::SHIFT | Qt::Key_Insert),
            QKeySequence(Qt::SHIFT | Qt::Key_Delete),
            QKeySequence(Qt::Key_Home),
            QKeySequence(Qt::Key_End),
            QKeySequence(Qt::Key_Backspace),
            QKeySequence(Qt::Key_Delete),
        };
        // keyBindings may return several sequences for one standard key. All of them are reserved.
        for (QKeySequence::StandardKey key : editingKeys) {
            reserved.append(QKeySequence::keyBindings(key));
        }

        // The first action to claim a shortcut is recorded as its owner. A second claim by any
        // action fails and names both actions.
        QMap<QKeySequence, QString> owners;
        for (QAction* action : f.Window->findChildren<QAction*>()) {
            for (const QKeySequence& shortcut : action->shortcuts()) {
                QVERIFY2(!owners.contains(shortcut),
                         qPrintable(shortcut.toString() + " twice: " + owners.value(shortcut) + ", " +
                                    action->objectName()));
                owners.insert(shortcut, action->objectName());
                // A shortcut of the list alone never reaches the password box.
                if (action->shortcutContext() != Qt::WidgetShortcut) {
                    // Ctrl+V and Ctrl+A are not reserved, so Paste and Select All may be
                    // window-wide. Delete is reserved, so an action bound to it passes only if it
                    // is a widget shortcut.
                    QVERIFY2(!reserved.contains(shortcut),
                             qPrintable(action->objectName() + " takes " + shortcut.toString()));
                }
            }
        }
        // This ensures the Delete binding exists, so the widget-shortcut exemption above is
        // actually exercised rather than passing trivially.
        QVERIFY(owners.contains(QKeySequence(Qt::Key_Delete)));
    }

    void menuItemsCarryMnemonicsOfTheirOwn() {
        TWindowFixture f;
        const auto mnemonic = [](const QString& text) {
            // The mnemonic is the lower-cased character after the first '&'. For example, "&File"
            // gives 'f', and a text with no '&' or a trailing '&' gives a null character, which
            // fails.
            const qsizetype mark = text.indexOf(QLatin1Char('&'));
            return mark >= 0 && mark + 1 < text.size() ? text.at(mark + 1).toLower() : QChar();
        };
        QSet<QChar> menuKeys;
        for (QAction* menuAction : f.Window->menuBar()->actions()) {
            const QChar key = mnemonic(menuAction->text());
            // Top-level menus must each have a mnemonic, and no two may share one.
            QVERIFY2(!key.isNull() && !menuKeys.contains(key), qPrintable(menuAction->text()));
            menuKeys.insert(key);
            // Item mnemonics only need to be unique within their own menu. The same letter may
            // appear in different menus.
            QSet<QChar> itemKeys;
            for (QAction* item : menuAction->menu()->actions()) {
                if (item->isSeparator()) {
                    continue;
                }
                const QChar itemKey = mnemonic(item->text());
                QVERIFY2(!itemKey.isNull() && !itemKeys.contains(itemKey), qPrintable(item->text()));
                itemKeys.insert(itemKey);
            }
        }
    }

    void menusToolBarAndStatusBarAreLaidOutInOrder() {
        TWindowFixture f;
        // The menu-bar texts are compared raw, so each mnemonic's position is checked along with
        // the title.
        QCOMPARE(f.Window->windowTitle(), QStringLiteral("Lark Vault"));
        QStringList menus;
        for (QAction* menu : f.Window->menuBar()->actions()) {
            menus.append(menu->text());
        }
        QCOMPARE(menus, (QStringList{"&File", "&Edit", "&Theme", "&Option", "&Help"}));
        QCOMPARE(MenuEntries(f.Find<QMenu>("mniFile")),
                 (QStringList{"New", "Add Files", "-", "Encrypt", "Decrypt", "Preview", "Save Report...", "-",
                              "Check Sum", "-", "Read Default Settings", "-", "Exit"}));
        QCOMPARE(MenuEntries(f.Find<QMenu>("mniEdit")),
                 (QStringList{"Paste", "-", "Select All", "Remove", "-", "Get Password"}));
        QCOMPARE(MenuEntries(f.Find<QMenu>("mniTheme")), (QStringList{"Original", "Light", "Dark"}));
        QCOMPARE(MenuEntries(f.Find<QMenu>("mniOption")), (QStringList{"Setting", "-", "Rule"}));
        QCOMPARE(MenuEntries(f.Find<QMenu>("mniHelp")),
                 (QStringList{"Help", "-", "Check Update On Startup", "-", "Contact Me", "About"}));
        // The three theme actions must form a single choice, with exactly one checked on a fresh
        // window.
        int themesChecked = 0;
        for (const char* theme : {"actWinTheme", "actLightTheme", "actDarkTheme"}) {
            themesChecked += f.Action(theme)->isChecked() ? 1 : 0;
        }
        QCOMPARE(themesChecked, 1);

        QStringList buttons;
        auto* toolBar = f.Find<QToolBar>("stlbrMain");
        for (QAction* action : toolBar->actions()) {
            if (action->isSeparator()) {
                buttons.append(QStringLiteral("-"));
                continue;
            }
            // Each toolbar action is described as button name, caption, and "(off)" if disabled.
            // For example, the Check Sum button reads "btnCheckSum:Check Sum(off)" while the list
            // is empty.
            QWidget* button = toolBar->widgetForAction(action);
            buttons.append(button->objectName() + QLatin1Char(':') + Caption(action) +
                           (action->isEnabled() ? QString() : QStringLiteral("(off)")));
            // Every command on the toolbar must supply an icon that can render at 32 by 32.
            QVERIFY2(!action->icon().pixmap(32, 32).isNull(), qPrintable(Caption(action)));
        }
        QCOMPARE(buttons,
                 (QStringList{"btnEncrypt:Encrypt", "btnDecrypt:Decrypt", "-", "btnAddFiles:Add Files",
                              "btnPaste:Paste", "-", "btnCheckSum:Check Sum(off)", "btnRemove:Remove(off)"}));

        QStringList panels;
        // The expected list has 11 entries, so kPanelCount must be 11. Label panels alternate with
        // empty value panels, followed by one trailing empty panel.
        for (int i = 0; i < TfrmMain::kPanelCount; ++i) {
            panels.append(f.Window->PanelText(TfrmMain::TPanel(i)));
        }
        QCOMPARE(panels, (QStringList{"List", "", "Total", "", "Ignored", "", "Encrypted", "", "Unencrypted",
                                      "", ""}));
        QCOMPARE(f.Window->statusBar()->objectName(), QStringLiteral("sstsbrMain"));

        auto* view = f.Find<QTreeView>("slstvwFiles");
        QStringList headers;
        for (int i = 0; i < TFileListModel::ColumnCount; ++i) {
            // Each header is written as "text/width", such as "Name/150", so one comparison checks
            // both captions and starting widths.
            headers.append(view->model()->headerData(i, Qt::Horizontal).toString() + QLatin1Char('/') +
                           QString::number(view->columnWidth(i)));
        }
        QCOMPARE(headers, (QStringList{"Name/150", "Status/70", "Size/60", "Type/150", "Date Modified/150",
                                       "Path/300"}));
    }

    void controlsAreNamedForAssistiveTechnologyAndTabTopToBottom() {
        TWindowFixture f;
        auto* password = f.Find<QLineEdit>("sedtPassword");
        QCOMPARE(f.Find<QLabel>("slblPassword")->buddy(), password);
        QCOMPARE(f.Find<QLabel>("slblRule")->buddy(), f.Find<QComboBox>("scbbRule"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // Typing a secret-looking text lets the next checks prove that the accessible value does
        // not reveal it.
        password->setText(QStringLiteral("s3cret-text"));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(password);
        QVERIFY(accessible != nullptr);
        QVERIFY(accessible->state().passwordEdit);
        QVERIFY(!accessible->text(QAccessible::Value).contains(QStringLiteral("s3cret")));
        QVERIFY(!accessible->text(QAccessible::Name).isEmpty());

        auto* toolBar = f.Find<QToolBar>("stlbrMain");
        for (QAction* action : toolBar->actions()) {
            if (!action->isSeparator()) {
                QCOMPARE(toolBar->widgetForAction(action)->accessibleName(), Caption(action));
            }
        }
        // qt_toolbar_ext_button is the object name Qt gives the toolbar's overflow button. The
        // window is expected to give it a readable accessible name.
        auto* more = toolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(more != nullptr);
        QCOMPARE(more->accessibleName(), QStringLiteral("More commands"));
        auto* get = f.Find<QToolButton>("sbtnGet");
        QVERIFY(get != nullptr);
        // The Get button runs the actGetPassword action, so its caption and enabled state come
        // from that action.
        QCOMPARE(get->defaultAction(), f.Action("actGetPassword"));
        QCOMPARE(get->text(), QStringLiteral("Get Password"));

        const QStringList expected{"sedtPassword",  "sbtnGet",  "schkbxRemember",
                                   "schkbxShowPsw", "scbbRule", "slstvwFiles"};
        QStringList chain;
        QWidget* widget = password;
        for (int i = 0; i < expected.size(); ++i) {
            chain.append(widget->objectName());
            widget = widget->nextInFocusChain();
            // Widgets that take no focus or have no object name, such as internal children, are
            // skipped. The chain then lists only the named controls in tab order.
            while (widget->focusPolicy() == Qt::NoFocus || widget->objectName().isEmpty()) {
                widget = widget->nextInFocusChain();
            }
        }
        QCOMPARE(chain, expected);
    }

    void addFolderBuildsRowsWithTheirFactsAndBase() {
        TWindowFixture f;
        // A hidden file and a file one level down check that hidden entries and subfolders are
        // both included.
        f.MakeFile("tree/b.txt", "bb");
        f.MakeFile("tree/sub/a.png", std::string(3000, 'a'));
        f.MakeFile("tree/.hidden", "h");
        const QString tree = Q(f.Files() / "tree");
        // The prompts object hands this folder to the next picker. Once it has been used up, the
        // picker reads as cancelled.
        f.Prompts.Folders = {tree};
        f.Action("actAddFiles")->trigger();

        QCOMPARE(Column(*f.Window, TFileListModel::ColName), (QStringList{".hidden", "b.txt", "a.png"}));
        QCOMPARE(Column(*f.Window, TFileListModel::ColPath),
                 (QStringList{tree + "/.hidden", tree + "/b.txt", tree + "/sub/a.png"}));
        // Sizes are shortened: 1 and 2 bytes show as "1B" and "2B", and 3000 bytes show as "3K".
        QCOMPARE(Column(*f.Window, TFileListModel::ColSize), (QStringList{"1B", "2B", "3K"}));
        QCOMPARE(Column(*f.Window, TFileListModel::ColStatus), (QStringList{"", "", ""}));
        const TListRow& png = f.Window->Files().Row(2);
        // Rows added from a folder record that folder, as UTF-8, as their base path. The pasted
        // and dropped single files below get an empty one instead.
        QCOMPARE(png.BasePath, tree.toUtf8());
        QVERIFY(!png.Type.isEmpty());
        QVERIFY(!png.Modified.isEmpty());
        QVERIFY(!png.Icon.isNull());
        QCOMPARE(f.Window->SrcPath(), tree.toStdString());
        QCOMPARE(f.Window->PanelText(TfrmMain::TPanel::Total), QStringLiteral("3"));
        QVERIFY(f.Logged("AddFiles: source path " + tree.toStdString()));
        QVERIFY(f.Logged("AddFiles: added 3 file(s), list total 3"));

        // The same folder again doubles every row.
        f.Prompts.Folders = {tree};
        f.Action("actAddFiles")->trigger();
        QCOMPARE(f.Window->Files().Count(), 6);
        QCOMPARE(f.Window->PanelText(TfrmMain::TPanel::Total), QStringLiteral("6"));
        QVERIFY(f.Logged("AddFiles: added 3 file(s), list total 6"));

        // A cancelled picker changes nothing.
        f.Action("actAddFiles")->trigger();
        QCOMPARE(f.Window->Files().Count(), 6);
        QVERIFY(!f.Prompts.Kinds().contains(QStringLiteral("error")));
    }

    void addFolderWithUnreadableEntriesAddsTheRestAndNamesThemOnce() {
        TWindowFixture f;
        f.MakeFile("tree/a.txt", "a");
        f.MakeFile("tree/c.txt", "c");
        // A link through a file: the system cannot resolve it, whoever asks.
        std::filesystem::create_symlink(f.Files() / "tree/a.txt/inside", f.Files() / "tree/b-broken");
        std::filesystem::create_symlink(f.Files() / "tree/a.txt/other", f.Files() / "tree/d-broken");
        f.Window->AddFolder(Q(f.Files() / "tree"));

        QCOMPARE(Column(*f.Window, TFileListModel::ColName), (QStringList{"a.txt", "c.txt"}));
        // Both unreadable entries are reported together in one error prompt, not one prompt each.
        QCOMPARE(f.Prompts.Kinds(), QStringList{"error"});
        const QString text = f.Prompts.Shown[0].Text;
        QVERIFY2(text.contains(QStringLiteral("b-broken")) && text.contains(QStringLiteral("d-broken")),
                 qPrintable(text));
        QCOMPARE(f.Window->PanelText(TfrmMain::TPanel::Total), QStringLiteral("2"));
    }

    void pasteReplacesTheListOnlyWithFilesOnTheClipboard() {
        TWindowFixture f;
        const QString one = Q(f.MakeFile("one.txt", "1"));
        const QString two = Q(f.MakeFile("two.txt", "22"));
        f.Window->AddFolder(Q(f.Files()));
        QCOMPARE(f.Window->Files().Count(), 2);

        // Plain text holding a real path is still not a file list. The list and the source path
        // stay as they were.
        QApplication::clipboard()->setText(one);
        f.Action("actPaste")->trigger();
        QCOMPARE(f.Window->Files().Count(), 2);
        QVERIFY(f.Logged("Paste: 0 file(s) from clipboard"));
        QVERIFY(f.Logged("Paste: clipboard contains no file list"));
        QCOMPARE(f.Window->SrcPath(), f.Files().string());

        // Files on the clipboard replace the list entirely and keep duplicates. They also leave
        // both the base path and the source path empty.
        SetClipboardFiles({two, one, two});
        f.Action("actPaste")->trigger();
        QCOMPARE(Column(*f.Window, TFileListModel::ColPath), (QStringList{two, one, two}));
        QCOMPARE(f.Window->Files().Row(0).BasePath, QByteArray());
        QCOMPARE(f.Window->SrcPath(), std::string());
        QCOMPARE(f.Window->PanelText(TfrmMain::TPanel::Total), QStringLiteral("3"));
        QVERIFY(f.Logged("Paste: 3 file(s) from clipboard"));
    }

    void newAndRemoveKeepTheCountPanel() {
        TWindowFixture f;
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
            f.MakeFile(name, name);
        }
        f.Window->AddFolder(Q(f.Files()));
        auto* view = f.Find<QTreeView>("slstvwFiles");
        // Rows 1 and 3 (b.txt and d.txt) are selected, leaving a.txt and c.txt after Remove.
        view->selectionModel()->select(f.Window->Files().index(1, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view->selectionModel()->select(f.Window->Files().index(3, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        f.Action("actRemove")->trigger();
        QCOMPARE(Column(*f.Window, TFileListModel::ColName), (QStringList{"a.txt", "c.txt"}));
        QVERIFY(f.Logged("Remove: delete 2 selected item(s)"));
        // Remove does not update the Total panel, so it still shows 4, the count from the last
        // add.
        QCOMPARE(f.Window->PanelText(TfrmMain::TPanel::Total), QStringLiteral("4"));
        // Removing rows leaves the buttons as the last selection change set them.
        QVERIFY(f.Action("actRemove")->isEnabled());

        f.Action("actNew")->trigger();
        QCOMPARE(f.Window->Files().Count(), 0);
        // New logs how many rows it cleared but also leaves the Total panel at 4.
        QVERIFY(f.Logged("New: clear file list, was 2 item(s)"));
        QCOMPARE(f.Window->PanelText(TfrmMain::TPanel::Total), QStringLiteral("4"));
    }

    void rowButtonsFollowTheLastSelectionChange() {
        TWindowFixture f;
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            f.MakeFile(name, name);
        }
        f.Window->AddFolder(Q(f.Files()));
        auto* selection = f.Find<QTreeView>("slstvwFiles")->selectionModel();
        const auto rowIndex = [&](int row) { return f.Window->Files().index(row, 0); };
        // The pair is (Check Sum enabled, Remove enabled), read after each selection change.
        const auto buttons = [&] {
            return std::make_pair(f.Action("actCheckSum")->isEnabled(), f.Action("actRemove")->isEnabled());
        };
        QCOMPARE(buttons(), std::make_pair(false, false));

        f.Action("actSelectAll")->trigger();
        QCOMPARE(selection->selectedRows().size(), 3);
        // Selecting all three rows turns both buttons on.
        QCOMPARE(buttons(), std::make_pair(true, true));

        selection->select(rowIndex(1), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        QCOMPARE(selection->selectedRows().size(), 2);
        // Deselecting one row turns both off even though two rows stay selected. The buttons
        // therefore follow the kind of change, not the count that remains.
        QCOMPARE(buttons(), std::make_pair(false, false));

        selection->select(rowIndex(1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(buttons(), std::make_pair(true, true));
        f.Action("actCheckSum")->trigger();
        // With rows 0 to 2 selected, Check Sum works on a.txt, which is row 0.
        QVERIFY(f.Logged("CheckSum: selected file " + (f.Files() / "a.txt").string()));

        selection->clearSelection();
        QCOMPARE(buttons(), std::make_pair(false, false));

        // Removing the selected row leaves the buttons on with nothing selected.
        selection->select(rowIndex(2), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        f.Action("actRemove")->trigger();
        QCOMPARE(f.Window->Files().Count(), 2);
        QCOMPARE(buttons(), std::make_pair(true, true));
        f.Action("actCheckSum")->trigger();
        // With the buttons still on but nothing selected, Check Sum logs that it aborted. Remove
        // below deletes nothing.
        QVERIFY(f.Logged("CheckSum: no file selected, aborted"));
        f.Action("actRemove")->trigger();
        QCOMPARE(f.Window->Files().Count(), 2);
        QVERIFY(f.Logged("Remove: delete 0 selected item(s)"));
    }

    void shortcutsInThePasswordBoxActOnTheList() {
        TWindowFixture f;
        const QString file = Q(f.MakeFile("x.txt", "x"));
        f.Window->AddFolder(Q(f.Files()));
        auto* password = f.Find<QLineEdit>("sedtPassword");
        password->setText(QStringLiteral("typed"));
        f.Window->activateWindow();
        password->setFocus();
        // The focus change is asynchronous once the window is activated, so the test waits for it.
        QTRY_VERIFY(password->hasFocus());

        // Ctrl+A in the password box selects every list row (one here) and does not select the
        // box's own text.
        QTest::keyClick(password, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(f.Find<QTreeView>("slstvwFiles")->selectionModel()->selectedRows().size(), 1);
        QVERIFY(!password->hasSelectedText());

        // Text without files on the clipboard goes into the box; the list stays.
        QApplication::clipboard()->setText(QStringLiteral("clip"));
        QTest::keyClick(password, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(password->text(), QStringLiteral("typedclip"));
        QCOMPARE(f.Window->Files().Count(), 1);
        // Text-only clipboard content reaches the box as an ordinary paste, and the list's paste
        // handler does not log anything.
        QVERIFY(!f.Logged("Paste: clipboard contains no file list"));

        // Files on the clipboard replace the list.
        SetClipboardFiles({file, file});
        // With files on the clipboard, the same key replaces the list with both copies and leaves
        // the box's text untouched.
        QTest::keyClick(password, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.Window->Files().Count(), 2);
        QCOMPARE(password->text(), QStringLiteral("typedclip"));
        // Other keys still type.
        QTest::keyClicks(password, QStringLiteral("!"));
        QCOMPARE(password->text(), QStringLiteral("typedclip!"));
    }

    void deleteRemovesRowsOnlyFromTheList() {
        TWindowFixture f;
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            f.MakeFile(name, name);
        }
        f.Window->AddFolder(Q(f.Files()));
        auto* view = f.Find<QTreeView>("slstvwFiles");
        view->selectionModel()->select(f.Window->Files().index(1, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        auto* password = f.Find<QLineEdit>("sedtPassword");
        password->setText(QStringLiteral("abc"));
        // With the cursor at position 0, Delete removes the 'a', leaving "bc".
        password->setCursorPosition(0);
        f.Window->activateWindow();
        password->setFocus();
        QTRY_VERIFY(password->hasFocus());

        QTest::keyClick(password, Qt::Key_Delete);
        QCOMPARE(password->text(), QStringLiteral("bc"));
        // Delete in the password box edits text only: the selected row stays in the list.
        QCOMPARE(f.Window->Files().Count(), 3);

        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        // Delete in the list view removes the selected row b.txt and does not touch the password
        // text.
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(Column(*f.Window, TFileListModel::ColName), (QStringList{"a.txt", "c.txt"}));
        QVERIFY(f.Logged("Remove: delete 1 selected item(s)"));
        QCOMPARE(password->text(), QStringLiteral("bc"));
    }

    // A failed row's reason reaches those who cannot hover: screen readers through
    // the status cell, everyone through the line under the list, which follows the
    // current row.
    void failureReasonsAreReadableWithoutTheMouse() {
        TWindowFixture f;
        const QString good = Q(f.MakeFile("good.txt", "g"));
        const QString bad = Q(f.MakeFile("bad.txt", "b"));
        // The two files are put straight into the list. Their results are then set, one without a
        // reason and one with a reason.
        f.Window->FillFileList({good.toStdString(), bad.toStdString()});
        TFileListModel& files = f.Window->Files();
        files.SetResult(0, QStringLiteral("Decrypted"), QString());
        files.SetResult(1, QStringLiteral("Undecrypt"), QStringLiteral("wrong password or damaged file"));

        auto* view = f.Find<QTreeView>("slstvwFiles");
        // The rows are laid out on the event loop.
        QApplication::processEvents();
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
        QVERIFY(list != nullptr && list->tableInterface() != nullptr);
        const auto description = [&](int row) {
            // The status cell's accessible description carries the failure reason, and it is empty
            // when no reason was given.
            QAccessibleInterface* cell = list->tableInterface()->cellAt(row, TFileListModel::ColStatus);
            return cell != nullptr ? cell->text(QAccessible::Description) : QStringLiteral("(no cell)");
        };
        QCOMPARE(description(1), QStringLiteral("wrong password or damaged file"));
        QCOMPARE(description(0), QString());

        auto* details = f.Find<QLabel>("slblDetails");
        QVERIFY(details != nullptr);
        QVERIFY(details->isVisible());
        // Before any row is current, the details line is visible but empty.
        QCOMPARE(details->text(), QString());
        view->setCurrentIndex(files.index(1, 0));
        // The details line is formed as "status: reason — path" when a reason exists.
        QCOMPARE(details->text(), QStringLiteral("Undecrypt: wrong password or damaged file \u2014 ") + bad);
        QAccessibleInterface* line = QAccessible::queryAccessibleInterface(details);
        QCOMPARE(line->text(QAccessible::Name), details->text());

        view->setCurrentIndex(files.index(0, 0));
        // For a row without a reason, the details line shows only the path.
        QCOMPARE(details->text(), good);
        // A result arriving for the current row shows at once.
        files.SetResult(0, QStringLiteral("Undecrypt"), QStringLiteral("cannot create the output"));
        QCOMPARE(details->text(), QStringLiteral("Undecrypt: cannot create the output \u2014 ") + good);

        f.Action("actNew")->trigger();
        // New clears the details line along with the list.
        QCOMPARE(details->text(), QString());
    }

    void droppedFilesAndFoldersAreAdded() {
        TWindowFixture f;
        const QString single = Q(f.MakeFile("alone.txt", "1"));
        f.MakeFile("tree/in.txt", "2");
        const QString tree = Q(f.Files() / "tree");
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(single), QUrl::fromLocalFile(tree)});
        // One file and one folder are dropped together. The folder is expanded into its files.
        QVERIFY(f.DropOnList(data));
        QCOMPARE(Column(*f.Window, TFileListModel::ColName), (QStringList{"alone.txt", "in.txt"}));
        QCOMPARE(f.Window->Files().Row(0).BasePath, QByteArray());
        // The dropped single file has no base path, while the file from the dropped folder takes
        // the folder as its base.
        QCOMPARE(f.Window->Files().Row(1).BasePath, tree.toUtf8());
        QCOMPARE(f.Window->PanelText(TfrmMain::TPanel::Total), QStringLiteral("2"));

        QMimeData text;
        text.setText(QStringLiteral("not files"));
        // A drop carrying only text is refused, and DropOnList reports false.
        QVERIFY(!f.DropOnList(text));
    }

    void getPasswordFillsTheBoxAndLogsOnlyTheLength() {
        // With lower-case letters and digits on, upper case off, and KeyBit=2, the generated
        // password is expected to be 32 characters long.
        TWindowFixture f("[Configure]\nPswLow=1\nPswNum=1\nPswUpper=0\n[AESOption]\nKeyBit=2\n");
        auto* get = f.Find<QToolButton>("sbtnGet");
        QVERIFY(get != nullptr);
        get->click();
        const QString password = f.Find<QLineEdit>("sedtPassword")->text();
        QCOMPARE(password.size(), 32);
        QVERIFY(f.Logged("GetPassword: generated, length=32 (content not logged)"));
        const std::string log = ReadLogText(f.DataFolder() / "logs");
        // The full log folder is searched to check that the generated text never appears in it,
        // only its length does.
        QVERIFY(log.find(password.toStdString()) == std::string::npos);
    }

    void showPasswordStartsAsStoredAndIsStoredWhenClicked() {
        {
            TWindowFixture f;
            auto* show = f.Find<QCheckBox>("schkbxShowPsw");
            QVERIFY(!show->isChecked());
            QCOMPARE(f.Find<QLineEdit>("sedtPassword")->echoMode(), QLineEdit::Password);
            show->click();
            QCOMPARE(f.Find<QLineEdit>("sedtPassword")->echoMode(), QLineEdit::Normal);
            // Each click saves ShowPsw immediately, without waiting for the window to close.
            QCOMPARE(f.Setting("Configure", "ShowPsw"), std::string("1"));
            show->click();
            QCOMPARE(f.Find<QLineEdit>("sedtPassword")->echoMode(), QLineEdit::Password);
            QCOMPARE(f.Setting("Configure", "ShowPsw"), std::string("0"));
        }
        TWindowFixture shown("[Configure]\nShowPsw=1\n");
        QVERIFY(shown.Find<QCheckBox>("schkbxShowPsw")->isChecked());
        QCOMPARE(shown.Find<QLineEdit>("sedtPassword")->echoMode(), QLineEdit::Normal);
    }

    void rememberWithoutASecretStoreSaysSoAndStaysUnticked() {
        TWindowFixture f;
        f.Find<QLineEdit>("sedtPassword")->setText(QStringLiteral("pw"));
        // Without a secret store, ticking Remember shows one information prompt. The box stays
        // unticked, and neither the flag nor the password is saved.
        f.Find<QCheckBox>("schkbxRemember")->click();
        QVERIFY(!f.Find<QCheckBox>("schkbxRemember")->isChecked());
        QCOMPARE(f.Prompts.Kinds(), QStringList{"information"});
        QCOMPARE(f.Setting("Configure", "RememberPsw"), std::string("0"));
        QCOMPARE(f.Setting("Configure", "Password"), std::string());
    }

    void ruleBoxIsStoredWhenItLosesTheFocus() {
        TWindowFixture f({}, kRules);
        auto* rule = f.Find<QComboBox>("scbbRule");
        f.Window->activateWindow();
        rule->setFocus();
        QTRY_VERIFY(rule->hasFocus());
        // Changing the selection alone does not save the rule: RuleIndex is still 0 at this point.
        rule->setCurrentIndex(1);
        QCOMPARE(f.Setting("Configure", "RuleIndex"), std::string("0"));
        f.Find<QLineEdit>("sedtPassword")->setFocus();
        // Moving focus to the password box saves the index, updates Module.RuleIdx, and logs the
        // switch. The test waits for these because the focus change is asynchronous.
        QTRY_COMPARE(f.Setting("Configure", "RuleIndex"), std::string("1"));
        QCOMPARE(f.Module.RuleIdx, 1);
        QVERIFY(f.Logged("Rule: switched to Text only (index 1)"));
    }

    void ruleBoxIsStoredOnlyWhenTheFocusReallyMoves_data() {
        QTest::addColumn<Qt::FocusReason>("reason");
        QTest::addColumn<bool>("stored");
        // Tab, Backtab, a mouse click, or a shortcut move the focus elsewhere, so each of them
        // saves the rule.
        QTest::newRow("Tab") << Qt::TabFocusReason << true;
        QTest::newRow("Backtab") << Qt::BacktabFocusReason << true;
        QTest::newRow("mouse on another control") << Qt::MouseFocusReason << true;
        QTest::newRow("shortcut") << Qt::ShortcutFocusReason << true;
        // Opening the drop-down, switching windows, or entering the menu bar take the focus only
        // temporarily, so none of them saves the rule.
        QTest::newRow("drop-down opens") << Qt::PopupFocusReason << false;
        QTest::newRow("another window") << Qt::ActiveWindowFocusReason << false;
        QTest::newRow("menu bar") << Qt::MenuBarFocusReason << false;
    }
    void ruleBoxIsStoredOnlyWhenTheFocusReallyMoves() {
        QFETCH(Qt::FocusReason, reason);
        QFETCH(bool, stored);
        TWindowFixture f({}, kRules);
        auto* rule = f.Find<QComboBox>("scbbRule");
        rule->setCurrentIndex(1);
        // A synthetic focus-out event is sent straight to the box. The box must decide from the
        // event's reason alone, because no real focus change happens.
        QFocusEvent focusOut(QEvent::FocusOut, reason);
        QApplication::sendEvent(rule, &focusOut);
        QCOMPARE(f.Setting("Configure", "RuleIndex"), std::string(stored ? "1" : "0"));
        QCOMPARE(f.Module.RuleIdx, stored ? 1 : 0);
        QCOMPARE(f.Logged("Rule: switched to Text only (index 1)"), stored);
    }

    void readDefaultSettingsAsksFirst() {
        TWindowFixture f("[Configure]\nOutputIndex=2\n");
        // The first answer is No, so the prompt is shown but OutputIndex keeps its stored value of
        // 2.
        f.Prompts.Answer = false;
        f.Action("actReadDefaultSettings")->trigger();
        QCOMPARE(f.Prompts.Shown.back().Caption, QStringLiteral("Warning"));
        QCOMPARE(f.Prompts.Shown.back().Text, QStringLiteral("Do you want to restore the initial settings?"));
        QVERIFY(f.Logged("Restore: cancelled by user"));
        QCOMPARE(f.Setting("Configure", "OutputIndex"), std::string("2"));

        f.Prompts.Answer = true;
        f.Action("actReadDefaultSettings")->trigger();
        QVERIFY(f.Logged("Restore: user confirmed restore default settings"));
        QVERIFY(f.Logged("Restore: default settings applied"));
        // After a Yes, the restored default for OutputIndex is 0.
        QCOMPARE(f.Setting("Configure", "OutputIndex"), std::string("0"));
    }

    void helpOpensTheOnlineHelpAndExitCloses() {
        TWindowFixture f("[Hyperlink]\nOnlineHelp=https://help.example/lark\n");
        f.Action("actHelp")->trigger();
        // Help opens the link from the Hyperlink section, which the fixture records as a "url"
        // prompt.
        QCOMPARE(f.Prompts.Kinds(), QStringList{"url"});
        QCOMPARE(f.Prompts.Shown[0].Text, QStringLiteral("https://help.example/lark"));

        f.Action("actExit")->trigger();
        // Exit closes the window, which writes the same closing log line as a normal close.
        QVERIFY(!f.Window->isVisible());
        QVERIFY(f.Logged("Exit: user requested exit, list has 0 item(s)"));
        QVERIFY(f.Logged("Main form closing, flush log"));
    }

    void namesThatLookLikeHtmlShowAsWritten_data() {
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("name");
        // Crossing six places with four names gives 24 rows, each named "place, kind".
        const QList<std::pair<const char*, TNamePlace>> places{
            {"preview's output folder", TNamePlace::PreviewOutputFolder},
            {"preview's plan error", TNamePlace::PreviewPlanError},
            {"progress file line", TNamePlace::ProgressFileLine},
            {"list tooltips", TNamePlace::ListToolTips},
            {"list details", TNamePlace::ListDetails},
            {"update link tooltip", TNamePlace::UpdateLinkToolTip}};
        // The names cover a link, a font tag, entity text that must not be decoded, and a double
        // space that HTML rendering would collapse into one.
        const QList<std::pair<const char*, QString>> names{
            {"link", QStringLiteral("<a href=\"file:/etc/passwd\">x</a>")},
            {"font", QStringLiteral("<font size=6>big</font>.txt")},
            {"entities", QStringLiteral("a &amp; b &lt;i&gt;.txt")},
            {"two spaces", QStringLiteral("<b>a  b</b>.txt")}};
        for (const auto& [placeName, place] : places) {
            for (const auto& [nameKind, name] : names) {
                // The place is passed as an int, so QTest can carry it without TNamePlace being
                // registered as a metatype.
                QTest::addRow("%s, %s", placeName, nameKind) << int(place) << name;
            }
        }
    }
    void namesThatLookLikeHtmlShowAsWritten() {
        QFETCH(int, place);
        QFETCH(QString, name);
        TWindowFixture f;
        const QList<std::pair<QString, QString>> shownAndWritten =
            ShownAndWritten(f, TNamePlace(place), name);
        // An empty result means the place could not be reached, such as the preview plan never
        // appearing, and the row fails.
        QVERIFY(!shownAndWritten.isEmpty());
        for (const auto& [shown, written] : shownAndWritten) {
            // Every pair from the place must match. For example, for the list, all three tooltips
            // must match.
            QCOMPARE(shown, written);
        }
    }
};

// QTEST_MAIN creates the application and runs every slot. The moc include is needed because this
// Q_OBJECT class is defined in this file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
