// Encrypt and decrypt runs through the main window on the offscreen platform:
// the file pick of an empty list, the password message, the three output
// policies, the status panels, failed rows, a stopping list batch (its box in the
// window's language), cancel, closing during a run, the preview, and sources left
// as they were.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTreeView>

#include "core/text/messages.h"
#include "large_file.h"
#include "ui/language/language_manager.h"
#include "ui/language/message_text.h"
#include "ui/list/file_list_model.h"
#include "ui/run/batch_worker.h"
#include "ui/run/plan_model.h"
#include "ui/run/preview_dialog.h"
#include "window_fixture.h"

using namespace larkvault;
using namespace larkvault::test;

namespace {

// Rule file text shared by the tests below. The rule box follows this order, as the tests that
// pick by index show: index 1 is Text only, 2 is Broken and 3 is Zip. Under a rule limited to
// .txt, other files are still written out under the output name but count as Unencrypt. The file
// type .zip>.dat of Zip gives arch.zip the output name arch.dat.
constexpr char kRules[] =
    "[Everything whole]\nEncryptMethod=0\n"
    "[Text only]\nEncryptMethod=0\nEncryptFileSW=1\nEncryptFileType=.txt\n"
    "[Broken]\nEncryptMethod=7\n"
    "[Zip]\nEncryptMethod=0\nEncryptFileSW=1\nEncryptFileType=.zip>.dat\n";

// Builds the Configure section the fixture starts with. OutputIndex 0 asks for a folder, 1 writes
// beside the sources and 2 writes into CustomPath, as the data rows of
// ruleThatCannotRunIsShownBeforeAnyFile name them. The key is written even when customPath is
// empty, so Settings(1) gives "OutputIndex=1" followed by an empty "CustomPath=".
std::string Settings(int outputIndex, const std::string& customPath = {}) {
    return "[Configure]\nOutputIndex=" + std::to_string(outputIndex) + "\nCustomPath=" + customPath + "\n";
}

// Every file below a folder, relative to it, sorted.
std::vector<std::string> Tree(const std::filesystem::path& folder) {
    // Only regular files are collected, so folders, including empty ones, never show up. A missing
    // folder gives an empty list instead of letting the iterator throw.
    std::vector<std::string> files;
    if (std::filesystem::exists(folder)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                files.push_back(std::filesystem::relative(entry.path(), folder).string());
            }
        }
    }
    // The iterator's order is unspecified, so the list is sorted to compare equal to the literal
    // vectors in the tests.
    std::sort(files.begin(), files.end());
    return files;
}

// Runs a command and waits until the run it starts has ended.
bool RunAndWait(TWindowFixture& f, const char* command) {
    // The spy is attached before the command fires so that RunFinished is counted once the run
    // ends. A false return means no such signal came within 30 seconds.
    QSignalSpy finished(f.Window.get(), &TfrmMain::RunFinished);
    f.Action(command)->trigger();
    return finished.wait(30000);
}

// Passes the raw tooltip of a row's status cell through ShownToolTip, the same way the other
// status checks read it.
QString StatusTip(TfrmMain& window, int row) {
    return ShownToolTip(window.Files()
                            .data(window.Files().index(row, TFileListModel::ColStatus), Qt::ToolTipRole)
                            .toString());
}

// How many boxes the window had shown when the progress dialog went out of sight.
class TProgressHideWatch : public QObject {
public:
    // The filter is installed on the application, so it sees the Hide events of every object,
    // including a progress dialog the test does not hold. The prompts are held by reference, so
    // the watch must not outlive the fixture.
    explicit TProgressHideWatch(const TFakePrompts& prompts) : m_prompts(prompts) {
        qApp->installEventFilter(this);
    }
    // Removing the filter here stops any callback into a watch that is gone.
    ~TProgressHideWatch() override { qApp->removeEventFilter(this); }

    // Gets one entry for each hide of frmProgress: the number of boxes shown at that moment. For
    // example, {0} means the dialog went away once, before any box was shown.
    std::vector<std::size_t> ShownAtHide;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The match is by object name only. Hide events of every other object pass without being
        // recorded.
        if (event->type() == QEvent::Hide && watched->objectName() == QLatin1String("frmProgress")) {
            ShownAtHide.push_back(m_prompts.Shown.size());
        }
        // Returning false lets every event go on to its target unchanged.
        return false;
    }

private:
    // A reference rather than a copy, so the count read at a hide reflects the boxes shown up to
    // then.
    const TFakePrompts& m_prompts;
};

// Types into the password field found by object name. Leaving it empty makes a run stop at the
// Please enter a password message.
void SetPassword(TWindowFixture& f, const QString& password) {
    f.Find<QLineEdit>("sedtPassword")->setText(password);
}

}  // namespace

