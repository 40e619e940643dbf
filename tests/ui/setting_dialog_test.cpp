// The settings dialog: what it shows, its dependent controls, the checks of Save in
// their order, what Save and Cancel do to the settings file, a settings file that
// cannot be written, and the window's commands that open it or reset the settings.

#include "ui/dialogs/setting_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/text/messages.h"
#include "ui/widgets/radio_group.h"
#include "window_fixture.h"

using namespace larkvault;
using namespace larkvault::test;

namespace {

// The dialog of a started window, shown as the Setting command shows it.
struct TDialogFixture {
    // Window is declared before Dialog, so it is built first. The dialog's module, prompts and
    // parent are therefore ready when the dialog is constructed.
    TDialogFixture() : Dialog(Window.Module, Window.Prompts, Window.Window.get()) {
        Dialog.show();
        // Prompts recorded while starting the window are cleared, so every test sees only the
        // prompts its own actions raise.
        Window.Prompts.Shown.clear();
    }

    template <typename T>
    T* Find(const char* name) const {
        T* found = Dialog.findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr) {
            // qFatal stops the run at once and names the missing control, instead of failing later
            // on a null pointer.
            qFatal("no control %s", name);
        }
        return found;
    }
    QLineEdit* Edit(const char* name) const { return Find<QLineEdit>(name); }
    QRadioButton* Option(const char* name) const { return Find<QRadioButton>(name); }
    TRadioGroup* Group(const char* name) const { return Find<TRadioGroup>(name); }
    void Save() const { Find<QPushButton>("sbtnSave")->click(); }
    // The window fixture's data folder holds the settings file that Save writes and the tests read
    // back.
    std::filesystem::path SettingsFile() const { return Window.DataFolder() / "Larkvault.ini"; }

    TWindowFixture Window;
    TfrmSetting Dialog;
};

// Indexed by OutputIndex. From the tests below: 0 is select before processing, 1 is use the
// original folder and 2 is the fixed folder.
constexpr const char* kOptions[] = {"srdbtnSelectOutput", "srdbtnUseOriginal", "srdbtnUseafixPath"};

// Enabled states of the suffix labels and boxes, then of the folder box and Browse.
QList<bool> DependentStates(const QDialog& dialog) {
    QList<bool> states;
    for (const char* name :
         {"slblEncSuffix", "sedtEncSuffix", "slblDecSuffix", "sedtDecSuffix", "sedtOutputPath", "sbtnPath"}) {
        // A missing name would give a null pointer here, so the names must match the dialog's
        // controls.
        states.append(dialog.findChild<QWidget*>(QString::fromLatin1(name))->isEnabled());
    }
    return states;
}

// Option 0 enables none of these controls, option 1 enables only the four suffix controls, and
// option 2 enables only the folder box and Browse.
const QList<bool> kDesignState{false, false, false, false, false, false};
const QList<bool> kSuffixesOn{true, true, true, true, false, false};
const QList<bool> kFolderOn{false, false, false, false, true, true};

}  // namespace

class SettingDialogTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheSettingsOfTheDataModule() {
        TWindowFixture window(
            "[AESOption]\nKeyBit=2\nMode=0\nKeyEncoding=0\nPaddingMode=0\n"
            "[Configure]\nOutputIndex=2\nEncSuffix=.e\nDecSuffix=.d\nCustomPath=/srv/out\n"
            "PswLow=0\nPswNum=1\nPswUpper=0\nKeepFileTime=0\n");
        // The dialog is not shown here; construction alone must load every value from the module.
        TfrmSetting dialog(window.Module, window.Prompts, window.Window.get());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Setting"));
        QCOMPARE(QString::fromLatin1(dialog.metaObject()->className()),
                 QStringLiteral("larkvault::TfrmSetting"));
        const auto group = [&](const char* name) {
            return dialog.findChild<TRadioGroup*>(QString::fromLatin1(name))->ItemIndex();
        };
        // Each radio group's index equals the number stored in the file; for example, KeyBit=2
        // gives index 2.
        QCOMPARE(group("srdgrpKeyBit"), 2);
        QCOMPARE(group("srdgrpMode"), 0);
        QCOMPARE(group("srdgrpKeyEncoding"), 0);
        QCOMPARE(group("srdgrpPadding"), 0);
        QVERIFY(dialog.findChild<QRadioButton*>(QStringLiteral("srdbtnUseafixPath"))->isChecked());
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("sedtEncSuffix"))->text(), QStringLiteral(".e"));
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("sedtDecSuffix"))->text(), QStringLiteral(".d"));
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("sedtOutputPath"))->text(),
                 QStringLiteral("/srv/out"));
        QCOMPARE(dialog.findChild<QCheckBox*>(QStringLiteral("schkbxLowcase"))->isChecked(), false);
        QCOMPARE(dialog.findChild<QCheckBox*>(QStringLiteral("schkbxNumber"))->isChecked(), true);
        QCOMPARE(dialog.findChild<QCheckBox*>(QStringLiteral("schkbxUppercase"))->isChecked(), false);
        QCOMPARE(dialog.findChild<QCheckBox*>(QStringLiteral("schkKeepFileTime"))->isChecked(), false);
        auto* save = dialog.findChild<QPushButton*>(QStringLiteral("sbtnSave"));
        // As the default button, Save is what Return presses (see enterSaves).
        QVERIFY(save->isDefault());
    }

    void dependentControlsFollowTheOption_data() {
        QTest::addColumn<int>("outputIndex");
        QTest::addColumn<int>("ticked");
        QTest::addColumn<QList<bool>>("states");
        // A ticked value of -1 means no option is toggled, so the states come from the stored
        // OutputIndex alone.
        QTest::newRow("shown with 0") << 0 << -1 << kDesignState;
        QTest::newRow("shown with 1") << 1 << -1 << kSuffixesOn;
        QTest::newRow("shown with 2") << 2 << -1 << kFolderOn;
        // OutputIndex 7 has no option. The dialog falls back to the first option, which gives the
        // design state (checked at the end of the test).
        QTest::newRow("shown with 7: the design state") << 7 << -1 << kDesignState;
        QTest::newRow("original ticked") << 0 << 1 << kSuffixesOn;
        QTest::newRow("fixed folder ticked") << 1 << 2 << kFolderOn;
        QTest::newRow("select before processing ticked") << 2 << 0 << kDesignState;
    }
    void dependentControlsFollowTheOption() {
        QFETCH(int, outputIndex);
        QFETCH(int, ticked);
        QFETCH(QList<bool>, states);
        TWindowFixture window;
        window.Module.OutputIndex = outputIndex;
        TfrmSetting dialog(window.Module, window.Prompts, window.Window.get());
        dialog.show();
        if (ticked >= 0) {
            // By the keyboard: the state follows the toggle, not a click.
            auto* option = dialog.findChild<QRadioButton*>(QString::fromLatin1(kOptions[ticked]));
            option->setFocus();
            // Space toggles the focused radio button.
            QTest::keyClick(option, Qt::Key_Space);
            QVERIFY(option->isChecked());
        }
        QCOMPARE(DependentStates(dialog), states);
        if (outputIndex == 7 && ticked < 0) {
            QVERIFY(dialog.findChild<QRadioButton*>(QStringLiteral("srdbtnSelectOutput"))->isChecked());
        }
    }

    void keyBytesLineFollowsTheKeySize_data() {
        QTest::addColumn<int>("shownIndex");
        QTest::addColumn<int>("chosenIndex");
        QTest::addColumn<QString>("line");
        // The byte count is the bit count divided by 8: 128/8=16, 192/8=24, 256/8=32.
        QTest::newRow("128 shown") << 0 << -1 << "A 128-bit key uses the first 16 bytes of the password";
        QTest::newRow("192 shown") << 1 << -1 << "A 192-bit key uses the first 24 bytes of the password";
        QTest::newRow("256 chosen") << 0 << 2 << "A 256-bit key uses the first 32 bytes of the password";
        QTest::newRow("192 chosen") << 2 << 1 << "A 192-bit key uses the first 24 bytes of the password";
        // An index outside 0..2 gives no line at all.
        QTest::newRow("none shown for KeyBit=5") << 5 << -1 << "";
    }
    void keyBytesLineFollowsTheKeySize() {
        QFETCH(int, shownIndex);
        QFETCH(int, chosenIndex);
        QFETCH(QString, line);
        TWindowFixture window;
        window.Module.KeyBitIdx = shownIndex;
        TfrmSetting dialog(window.Module, window.Prompts, window.Window.get());
        // Setting the group after construction checks that the line follows later changes, not
        // only the value shown at first.
        if (chosenIndex >= 0) {
            dialog.findChild<TRadioGroup*>(QStringLiteral("srdgrpKeyBit"))->SetItemIndex(chosenIndex);
        }
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("slblKeyBytes"))->text(), line);
    }

    // Every row ticks "Use original folder" first and types the suffixes while their
    // boxes are enabled, then the folder under "Use fixed folder", then ticks its option.
    void saveChecksInOrder_data() {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("encSuffix");
        QTest::addColumn<QString>("decSuffix");
        QTest::addColumn<QString>("folder");   // "dir", "file", "missing" or empty
        QTest::addColumn<QString>("message");  // empty: saved
        const QString input = QStringLiteral("Please input file suffix!");
        const QString tooLong = QStringLiteral("Suffix character should not exceed 8");
        const QString noDir = QStringLiteral("Please select a file directory!");
        const QString badDir = QStringLiteral("Please select a valid directory!");
        const QString slash = QStringLiteral("A file name suffix must not contain \"/\"!");
        // The limit is 8 characters: 8 passes and 9 fails.
        QTest::newRow("8 characters pass") << 1 << "12345678"
                                           << "_decpt"
                                           << ""
                                           << "";
        // These eight characters take 16 bytes in UTF-8. They still pass, so the check counts
        // characters rather than bytes.
        QTest::newRow("8 characters of 2 bytes each pass") << 1 << "äöüßéèàç"
                                                           << "_d"
                                                           << ""
                                                           << "";
        QTest::newRow("9 in the encrypt suffix") << 1 << "123456789"
                                                 << "_d"
                                                 << "" << tooLong;
        QTest::newRow("9 in the decrypt suffix") << 1 << "_e"
                                                 << "123456789"
                                                 << "" << tooLong;
        // Save stops at its first failed check, so only one message is shown.
        QTest::newRow("both empty: the first message only") << 1 << ""
                                                            << ""
                                                            << "" << input;
        QTest::newRow("decrypt suffix empty") << 1 << "_e"
                                              << ""
                                              << "" << input;
        // The encrypt suffix's length problem is reported before the decrypt suffix's emptiness.
        QTest::newRow("a long encrypt suffix before an empty decrypt one") << 1 << "123456789"
                                                                           << ""
                                                                           << "" << tooLong;
        // Option 0 skips the emptiness and length checks of the suffixes.
        QTest::newRow("select before processing never fails") << 0 << ""
                                                              << "123456789"
                                                              << ""
                                                              << "";
        QTest::newRow("fixed folder empty") << 2 << "_e"
                                            << "_d"
                                            << "" << noDir;
        QTest::newRow("fixed folder is a file") << 2 << "_e"
                                                << "_d"
                                                << "file" << badDir;
        QTest::newRow("fixed folder missing") << 2 << "_e"
                                              << "_d"
                                              << "missing" << badDir;
        // Option 2 does not check the suffixes for emptiness, so an empty encrypt suffix is saved.
        QTest::newRow("fixed folder after emptying a suffix") << 2 << ""
                                                              << "_d"
                                                              << "dir"
                                                              << "";
        QTest::newRow("a slash in the encrypt suffix") << 1 << "a/b"
                                                       << "_d"
                                                       << "" << slash;
        // The slash check still runs under option 0.
        QTest::newRow("a slash in the decrypt suffix, select before processing") << 0 << "_e"
                                                                                 << "../"
                                                                                 << "" << slash;
        QTest::newRow("a slash in a suffix, fixed folder") << 2 << "/"
                                                           << "_d"
                                                           << "dir" << slash;
        // Both checks fail here; the length message comes first.
        QTest::newRow("too long is told before the slash") << 1 << "1234/56789"
                                                           << "_d"
                                                           << "" << tooLong;
        // An empty fixed folder is reported before the slash in the suffix.
        QTest::newRow("the folder is told before the slash") << 2 << "/"
                                                             << "_d"
                                                             << "" << noDir;
    }
    void saveChecksInOrder() {
        QFETCH(int, option);
        QFETCH(QString, encSuffix);
        QFETCH(QString, decSuffix);
        QFETCH(QString, folder);
        QFETCH(QString, message);
        TDialogFixture f;
        // Raw bytes are captured, so a failed Save can be shown to leave the file untouched, byte
        // for byte.
        const std::string before = ReadFileBytes(f.SettingsFile());
        QString path;
        if (folder == QLatin1String("dir")) {
            std::filesystem::create_directories(f.Window.Files());
            path = Q(f.Window.Files());
        } else if (folder == QLatin1String("file")) {
            path = Q(f.Window.MakeFile("a.txt", "a"));
        } else if (folder == QLatin1String("missing")) {
            path = Q(f.Window.Files() / "missing");
        }
        // Ticking an option with click() is what enables its boxes. Each box is filled while it is
        // enabled, and the chosen option is ticked last.
        f.Option("srdbtnUseOriginal")->click();
        f.Edit("sedtEncSuffix")->setText(encSuffix);
        f.Edit("sedtDecSuffix")->setText(decSuffix);
        f.Option("srdbtnUseafixPath")->click();
        f.Edit("sedtOutputPath")->setText(path);
        f.Option(kOptions[option])->click();
        f.Save();

        if (message.isEmpty()) {
            QCOMPARE(f.Window.Prompts.Kinds(), QStringList());
            QCOMPARE(f.Dialog.result(), int(QDialog::Accepted));
            // OutputIndex is stored as the option's number, for example "1" for the original
            // folder.
            QCOMPARE(f.Window.Setting("Configure", "OutputIndex"), std::to_string(option));
            QCOMPARE(QString::fromStdString(f.Window.Setting("Configure", "EncSuffix")), encSuffix);
            QCOMPARE(QString::fromStdString(f.Window.Setting("Configure", "DecSuffix")), decSuffix);
            // A successful Save also updates the in-memory module, not only the file.
            QCOMPARE(QString::fromStdString(f.Window.Module.EncSuffix), encSuffix);
        } else {
            // A failed check raises exactly one information prompt with the check's message. The
            // dialog stays open, the typed text is kept, nothing is written, and the failure is
            // logged.
            QCOMPARE(f.Window.Prompts.Kinds(), QStringList{QStringLiteral("information")});
            QCOMPARE(f.Window.Prompts.Shown[0].Caption, QStringLiteral("Information"));
            QCOMPARE(f.Window.Prompts.Shown[0].Text, message);
            QVERIFY(f.Dialog.isVisible());
            QVERIFY(f.Dialog.result() != QDialog::Accepted);
            QCOMPARE(f.Edit("sedtEncSuffix")->text(), encSuffix);
            QVERIFY(ReadFileBytes(f.SettingsFile()) == before);
            QVERIFY(f.Window.Logged("Setting: validation failed, msg=" + message.toStdString()));
        }
    }

    void saveWritesEveryValueAndLogs() {
        TDialogFixture f;
        std::filesystem::create_directories(f.Window.Files());
        // Every group is moved to a value different from the defaults the cancel test shows, so
        // each stored value proves it was written.
        f.Group("srdgrpKeyBit")->SetItemIndex(2);
        f.Group("srdgrpMode")->SetItemIndex(0);
        f.Group("srdgrpKeyEncoding")->SetItemIndex(0);
        f.Group("srdgrpPadding")->SetItemIndex(0);
        f.Option("srdbtnUseafixPath")->click();
        // The queued answer is returned by the folder prompt that Browse raises, and it is put
        // into the folder box.
        f.Window.Prompts.Folders.push_back(Q(f.Window.Files()));
        f.Find<QPushButton>("sbtnPath")->click();
        QCOMPARE(f.Edit("sedtOutputPath")->text(), Q(f.Window.Files()));
        // Disabled boxes are stored as they stand, unchecked.
        f.Edit("sedtEncSuffix")->setText(QStringLiteral("_x"));
        f.Find<QCheckBox>("schkbxLowcase")->setChecked(false);
        f.Find<QCheckBox>("schkbxUppercase")->setChecked(false);
        QVERIFY2(f.Find<QCheckBox>("schkKeepFileTime")->isChecked(), "on by default");
        f.Find<QCheckBox>("schkKeepFileTime")->setChecked(false);
        f.Save();

        QCOMPARE(f.Window.Prompts.Kinds(), QStringList{QStringLiteral("folder")});
        QCOMPARE(f.Dialog.result(), int(QDialog::Accepted));
        // DecSuffix keeps its default "_decpt". PswNum stays "1" because it was never unticked.
        const std::map<std::pair<std::string, std::string>, std::string> expected{
            {{"AESOption", "KeyBit"}, "2"},         {{"AESOption", "Mode"}, "0"},
            {{"AESOption", "KeyEncoding"}, "0"},    {{"AESOption", "PaddingMode"}, "0"},
            {{"Configure", "OutputIndex"}, "2"},    {{"Configure", "EncSuffix"}, "_x"},
            {{"Configure", "DecSuffix"}, "_decpt"}, {{"Configure", "CustomPath"}, f.Window.Files().string()},
            {{"Configure", "PswLow"}, "0"},         {{"Configure", "PswNum"}, "1"},
            {{"Configure", "PswUpper"}, "0"},       {{"Configure", "KeepFileTime"}, "0"},
        };
        for (const auto& [key, value] : expected) {
            QCOMPARE(f.Window.Setting(key.first, key.second), value);
        }
        QCOMPARE(f.Window.Module.KeyBitIdx, 2);
        QCOMPARE(f.Window.Module.CustomPath, f.Window.Files().string());
        QVERIFY(!f.Window.Module.PswLow && f.Window.Module.PswNum && !f.Window.Module.PswUpper);
        QVERIFY(!f.Window.Module.KeepFileTime);
        // Booleans are logged as True and False; the output number and the suffixes are logged as
        // stored.
        QVERIFY(f.Window.Logged(
            "Setting saved: keyBit=2 mode=0 encoding=0 padding=0 output=2 encSuffix=_x "
            "decSuffix=_decpt customPath=" +
            f.Window.Files().string() + " pswLow=False pswNum=True pswUpper=False keepFileTime=False"));
    }

    void browseCancelledKeepsTheFolder() {
        TDialogFixture f;
        f.Option("srdbtnUseafixPath")->click();
        f.Edit("sedtOutputPath")->setText(QStringLiteral("/typed"));
        // No folder answer is queued, so the prompt acts as cancelled. The typed path must
        // survive.
        f.Find<QPushButton>("sbtnPath")->click();
        QCOMPARE(f.Window.Prompts.Kinds(), QStringList{QStringLiteral("folder")});
        QCOMPARE(f.Edit("sedtOutputPath")->text(), QStringLiteral("/typed"));
    }

    void cancelLeavesTheFileByteForByte_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }
    void cancelLeavesTheFileByteForByte() {
        QFETCH(bool, escape);
        TDialogFixture f;
        const std::string before = ReadFileBytes(f.SettingsFile());
        // These edits change the module only if Save runs.
        f.Group("srdgrpKeyBit")->SetItemIndex(2);
        f.Group("srdgrpPadding")->SetItemIndex(0);
        f.Option("srdbtnUseOriginal")->click();
        f.Edit("sedtEncSuffix")->setText(QStringLiteral("_y"));
        f.Find<QCheckBox>("schkbxNumber")->setChecked(false);
        if (escape) {
            // Escape is sent to an edit box and must still reject the dialog.
            QTest::keyClick(f.Edit("sedtEncSuffix"), Qt::Key_Escape);
        } else {
            f.Find<QPushButton>("sbtnCancel")->click();
        }
        QCOMPARE(f.Dialog.result(), int(QDialog::Rejected));
        QVERIFY(!f.Dialog.isVisible());
        QVERIFY(ReadFileBytes(f.SettingsFile()) == before);
        // The module keeps its defaults, shown here: key index 0, suffix "_encpt" and numbers
        // ticked.
        QCOMPARE(f.Window.Module.KeyBitIdx, 0);
        QCOMPARE(f.Window.Module.EncSuffix, std::string("_encpt"));
        QVERIFY(f.Window.Module.PswNum);
        QCOMPARE(f.Window.Prompts.Kinds(), QStringList());
    }

    void enterSaves() {
        TDialogFixture f;
        f.Group("srdgrpMode")->SetItemIndex(0);
        // Return in an edit box presses the default Save button.
        QTest::keyClick(f.Edit("sedtEncSuffix"), Qt::Key_Return);
        QCOMPARE(f.Dialog.result(), int(QDialog::Accepted));
        QCOMPARE(f.Window.Setting("AESOption", "Mode"), std::string("0"));
    }

    void unwritableSettingsFileKeepsTheDialogOpen() {
        TDialogFixture f;
        // A folder where the settings file was: nothing can be written there.
        std::filesystem::remove(f.SettingsFile());
        std::filesystem::create_directory(f.SettingsFile());
        f.Group("srdgrpKeyBit")->SetItemIndex(1);
        f.Save();
        // The write failure is reported as an error prompt that contains the settings path.
        QCOMPARE(f.Window.Prompts.Kinds(), QStringList{QStringLiteral("error")});
        QVERIFY2(f.Window.Prompts.Shown[0].Text.contains(Q(f.SettingsFile())),
                 qPrintable(f.Window.Prompts.Shown[0].Text));
        QVERIFY(f.Dialog.isVisible());
        QVERIFY(f.Dialog.result() != QDialog::Accepted);
        // The dialog keeps the chosen values, so Save can be tried again.
        QCOMPARE(f.Group("srdgrpKeyBit")->ItemIndex(), 1);
        QVERIFY(std::filesystem::is_directory(f.SettingsFile()));
        // What was copied before the write stays in effect for this session.
        QCOMPARE(f.Window.Module.KeyBitIdx, 1);
    }

    void settingCommandOpensTheDialogForTheNextPassword() {
        TWindowFixture f;
        // The hook runs inside the command: it picks key index 2 and presses Save before the
        // command returns.
        f.Prompts.OnDialog = [](QDialog& dialog) {
            QVERIFY(qobject_cast<TfrmSetting*>(&dialog) != nullptr);
            QVERIFY(dialog.parentWidget() != nullptr);
            dialog.findChild<TRadioGroup*>(QStringLiteral("srdgrpKeyBit"))->SetItemIndex(2);
            dialog.findChild<QPushButton*>(QStringLiteral("sbtnSave"))->click();
        };
        f.Action("actSetting")->trigger();
        QCOMPARE(f.Prompts.Kinds(), QStringList{QStringLiteral("dialog")});
        QCOMPARE(f.Prompts.Shown[0].Caption, QStringLiteral("Setting"));
        QCOMPARE(f.Setting("AESOption", "KeyBit"), std::string("2"));
        f.Action("actGetPassword")->trigger();
        // Key index 2 is a 256-bit key, which uses 32 bytes, so the next generated password is 32
        // characters long.
        QCOMPARE(f.Find<QLineEdit>("sedtPassword")->text().size(), 32);
    }

    void readDefaultSettingsMovesTheThemeCheck() {
        // SkinIndex=2 starts the window with the dark theme action checked.
        TWindowFixture f("[Configure]\nSkinIndex=2\n");
        QVERIFY(f.Action("actDarkTheme")->isChecked());
        // A true answer confirms the reset prompt.
        f.Prompts.Answer = true;
        f.Action("actReadDefaultSettings")->trigger();
        // The reset writes SkinIndex 0 and moves the check from the dark theme action to the Win
        // theme action.
        QCOMPARE(f.Setting("Configure", "SkinIndex"), std::string("0"));
        QVERIFY(f.Action("actWinTheme")->isChecked());
        QVERIFY(!f.Action("actDarkTheme")->isChecked());
    }
};

// QTEST_MAIN supplies main(). The .moc include is needed for the Q_OBJECT class declared in this
// file.
QTEST_MAIN(SettingDialogTest)
#include "setting_dialog_test.moc"
