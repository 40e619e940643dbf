// The rule viewer: names in file order, the first highlighted without details, a
// rule's details on every change of the current rule (mouse or keyboard), both
// lists split as the runs split them, and the rule check's message for a rule the
// runs refuse. Opened from the main window's Rule command too.

#include "ui/dialogs/rule_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>

#include "core/text/messages.h"
#include "ui/widgets/radio_group.h"
#include "window_fixture.h"

using namespace larkvault;
using namespace larkvault::test;

namespace {

// Rule file shipped with the tests; its section names, in file order, are the six names listed
// below.
const std::string kRuleFixture = std::string(LARKVAULT_TEST_DATA_DIR) + "/rules/viewer_rules.ini";

// Expected list contents, in file order. Each data row's row number indexes this list, and it is
// also used to build the expected "Rule: view section" log line.
const QStringList kRuleNames{
    "Archives as .dat", "Fast with media ignored", "Both separators", "Empty entry", "Method 2", "Method -1"};

// The rows of a type list, each as its cells joined by "/".
QStringList Rows(const QTreeWidget* list) {
    // For a row ".doc" replaced by ".dat", the cells ".doc" and ".dat" give ".doc/.dat". A type
    // with no replacement gives ".xls/" because its second cell is empty. A one-column list gives
    // just ".jpg".
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int column = 0; column < list->columnCount(); ++column) {
            cells.append(list->topLevelItem(i)->text(column));
        }
        rows.append(cells.join(QLatin1Char('/')));
    }
    return rows;
}

// What the details side shows.
struct TDetails {
    // Index of the chosen encrypt method option, or -1 when no option is chosen.
    int Method;
    QString Meaning;
    bool EncryptTicked;
    QStringList EncryptRows;
    bool IgnoreTicked;
    QStringList IgnoreRows;
    QString Problem;
};

// The viewer on its own, shown, over a data module that reads the given rule file.
class TRuleViewer {
public:
    // Members are built in declaration order, so the log capture at debug level exists before the
    // module and the dialog are built. Dialog is declared last, so it is destroyed before the
    // Module it was built from.
    explicit TRuleViewer(const std::string& ruleFile) : Capture(TLogLevel::llDebug) {
        Module.AppRuleFileName = ruleFile;
        Dialog = std::make_unique<TfrmRule>(Module);
        Dialog->show();
        // QVERIFY returns from the constructor on failure and the test reports it. Waiting for
        // exposure makes later key clicks and mouse clicks reach a mapped window.
        QVERIFY(QTest::qWaitForWindowExposed(Dialog.get()));
    }

    // Looks controls up by object name. This returns null for an unknown name, and the caller
    // would then crash on it.
    template <typename T>
    T* Find(const char* name) const {
        return Dialog->findChild<T*>(QString::fromLatin1(name));
    }
    QListWidget* Rules() const { return Find<QListWidget>("slstbxRule"); }

    // Reads every details control at the moment of the call. Call it again after each change of
    // the current rule.
    TDetails Details() const {
        return {Find<TRadioGroup>("srdgrpEncryptMethod")->ItemIndex(),
                Find<QLabel>("slblMethodMeaning")->text(),
                Find<QCheckBox>("schckbxEncrypt")->isChecked(),
                Rows(Find<QTreeWidget>("slstvwEncrypt")),
                Find<QCheckBox>("schckbxIgnore")->isChecked(),
                Rows(Find<QTreeWidget>("slstvwIgnore")),
                Find<QLabel>("slblRuleProblem")->text()};
    }

    // Collects log lines so tests can check what the dialog logged.
    TLogCapture Capture;
    TDMCommon Module;
    std::unique_ptr<TfrmRule> Dialog;
};

// Compares field by field so that a failure names the exact control that differs.
void CompareDetails(const TDetails& shown, const TDetails& expected) {
    QCOMPARE(shown.Method, expected.Method);
    QCOMPARE(shown.Meaning, expected.Meaning);
    QCOMPARE(shown.EncryptTicked, expected.EncryptTicked);
    QCOMPARE(shown.EncryptRows, expected.EncryptRows);
    QCOMPARE(shown.IgnoreTicked, expected.IgnoreTicked);
    QCOMPARE(shown.IgnoreRows, expected.IgnoreRows);
    QCOMPARE(shown.Problem, expected.Problem);
}