class WindowRunOffscreenTest : public QObject {
    Q_OBJECT
private slots:
    // With an empty list, Encrypt first opens the file picker and adds what it returns. It then
    // stops at the password message, because none was typed, so nothing runs.
    void emptyListPicksFilesThenAsksForThePassword() {
        TWindowFixture f(Settings(1), kRules);
        const QString a = Q(f.MakeFile("pick/a.txt", "aaa"));
        const QString b = Q(f.MakeFile("pick/b.doc", "bbb"));
        // One queued answer for one picker call: both paths are added at once.
        f.Prompts.Files = {QStringList{a, b}};
        f.Action("actEncryptFiles")->trigger();

        QCOMPARE(f.Window->Files().Count(), 2);
        QCOMPARE(f.Window->SrcPath(), std::string());
        QCOMPARE(f.Window->PanelText(TfrmMain::TPanel::Direction), QStringLiteral("Encrypt"));
        QCOMPARE(f.Window->PanelText(TfrmMain::TPanel::Total), QStringLiteral("2"));
        // The order matters: the picker comes first and the password message after it.
        QCOMPARE(f.Prompts.Kinds(), (QStringList{"files", "information"}));
        QCOMPARE(f.Prompts.Shown[1].Caption, QStringLiteral("Information"));
        QCOMPARE(f.Prompts.Shown[1].Text, QStringLiteral("Please enter a password!"));
        QCOMPARE(Tree(f.Files()), (std::vector<std::string>{"pick/a.txt", "pick/b.doc"}));
        QVERIFY(!f.Window->IsRunning());
        // The count panels stay blank because no run took place.
        QCOMPARE(CountPanels(*f.Window), (QStringList{"", "", ""}));

        // Nothing picked: no run, no message.
        f.Action("actNew")->trigger();
        // Cleared so that Kinds reports only the prompts of the next command.
        f.Prompts.Shown.clear();
        f.Action("actDecryptFiles")->trigger();
        // The queued picker answer was used up, so the picker returns nothing. Neither the
        // password message nor a run follows.
        QCOMPARE(f.Prompts.Kinds(), QStringList{"files"});
        // The direction panel keeps Encrypt because no Decrypt run started.
        QCOMPARE(f.Window->PanelText(TfrmMain::TPanel::Direction), QStringLiteral("Encrypt"));
    }

    void besideTheSourcesThenBackFromAFixedFolder() {
        TWindowFixture f(Settings(1), kRules);
        // Long enough to cover more than one block, as the name says. The password below is not
        // plain ASCII.
        const std::string plain = "the plain text of a file that spans more than one block";
        f.MakeFile("data/sub/a.txt", plain);
        f.MakeFile("data/b.bin", std::string(5000, '\x07'));
        f.Window->AddFolder(Q(f.Files() / "data"));
        SetPassword(f, QStringLiteral("pässword"));
        QVERIFY(RunAndWait(f, "actEncryptFiles"));

        // Beside the sources, the output takes _encpt before the extension, so a.txt becomes
        // a_encpt.txt and b.bin becomes b_encpt.bin. The sources stay in place.
        QCOMPARE(Tree(f.Files() / "data"),
                 (std::vector<std::string>{"b.bin", "b_encpt.bin", "sub/a.txt", "sub/a_encpt.txt"}));
        QCOMPARE(Statuses(*f.Window), (QStringList{"Encrypted", "Encrypted"}));
        QCOMPARE(f.Window->PanelText(TfrmMain::TPanel::Direction), QStringLiteral("Encrypt"));
        QCOMPARE(f.Window->PanelText(TfrmMain::TPanel::DoneCaption), QStringLiteral("Encrypted"));
        QCOMPARE(f.Window->PanelText(TfrmMain::TPanel::NotDoneCaption), QStringLiteral("Unencrypted"));
        QCOMPARE(CountPanels(*f.Window), (QStringList{"0", "2", "0"}));
        QCOMPARE(ReadFileBytes(f.Files() / "data/sub/a.txt"), plain);
        QVERIFY(ReadFileBytes(f.Files() / "data/sub/a_encpt.txt") != plain);
        // The start line records the file count, the rule name and the output policy.
        QVERIFY(f.Logged("Encrypt: start, files=2 rule=Everything whole outputIndex=1"));
        const auto messages = f.LogMessages();
        // Only the prefix and the suffix are checked, because dest in the middle depends on the
        // scratch folder.
        QVERIFY(std::any_of(messages.begin(), messages.end(), [](const std::string& line) {
            return line.starts_with("Encrypt: done, dest=") &&
                   line.ends_with("ignored=0 encrypted=2 unencrypted=0");
        }));

        // The encrypted files back into a fixed folder, the tree below the base kept.
        const std::filesystem::path back = f.Files() / "back";
        // Changing the module fields between runs switches the policy without a new window. The
        // next run reads the new values.
        f.Module.OutputIndex = 2;
        f.Module.CustomPath = back.string();
        f.Action("actNew")->trigger();
        // Only the encrypted file is listed. With a fixed folder its name is kept as a_encpt.txt,
        // with no _decpt added.
        f.Window->AddPaths({(f.Files() / "data/sub/a_encpt.txt").string()});
        QVERIFY(RunAndWait(f, "actDecryptFiles"));
        QCOMPARE(Statuses(*f.Window), QStringList{"Decrypted"});
        QCOMPARE(f.Window->PanelText(TfrmMain::TPanel::DoneCaption), QStringLiteral("Decrypted"));
        QCOMPARE(f.Window->PanelText(TfrmMain::TPanel::NotDoneCaption), QStringLiteral("Undecrypted"));
        QCOMPARE(CountPanels(*f.Window), (QStringList{"0", "1", "0"}));
        // The base of a single added file is its own folder, so no subfolder appears under back.
        QCOMPARE(Tree(back), std::vector<std::string>{"a_encpt.txt"});
        QCOMPARE(ReadFileBytes(back / "a_encpt.txt"), plain);
    }

    void fixedFolderMirrorsTheTreeBelowTheBase() {
        // The folder is declared before the fixture, so it outlives the window that writes into
        // it.
        const TScratchFolder out;
        TWindowFixture f(Settings(2, out.Path().string()), kRules);
        f.MakeFile("data/x/y/deep.txt", "deep");
        f.MakeFile("alone.txt", "alone");
        f.Window->AddFolder(Q(f.Files() / "data"));
        f.Window->AddPaths({(f.Files() / "alone.txt").string()});
        SetPassword(f, QStringLiteral("pw"));
        QVERIFY(RunAndWait(f, "actEncryptFiles"));
        // data/x/y/deep.txt keeps x/y below the base data. alone.txt, added on its own, lands at
        // the top of the output folder. The second check shows the sources untouched.
        QCOMPARE(Tree(out.Path()), (std::vector<std::string>{"alone.txt", "x/y/deep.txt"}));
        QCOMPARE(Tree(f.Files()), (std::vector<std::string>{"alone.txt", "data/x/y/deep.txt"}));
    }

    // Policy 0 asks for the folder on each run.
    void askedFolderOrNone() {
        TWindowFixture f(Settings(0), kRules);
        f.MakeFile("src/a.txt", "a");
        f.Window->AddFolder(Q(f.Files() / "src"));
        SetPassword(f, QStringLiteral("pw"));

        // Cancelled picker: nothing written, nothing said, a warning logged.
        f.Action("actEncryptFiles")->trigger();
        // No folder answer is queued, so the picker counts as cancelled and no run starts.
        QVERIFY(!f.Window->IsRunning());
        QCOMPARE(f.Prompts.Kinds(), QStringList{"folder"});
        QVERIFY(f.Logged("Encrypt: no destination path, operation cancelled"));
        QCOMPARE(Tree(f.Files()), std::vector<std::string>{"src/a.txt"});

        // The queued answer is used by the next folder picker.
        const std::filesystem::path picked = f.Files() / "picked";
        std::filesystem::create_directories(picked);
        f.Prompts.Folders = {Q(picked)};
        QVERIFY(RunAndWait(f, "actEncryptFiles"));
        // Into an asked folder the name is kept, with no _encpt suffix.
        QCOMPARE(Tree(picked), std::vector<std::string>{"a.txt"});

        // An output policy the program does not know: no run either.
        f.Module.OutputIndex = 5;
        // Cleared so that the emptiness check below covers only the Decrypt attempt.
        f.Prompts.Shown.clear();
        f.Action("actDecryptFiles")->trigger();
        QVERIFY(!f.Window->IsRunning());
        // An unknown policy opens no picker and shows no box. Only the log line tells of it.
        QVERIFY(f.Prompts.Shown.empty());
        QVERIFY(f.Logged("Decrypt: no destination path, operation cancelled"));
    }