// What the details side shows before any rule is loaded: option 0, no meaning, both boxes
// unticked, both lists empty and no problem text.
const TDetails kDesignState{0, {}, false, {}, false, {}, {}};

// Expected texts come from the same message table the dialog uses, so the tests do not copy
// wording.
QString Text(std::string_view key) {
    return QString::fromStdString(Msg(key));
}

// Fills the rule name into a message that takes one argument.
QString RuleMessage(std::string_view key, const char* rule) {
    return QString::fromStdString(FormatMsg(key, {rule}));
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

class RuleDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Opening makes row 0 current and selected, but it must not load that rule. The details stay
    // in the design state and no "view section" line is logged.
    void firstRuleIsHighlightedWithoutItsDetails() {
        TRuleViewer viewer(kRuleFixture);
        QStringList names;
        for (int i = 0; i < viewer.Rules()->count(); ++i) {
            names.append(viewer.Rules()->item(i)->text());
        }
        QCOMPARE(names, kRuleNames);
        QCOMPARE(viewer.Rules()->currentRow(), 0);
        QVERIFY(viewer.Rules()->item(0)->isSelected());
        CompareDetails(viewer.Details(), kDesignState);
        QCOMPARE(viewer.Dialog->windowTitle(), QStringLiteral("Rules"));
        const auto lines = viewer.Capture.Messages();
        QVERIFY(Contains(lines, "Rule dialog opened"));
        QVERIFY(std::none_of(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.starts_with("Rule: view section"); }));
    }

    void aPickedRuleShowsItsDetails_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("meaning");
        QTest::addColumn<bool>("encryptTicked");
        QTest::addColumn<QStringList>("encryptRows");
        QTest::addColumn<bool>("ignoreTicked");
        QTest::addColumn<QStringList>("ignoreRows");
        QTest::addColumn<QString>("problem");

        // Columns follow TDetails. An empty QString means no meaning or no problem text is shown.
        QTest::newRow("replacement beside its type")
            << 0 << 0 << Text(SCnLangRuleWholeMeaning) << true << QStringList{".doc/.dat", ".xls/"} << false
            << QStringList{} << QString();
        QTest::newRow("fast, two separators in a row")
            << 1 << 1 << Text(SCnLangRuleFastMeaning) << false << QStringList{} << true
            << QStringList{".jpg", "", ".png"} << QString();
        QTest::newRow("ignore list with both separators")
            << 2 << 0 << Text(SCnLangRuleWholeMeaning) << false << QStringList{} << true
            << QStringList{".jpg", ".png", ".gif"} << QString();
        // The rows before the empty entry stay, with the empty row the entry gave.
        QTest::newRow("empty entry") << 3 << 0 << Text(SCnLangRuleWholeMeaning) << true
                                     << QStringList{".zip/.dat", ".txt/", "/"} << false << QStringList{}
                                     << RuleMessage(SCnLangErrRuleEmptyEntry, "Empty entry");
        // Method 2 is out of range: the Fast option is chosen but no meaning is shown, and the
        // problem text names the rule.
        QTest::newRow("method above 1 shows Fast")
            << 4 << 1 << QString() << false << QStringList{".doc/"} << false << QStringList{}
            << RuleMessage(SCnLangErrRuleBadMethod, "Method 2");
        // Method -1 leaves every option unchosen (index -1) and also gives the bad-method message.
        QTest::newRow("negative method shows none")
            << 5 << -1 << QString() << false << QStringList{} << false << QStringList{}
            << RuleMessage(SCnLangErrRuleBadMethod, "Method -1");
    }

    void aPickedRuleShowsItsDetails() {
        QFETCH(int, row);
        QFETCH(int, method);
        QFETCH(QString, meaning);
        QFETCH(bool, encryptTicked);
        QFETCH(QStringList, encryptRows);
        QFETCH(bool, ignoreTicked);
        QFETCH(QStringList, ignoreRows);
        QFETCH(QString, problem);
        TRuleViewer viewer(kRuleFixture);
        // Another rule first, so that every row is a change of the current rule.
        viewer.Rules()->setCurrentRow(row == 1 ? 2 : 1);
        // Worked example: row 0 goes 1 then 0, row 3 goes 1 then 3, and row 1 goes 2 then 1. The
        // last setCurrentRow is always a real change.
        viewer.Rules()->setCurrentRow(row);
        CompareDetails(viewer.Details(),
                       {method, meaning, encryptTicked, encryptRows, ignoreTicked, ignoreRows, problem});
        // Each pick logs the name of the section it loaded.
        QVERIFY(Contains(viewer.Capture.Messages(), "Rule: view section " + kRuleNames[row].toStdString()));
    }

    void keyboardAndMouseShowTheRuleTheyReach() {
        TRuleViewer viewer(kRuleFixture);
        viewer.Rules()->setFocus();
        // Down from the current row 0 moves to row 1. The ignore rows show that rule 1 was loaded.
        QTest::keyClick(viewer.Rules(), Qt::Key_Down);
        QCOMPARE(viewer.Rules()->currentRow(), 1);
        QCOMPARE(viewer.Details().IgnoreRows, (QStringList{".jpg", "", ".png"}));

        // Up returns to row 0. That is a change again, so the first rule's encrypt rows appear.
        QTest::keyClick(viewer.Rules(), Qt::Key_Up);
        QCOMPARE(viewer.Details().EncryptRows, (QStringList{".doc/.dat", ".xls/"}));
    }

    void aClickOnTheHighlightedFirstRuleShowsIt() {
        TRuleViewer viewer(kRuleFixture);
        QWidget* rows = viewer.Rules()->viewport();
        // Row 0 is already current, so the click changes nothing in the list. The test still
        // expects the first rule's details, so the click itself must load the rule.
        QTest::mouseClick(rows, Qt::LeftButton, {},
                          viewer.Rules()->visualItemRect(viewer.Rules()->item(0)).center());
        QCOMPARE(viewer.Details().EncryptRows, (QStringList{".doc/.dat", ".xls/"}));
    }

    void theRuleFileIsReadAfreshOnEveryPick() {
        TScratchFolder folder;
        const std::string file = folder.File("Rule.ini");
        // Rule A ignores ".a" and rule B is empty.
        WriteFileBytes(file, "[A]\nIgnoreFileSW=1\nIgnoreFileType=.a\n[B]\n");
        TRuleViewer viewer(file);
        viewer.Rules()->setCurrentRow(1);
        // Rewriting the file while B is current changes A's ignore list to ".b|.c". The "|" splits
        // it into two rows.
        WriteFileBytes(file, "[A]\nIgnoreFileSW=1\nIgnoreFileType=.b|.c\n[B]\n");
        viewer.Rules()->setCurrentRow(0);
        // Seeing the new ".b" and ".c" rows proves the file was read again when A was picked, not
        // taken from a copy made when the list was filled.
        QCOMPARE(viewer.Details().IgnoreRows, (QStringList{".b", ".c"}));
    }

    // Of two rules of one name, each row shows its own; a row whose place holds
    // another rule since the list was filled says so instead of showing that rule.
    void eachRuleOfADuplicatedNameShowsItsOwnDetails() {
        TScratchFolder folder;
        const std::string file = folder.File("Rule.ini");
        // "Docs" and "docs" differ only in case. In the encrypt list, ".b>.c" gives one row with
        // the cells ".b" and ".c".
        WriteFileBytes(file,
                       "[Docs]\nIgnoreFileSW=1\nIgnoreFileType=.a\n[Other]\n"
                       "[docs]\nEncryptFileSW=1\nEncryptFileType=.b>.c\n");
        TRuleViewer viewer(file);
        viewer.Rules()->setCurrentRow(2);
        CompareDetails(viewer.Details(),
                       {0, Text(SCnLangRuleWholeMeaning), true, {".b/.c"}, false, {}, QString()});
        viewer.Rules()->setCurrentRow(0);
        CompareDetails(viewer.Details(),
                       {0, Text(SCnLangRuleWholeMeaning), false, {}, true, {".a"}, QString()});

        // In the new file, "Other" is gone and "docs" has moved from place 2 to place 1. Both of
        // those list rows now point at a place that holds a different rule.
        WriteFileBytes(file, "[Docs]\nIgnoreFileSW=1\nIgnoreFileType=.a\n[docs]\nEncryptMethod=1\n");
        viewer.Rules()->setCurrentRow(1);
        QCOMPARE(viewer.Details().Problem, RuleMessage(SCnLangErrRuleMoved, "Other"));
        // The moved message replaces the details; no rows of the rule now at that place are shown.
        QVERIFY(viewer.Details().IgnoreRows.isEmpty());
        viewer.Rules()->setCurrentRow(2);
        QCOMPARE(viewer.Details().Problem, RuleMessage(SCnLangErrRuleMoved, "docs"));
    }

    // A rule file that cannot be read says so, and nothing of the rule shown
    // before stays beside the new rule's name.
    void anUnreadableRuleFileIsShownInTheDialog() {
        TScratchFolder folder;
        const std::string file = folder.File("Rule.ini");
        // B comes first and has nothing; A encrypts ".a" with no replacement, so its row reads
        // ".a/".
        WriteFileBytes(file, "[B]\n[A]\nEncryptFileSW=1\nEncryptFileType=.a\n");
        TRuleViewer viewer(file);
        viewer.Rules()->setCurrentRow(1);
        QCOMPARE(viewer.Details().EncryptRows, QStringList{".a/"});
        std::filesystem::remove(file);
        // A directory with the file's name makes the next read fail.
        std::filesystem::create_directory(file);
        viewer.Rules()->setCurrentRow(0);
        const TDetails details = viewer.Details();
        QVERIFY(details.EncryptRows.isEmpty());
        QVERIFY(!details.EncryptTicked);
        // The problem text must name the file path; on failure the message is printed for
        // diagnosis.
        QVERIFY2(details.Problem.contains(QString::fromStdString(file)), qPrintable(details.Problem));
    }

    void noRuleFileListsNoRule() {
        TScratchFolder folder;
        // The scratch folder has no Rule.ini, so the list stays empty and the details keep the
        // design state.
        TRuleViewer viewer(folder.File("Rule.ini"));
        QCOMPARE(viewer.Rules()->count(), 0);
        CompareDetails(viewer.Details(), kDesignState);
    }

    void theRuleCommandOpensTheViewer() {
        std::string rules = ReadFileBytes(kRuleFixture);
        // The fixture's rule text is passed to the window fixture, so the window's module reads
        // the same six sections.
        TWindowFixture f({}, rules);
        QStringList names;
        // The prompt hook receives the dialog instead of running it modally. The hook checks the
        // dialog's type and parent, shows it, and records the names it lists.
        f.Prompts.OnDialog = [&](QDialog& dialog) {
            auto* viewer = qobject_cast<TfrmRule*>(&dialog);
            QVERIFY(viewer != nullptr);
            QCOMPARE(viewer->parentWidget(), f.Window.get());
            dialog.show();
            auto* list = dialog.findChild<QListWidget*>(QStringLiteral("slstbxRule"));
            for (int i = 0; i < list->count(); ++i) {
                names.append(list->item(i)->text());
            }
        };
        f.Action("actRule")->trigger();
        // Exactly one prompt was raised, and it was the dialog, captioned "Rules".
        QCOMPARE(f.Prompts.Kinds(), QStringList{"dialog"});
        QCOMPARE(f.Prompts.Shown.front().Caption, QStringLiteral("Rules"));
        QCOMPARE(names, kRuleNames);
    }
};

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(RuleDialogTest)
#include "rule_dialog_test.moc"