    void failedRowShowsItsErrorAndCountsAsNotDone() {
        TWindowFixture f(Settings(1), kRules);
        f.MakeFile("d/a.txt", "a");
        f.MakeFile("d/b.txt", "b");
        f.MakeFile("d/c.txt", "c");
        f.Window->AddFolder(Q(f.Files() / "d"));
        // Deleted after listing, so the row exists while its source is gone.
        std::filesystem::remove(f.Files() / "d/b.txt");
        SetPassword(f, QStringLiteral("pw"));
        QVERIFY(RunAndWait(f, "actEncryptFiles"));
        // The middle count is the two rows done and the last count the one that failed.
        QCOMPARE(CountPanels(*f.Window), (QStringList{"0", "2", "1"}));
        const QModelIndex status = f.Window->Files().index(1, TFileListModel::ColStatus);
        const QString tooltip = ShownToolTip(f.Window->Files().data(status, Qt::ToolTipRole).toString());
        QVERIFY2(tooltip.contains(Q(f.Files() / "d/b.txt")), qPrintable(tooltip));
        // A row that succeeded has no tooltip at all: a null QVariant, not an empty string.
        QCOMPARE(
            f.Window->Files().data(f.Window->Files().index(0, TFileListModel::ColStatus), Qt::ToolTipRole),
            QVariant());
        // Under this rule the failure is shown only in the row, with no box, unlike the Text only
        // run below.
        QVERIFY(f.Prompts.Shown.empty());
    }

    void listBatchThatStopsShowsItsErrorAndKeepsThePanels() {
        TWindowFixture f(Settings(1), kRules);
        f.MakeFile("d/a.txt", "a");
        f.MakeFile("d/b.txt", "b");
        f.Window->AddFolder(Q(f.Files() / "d"));
        // Index 1 is Text only. This run stops at the failing file with an error box instead of
        // going on to the next row.
        f.Find<QComboBox>("scbbRule")->setCurrentIndex(1);
        // a.txt is row 0, so the run stops before b.txt is reached.
        std::filesystem::remove(f.Files() / "d/a.txt");
        SetPassword(f, QStringLiteral("pw"));
        // Made before the run, so the watch sees the progress dialog hide.
        TProgressHideWatch watch(f.Prompts);
        QVERIFY(RunAndWait(f, "actEncryptFiles"));
        // Exactly one box, the error.
        QCOMPARE(f.Prompts.Kinds(), QStringList{"error"});
        QVERIFY2(f.Prompts.Shown[0].Text.contains(QStringLiteral("a.txt")),
                 qPrintable(f.Prompts.Shown[0].Text));
        // The progress dialog was gone before the error box came.
        QCOMPARE(watch.ShownAtHide, std::vector<std::size_t>{0});
        // The failing row shows that it failed and why; the row not reached is as it was.
        QCOMPARE(Statuses(*f.Window), (QStringList{"Unencrypt", ""}));
        // The failed row's tooltip names its file. The row not reached keeps an empty tooltip.
        QVERIFY2(StatusTip(*f.Window, 0).contains(QStringLiteral("a.txt")),
                 qPrintable(StatusTip(*f.Window, 0)));
        QCOMPARE(StatusTip(*f.Window, 1), QString());
        // When such a run stops, the count panels stay blank instead of showing partial numbers.
        QCOMPARE(CountPanels(*f.Window), (QStringList{"", "", ""}));
        // The command is usable again once the stopped run has ended.
        QVERIFY(f.Action("actEncryptFiles")->isEnabled());
    }

    // The box of a list batch stopped by a wrong password tells it in the window's
    // language, as the row does, and names the file.
    void wrongPasswordBoxIsInTheWindowsLanguage() {
        const TScratchFolder out;
        // The AESOption section sets PaddingMode=1 for both runs of this test.
        TWindowFixture f(Settings(2, out.Path().string()) + "[AESOption]\nPaddingMode=1\n", kRules);
        // 31 bytes take a single padding byte: a wrong password is always seen.
        f.MakeFile("d/a.txt", "thirty-one bytes of plain text.");
        // The first run uses rule index 0 into the fixed folder, which keeps the name a.txt.
        f.Window->AddFolder(Q(f.Files() / "d"));
        SetPassword(f, QStringLiteral("pw"));
        QVERIFY(RunAndWait(f, "actEncryptFiles"));
        QCOMPARE(Tree(out.Path()), std::vector<std::string>{"a.txt"});

        // A scratch folder holding one language file. Apply with index 1 and that folder must
        // succeed, or the language check means nothing.
        const TScratchFolder languages;
        WriteFileBytes(
            languages.Path() / "CHS.txt",
            "!LanguageID=2052\nSCnLangErrWrongPassword=\xe5\xaf\x86\xe7\xa0\x81\xe9\x94\x99\xe8\xaf\xaf\n");
        TLanguageManager language(qApp);
        QVERIFY(language.Apply(1, {Q(languages.Path())}));
        // Read back through MsgText so the comparison uses the text the manager set. It is then
        // pinned to the bytes written above.
        const QString translated = MsgText(SCnLangErrWrongPassword);
        QCOMPARE(translated, QString::fromUtf8("\xe5\xaf\x86\xe7\xa0\x81\xe9\x94\x99\xe8\xaf\xaf"));
        // A new list holding only the encrypted output, decrypted under Text only with a wrong
        // password.
        f.Action("actNew")->trigger();
        f.Window->AddFolder(Q(out.Path()));
        f.Find<QComboBox>("scbbRule")->setCurrentIndex(1);
        SetPassword(f, QStringLiteral("not the password"));
        f.Prompts.Shown.clear();
        QVERIFY(RunAndWait(f, "actDecryptFiles"));
        // The language is reset before the checks, so a failing QCOMPARE, which returns at once,
        // cannot leave it applied for the tests that follow.
        language.Apply(0, {});

        QCOMPARE(f.Prompts.Kinds(), QStringList{"error"});
        const QString shown = f.Prompts.Shown[0].Text;
        QVERIFY2(shown.contains(translated), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("a.txt")), qPrintable(shown));
        // The English wording must be absent, so the box was built from the translated text alone.
        QVERIFY2(!shown.contains(QStringLiteral("Wrong password")), qPrintable(shown));
    }

    // One row for each output policy.
    void ruleThatCannotRunIsShownBeforeAnyFile_data() {
        QTest::addColumn<int>("outputIndex");
        QTest::newRow("folder asked") << 0;
        QTest::newRow("beside the sources") << 1;
        QTest::newRow("fixed folder") << 2;
    }

    // The rule's error comes first: no folder is asked for a run that cannot start.
    void ruleThatCannotRunIsShownBeforeAnyFile() {
        // A folder answer is queued, so under policy 0 a picker would have been answered. Kinds
        // holding only error proves none was opened.
        QFETCH(int, outputIndex);
        const TScratchFolder out;
        TWindowFixture f(Settings(outputIndex, out.Path().string()), kRules);
        f.Prompts.Folders = {Q(out.Path())};
        f.MakeFile("d/a.txt", "a");
        f.Window->AddFolder(Q(f.Files() / "d"));
        // Index 2 is Broken. Its error must name the rule.
        f.Find<QComboBox>("scbbRule")->setCurrentIndex(2);
        SetPassword(f, QStringLiteral("pw"));
        f.Action("actEncryptFiles")->trigger();
        QVERIFY(!f.Window->IsRunning());
        QCOMPARE(f.Prompts.Kinds(), QStringList{"error"});
        QVERIFY2(f.Prompts.Shown[0].Text.contains(QStringLiteral("Broken")),
                 qPrintable(f.Prompts.Shown[0].Text));
        // Nothing was written, under any policy.
        QCOMPARE(Tree(f.Files()), std::vector<std::string>{"d/a.txt"});
    }

    // Of two rules of one name, the one chosen in the box runs; when the rule file
    // has another rule at that place by the time of the run, the run is refused.
    void theRuleChosenAmongRulesOfOneNameRunsAndARuleMovedAwayIsRefused() {
        // Two sections whose names differ only in case. Index 1 picks the second, dup, which
        // matches .txt only, so b.png is written out as b_encpt.png yet shows Unencrypt.
        TWindowFixture f(Settings(1),
                         "[Dup]\nEncryptMethod=0\n[dup]\nEncryptFileSW=1\nEncryptFileType=.txt\n");
        f.MakeFile("d/a.txt", "a");
        f.MakeFile("d/b.png", "b");
        f.Window->AddFolder(Q(f.Files() / "d"));
        f.Find<QComboBox>("scbbRule")->setCurrentIndex(1);
        SetPassword(f, QStringLiteral("pw"));
        QVERIFY(RunAndWait(f, "actEncryptFiles"));
        // No box of any kind came.
        QCOMPARE(f.Prompts.Kinds(), QStringList{});
        QCOMPARE(Statuses(*f.Window), (QStringList{"Encrypted", "Unencrypt"}));
        QCOMPARE(Tree(f.Files() / "d"),
                 (std::vector<std::string>{"a.txt", "a_encpt.txt", "b.png", "b_encpt.png"}));

        // The rule file now holds Other at place 1. The box still holds dup at that index, so the
        // run is refused with the moved-rule message naming dup.
        WriteFileBytes(f.DataFolder() / "Rule.ini", "[Dup]\nEncryptMethod=0\n[Other]\n[dup]\n");
        f.Action("actEncryptFiles")->trigger();
        QVERIFY(!f.Window->IsRunning());
        QCOMPARE(f.Prompts.Kinds(), QStringList{"error"});
        QCOMPARE(f.Prompts.Shown[0].Text, QString::fromStdString(FormatMsg(SCnLangErrRuleMoved, {"dup"})));
        // Nothing new was written by the refused run.
        QCOMPARE(Tree(f.Files() / "d"),
                 (std::vector<std::string>{"a.txt", "a_encpt.txt", "b.png", "b_encpt.png"}));
    }

    void inputsAreOffWhileARunsAndCancelLeavesNoPartialOutput() {
        TWindowFixture f(Settings(1), kRules);
        f.MakeFile("d/a.txt", "small");
        // 1 << 30 bytes, that is 1 GiB. This keeps the run busy long enough to check the controls
        // and to cancel mid-file.
        MakeLargeFile(f.Files() / "d/big.bin", std::uintmax_t{1} << 30);
        f.MakeFile("d/z.txt", "not reached");
        f.Window->AddFolder(Q(f.Files() / "d"));
        SetPassword(f, QStringLiteral("pw"));
        // Attached before the trigger so the finish signal after Cancel is counted.
        QSignalSpy finished(f.Window.get(), &TfrmMain::RunFinished);
        f.Action("actEncryptFiles")->trigger();
        // The run is still going right after the trigger returns, so the checks below see the
        // controls as they are during a run.
        QVERIFY(f.Window->IsRunning());
        for (const char* command :
             {"actEncryptFiles", "actDecryptFiles", "actPreview", "actNew", "actRemove", "actAddFiles",
              "actPaste", "actSetting", "actReadDefaultSettings", "actGetPassword"}) {
            QVERIFY2(!f.Action(command)->isEnabled(), command);
        }
        QVERIFY(!f.Find<QLineEdit>("sedtPassword")->isEnabled());
        QVERIFY(!f.Find<QComboBox>("scbbRule")->isEnabled());
        // Select All stays usable during a run.
        QVERIFY(f.Action("actSelectAll")->isEnabled());

        // Rows sort as a.txt, big.bin, z.txt. Waiting until the position inside big.bin is past 0
        // makes the cancel land in the middle of that file, after a.txt is done.
        QTRY_VERIFY_WITH_TIMEOUT(f.Window->Worker().CurrentProgress().filePosition > 0, 20000);
        f.Window->Worker().Cancel();
        QVERIFY(finished.wait(30000));
        // a.txt is done. The stopped file and z.txt keep blank statuses.
        QCOMPARE(Statuses(*f.Window), (QStringList{"Encrypted", "", ""}));
        QCOMPARE(CountPanels(*f.Window), (QStringList{"0", "1", "0"}));
        // The file stopped in and the one not reached are not done, and the log says
        // the run was cancelled.
        QCOMPARE(f.Window->PanelText(TfrmMain::TPanel::Note), QStringLiteral("2 file(s) not done"));
        // The logged destination ends with a slash.
        const std::string dest = (f.Files() / "d").string() + "/";
        QVERIFY(f.Logged("Encrypt: cancelled, dest=" + dest + " done=1 notDone=2"));
        const auto messages = f.LogMessages();
        QVERIFY(std::none_of(messages.begin(), messages.end(),
                             [](const std::string& line) { return line.starts_with("Encrypt: done"); }));
        // No partial output of big.bin is left, and z.txt was never started.
        QCOMPARE(Tree(f.Files() / "d"),
                 (std::vector<std::string>{"a.txt", "a_encpt.txt", "big.bin", "z.txt"}));
        for (const char* command :
             {"actEncryptFiles", "actPreview", "actNew", "actAddFiles", "actPaste", "actGetPassword"}) {
            QVERIFY2(f.Action(command)->isEnabled(), command);
        }
        QVERIFY(f.Find<QLineEdit>("sedtPassword")->isEnabled());
    }

    void closingDuringARunStopsItThenCloses() {
        TWindowFixture f(Settings(1), kRules);
        MakeLargeFile(f.Files() / "d/big.bin", std::uintmax_t{1} << 30);
        f.Window->AddFolder(Q(f.Files() / "d"));
        SetPassword(f, QStringLiteral("pw"));
        QSignalSpy finished(f.Window.get(), &TfrmMain::RunFinished);
        f.Action("actEncryptFiles")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(f.Window->Worker().CurrentProgress().filePosition > 0, 20000);
        f.Window->close();
        // Closing during a run does not hide the window at once, and the closing line is not
        // logged yet.
        QVERIFY(f.Window->isVisible());
        QVERIFY(!f.Logged("Main form closing, flush log"));
        QVERIFY(finished.wait(30000));
        // Polled, because the window goes only after the run has finished, not inside the close
        // call.
        QTRY_VERIFY(!f.Window->isVisible());
        QVERIFY(f.Logged("Main form closing, flush log"));
        // No partial output is left after the cancelled run.
        QCOMPARE(Tree(f.Files() / "d"), std::vector<std::string>{"big.bin"});
    }

    void previewShowsThePlanAndWritesNothing() {
        TWindowFixture f(Settings(1), kRules);
        f.MakeFile("d/a.txt", "a");
        f.MakeFile("d/b.png", "b");
        // Left by an earlier run: the plan says the run replaces it.
        f.MakeFile("d/a_decpt.txt", "an earlier output");
        // Only the two sources are listed. a_decpt.txt is the earlier output, not a row.
        f.Window->AddPaths({(f.Files() / "d/a.txt").string(), (f.Files() / "d/b.png").string()});
        f.Find<QComboBox>("scbbRule")->setCurrentIndex(1);
        QStringList encryptPlan;
        QStringList decryptPlan;
        // Called with the dialog that actPreview opens. The cast relies on that dialog being the
        // preview.
        f.Prompts.OnDialog = [&](QDialog& dialog) {
            auto& preview = static_cast<TfrmPreview&>(dialog);
            // Waits for PlanShown only while planning is still going on, since a plan that is
            // already shown would emit nothing more. Each row joins the columns from ColAction to
            // the last with a bar: action, output and note.
            const auto rows = [&] {
                QSignalSpy shown(&preview, &TfrmPreview::PlanShown);
                if (preview.IsPlanning()) {
                    shown.wait(10000);
                }
                QStringList lines;
                const TPlanModel& plan = preview.Plan();
                for (int i = 0; i < plan.rowCount(); ++i) {
                    QStringList cells;
                    for (int column = TPlanModel::ColAction; column < TPlanModel::ColumnCount; ++column) {
                        cells.append(plan.index(i, column).data().toString());
                    }
                    lines.append(cells.join(QLatin1Char('|')));
                }
                return lines;
            };
            encryptPlan = rows();
            // The same dialog switches its plan to Decrypt, and the rows are read again.
            preview.ShowDirection(TBatchDirection::Decrypt);
            decryptPlan = rows();
        };
        f.Action("actPreview")->trigger();
        const QString d = Q(f.Files() / "d");
        // Under Text only, a.txt is encrypted and b.png is copied. In the decrypt plan only
        // a_decpt.txt exists already, so only that row carries the Replaces a file note.
        QCOMPARE(encryptPlan, (QStringList{"Encrypt|" + d + "/a_encpt.txt|", "Copy|" + d + "/b_encpt.png|"}));
        QCOMPARE(decryptPlan, (QStringList{"Decrypt|" + d + "/a_decpt.txt|Replaces a file",
                                           "Copy|" + d + "/b_decpt.png|"}));
        // The preview wrote nothing, and the earlier output keeps its content.
        QCOMPARE(Tree(f.Files()), (std::vector<std::string>{"d/a.txt", "d/a_decpt.txt", "d/b.png"}));
        QCOMPARE(ReadFileBytes(f.Files() / "d/a_decpt.txt"), std::string("an earlier output"));
        // Statuses stay blank because the preview is not a run.
        QCOMPARE(Statuses(*f.Window), (QStringList{"", ""}));
    }

    void runOverExistingOutputsAsksOnce_data() {
        // The answer given to the single replace box.
        QTest::addColumn<bool>("replace");
        QTest::newRow("replace") << true;
        QTest::newRow("cancel") << false;
    }

    // Outputs that would replace files are asked about once, before anything starts.
    void runOverExistingOutputsAsksOnce() {
        QFETCH(bool, replace);
        const TScratchFolder out;
        TWindowFixture f(Settings(2, out.Path().string()), kRules);
        f.MakeFile("d/a.txt", "a");
        f.MakeFile("d/b.txt", "b");
        f.MakeFile("d/c.txt", "c");
        f.Window->AddFolder(Q(f.Files() / "d"));
        // Two of the three outputs already exist in the fixed folder. That is the count of 2 in
        // the box.
        WriteFileBytes(out.Path() / "a.txt", "kept unless replaced");
        WriteFileBytes(out.Path() / "c.txt", "kept unless replaced");
        SetPassword(f, QStringLiteral("pw"));
        f.Prompts.ReplaceAnswer = replace;
        QSignalSpy finished(f.Window.get(), &TfrmMain::RunFinished);
        f.Action("actEncryptFiles")->trigger();
        QCOMPARE(f.Prompts.Kinds(), QStringList{"replace"});
        // The folder is shown with a trailing slash.
        QCOMPARE(f.Prompts.Shown[0].Text,
                 QStringLiteral("2 output file(s) already exist in %1/. Replace them?").arg(Q(out.Path())));
        if (replace) {
            // Only a replace answer lets the run start and finish.
            QVERIFY(finished.wait(30000));
            QCOMPARE(Statuses(*f.Window), (QStringList{"Encrypted", "Encrypted", "Encrypted"}));
            QVERIFY(ReadFileBytes(out.Path() / "a.txt") != "kept unless replaced");
        } else {
            QVERIFY(!f.Window->IsRunning());
            // With cancel, RunFinished never fires: the run never began.
            QCOMPARE(finished.count(), 0);
            QCOMPARE(Statuses(*f.Window), (QStringList{"", "", ""}));
            QCOMPARE(Tree(out.Path()), (std::vector<std::string>{"a.txt", "c.txt"}));
            QCOMPARE(ReadFileBytes(out.Path() / "a.txt"), std::string("kept unless replaced"));
        }
    }

    // A name that only the decrypted content gives never replaces a file: the
    // restored file takes a numbered name and its row says which file was kept.
    void restoredNameKeepsTheExistingFile() {
        const TScratchFolder out;
        // The sealed subfolder does not exist yet. The run makes it, as the tree check shows.
        TWindowFixture f(Settings(2, (out.Path() / "sealed").string()), kRules);
        // The length argument keeps all four leading bytes, including the zero-valued high bits
        // after the first two, in the string.
        const std::string zip = std::string("PK\x03\x04", 4) + "the rest of an archive";
        f.MakeFile("d/arch.zip", zip);
        f.Window->AddPaths({(f.Files() / "d/arch.zip").string()});
        // Index 3 is Zip, so arch.zip is written out as sealed/arch.dat.
        f.Find<QComboBox>("scbbRule")->setCurrentIndex(3);
        SetPassword(f, QStringLiteral("pw"));
        QVERIFY(RunAndWait(f, "actEncryptFiles"));
        QCOMPARE(Tree(out.Path()), std::vector<std::string>{"sealed/arch.dat"});

        const std::filesystem::path back = out.Path() / "back";
        std::filesystem::create_directories(back);
        // A file already sits at the name that decrypting arch.dat leads to.
        WriteFileBytes(back / "arch.zip", "a newer archive");
        f.Module.CustomPath = back.string();
        f.Action("actNew")->trigger();
        f.Window->AddPaths({(out.Path() / "sealed/arch.dat").string()});
        QVERIFY(RunAndWait(f, "actDecryptFiles"));
        // No replace box was asked, because the restored file takes a numbered name instead.
        QVERIFY(f.Prompts.Shown.empty());
        QCOMPARE(Statuses(*f.Window), QStringList{"Decrypted"});
        QCOMPARE(ReadFileBytes(back / "arch.zip"), std::string("a newer archive"));
        // The existing file keeps its content. The restored bytes go to arch_decpt_2.zip.
        QCOMPARE(ReadFileBytes(back / "arch_decpt_2.zip"), zip);
        QCOMPARE(StatusTip(*f.Window, 0), Q(back / "arch.zip") +
                                              " exists already and was kept; the restored file is " +
                                              Q(back / "arch_decpt_2.zip"));
    }

    // Disabling the password box for a run must not hand the focus to Remember,
    // where a Space would toggle it; after the run the focus is back.
    void focusStaysOffTheCheckBoxesDuringARun() {
        TWindowFixture f(Settings(1), kRules);
        MakeLargeFile(f.Files() / "d/big.bin", std::uintmax_t{1} << 30);
        f.Window->AddFolder(Q(f.Files() / "d"));
        SetPassword(f, QStringLiteral("pw"));
        // The window must be active before focus checks mean anything on the offscreen platform.
        f.Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.Window.get()));
        auto* password = f.Find<QLineEdit>("sedtPassword");
        password->setFocus();
        // Polled, since the focus change arrives through events.
        QTRY_COMPARE(f.Window->focusWidget(), password);

        QSignalSpy finished(f.Window.get(), &TfrmMain::RunFinished);
        f.Action("actEncryptFiles")->trigger();
        QVERIFY(f.Window->IsRunning());
        // During the run the focus is on the file list, not on a check box.
        QCOMPARE(f.Window->focusWidget(), f.Find<QTreeView>("slstvwFiles"));
        f.Window->Worker().Cancel();
        QVERIFY(finished.wait(30000));
        // Once the run has ended, the focus returns to the password field.
        QCOMPARE(f.Window->focusWidget(), password);
    }
};

// Creates the application and runs each private slot as a test, once for each row of its _data
// slot.
QTEST_MAIN(WindowRunOffscreenTest)
#include "window_run_offscreen_test.moc"
