// The language manager: reading language files, choosing the language, and
// translating windows, dialogs and messages from a small language file.

#include "ui/language/language_manager.h"

#include <sys/stat.h>

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/text/messages.h"
#include "ui/language/language_choice.h"
#include "ui/language/language_table.h"
#include "ui/list/file_facts.h"
#include "ui/list/file_list_model.h"
#include "ui/widgets/radio_group.h"
#include "window_fixture.h"

using namespace larkvault;
using namespace larkvault::test;

namespace larkvault {

// A dialog of the habit of the program's own, made after the language is applied.
class TfrmSample : public QDialog {
    Q_OBJECT
public:
    // Gives the language file a form class of its own, built entirely in code with English words:
    // a title, a radio group with two items, and an edit whose placeholder is addressed as its
    // Text key. aDialogMadeAfterwardsShowsTranslated expects the manager to replace them when the
    // dialog is first shown.
    explicit TfrmSample(QWidget* parent = nullptr) : QDialog(parent) {
        setObjectName(QStringLiteral("frmSample"));
        setWindowTitle(QStringLiteral("Sample"));
        auto* layout = new QVBoxLayout(this);
        auto* choices = new TRadioGroup(QStringLiteral("Key Bit"),
                                        {QStringLiteral("128"), QStringLiteral("256")}, 2, this);
        choices->setObjectName(QStringLiteral("srdgrpSample"));
        auto* suffix = new QLineEdit(this);
        suffix->setObjectName(QStringLiteral("sedtSuffix"));
        suffix->setPlaceholderText(QStringLiteral("Suffix"));
        layout->addWidget(choices);
        layout->addWidget(suffix);
    }
};

}  // namespace larkvault

namespace {

QByteArray Utf8(const char* text) {
    return QByteArray(text);
}

// Writes the byte-order mark FF FE, then each UTF-16 code unit low byte first; U+52A0 becomes A0
// 52. QString already holds characters beyond the BMP as two surrogate units, so those are written
// the same way.
QByteArray Utf16LeWithMark(const QString& text) {
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// A folder holding one language file.
struct TLanguageFolder {
    // Writes the file into the scratch folder at once. The folder is held by this object, so a
    // test keeps the object alive until Apply has read it.
    TLanguageFolder(const char* name, const std::string& text) {
        WriteFileBytes(Scratch.Path() / name, text);
    }
    // A one-entry folder list, the form Apply takes.
    QStringList Folders() const { return {Q(Scratch.Path())}; }
    TScratchFolder Scratch;
};

// A small CHS file in UTF-8: two "!" description lines and a ";" comment line, which the reader
// leaves out; one line ending in CR LF; keys for main window texts and for TfrmSample; and four
// message texts. SCnLangFmtFileMsg has %d where the built-in text has %s, and
// SCnLangWnRestoreSetting holds a lower-case <br>.
const char* const kChinese =
    "!LanguageID=2052\n"
    "!LanguageName=\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87\n"
    "; TfrmMain\n"
    "TfrmMain.Caption=\xe4\xba\x91\xe9\x9b\x80\r\n"
    "TfrmMain.actEncryptFiles.Caption=\xe5\x8a\xa0\xe5\xaf\x86(&E)\n"
    "TfrmMain.actEncryptFiles.Hint="
    "\xe5\x8a\xa0\xe5\xaf\x86\xe5\x88\x97\xe8\xa1\xa8\xe4\xb8\xad\xe7\x9a\x84\xe6"
    "\x96\x87\xe4\xbb\xb6\n"
    "TfrmMain.mniFile.Caption=\xe6\x96\x87\xe4\xbb\xb6(&F)\n"
    "TfrmMain.slblPassword.Caption=\xe5\xaf\x86\xe7\xa0\x81(&P)\xef\xbc\x9a\n"
    "TfrmMain.slstvwFiles.Columns.1.Caption=\xe7\x8a\xb6\xe6\x80\x81\n"
    "TfrmMain.sstsbrMain.Panels.0.Text=\xe5\x88\x97\xe8\xa1\xa8\n"
    "TfrmMain.sedtPassword.AccessibleName=\xe5\xaf\x86\xe7\xa0\x81\n"
    "TfrmSample.Caption=\xe7\xa4\xba\xe4\xbe\x8b\n"
    "TfrmSample.srdgrpSample.Caption=\xe5\xaf\x86\xe9\x92\xa5\n"
    "TfrmSample.srdgrpSample.Items.1=256 \xe4\xbd\x8d\n"
    "TfrmSample.sedtSuffix.Text=\xe5\x90\x8e\xe7\xbc\x80\n"
    "SCnLangFmtTaskMsg=\xe5\xb7\xb2\xe5\xae\x8c\xe6\x88\x90/\xe6\x80\xbb\xe6\x95\xb0\xef\xbc\x9a%d/%d\n"
    "SCnLangFmtFileTypeOf=%s \xe6\x96\x87\xe4\xbb\xb6\n"
    "SCnLangFmtFileMsg=\xe5\xbd\x93\xe5\x89\x8d\xe6\x96\x87\xe4\xbb\xb6\xef\xbc\x9a%d\n"
    "SCnLangWnRestoreSetting=\xe6\x81\xa2\xe5\xa4\x8d<br>"
    "\xe5\x88\x9d\xe5\xa7\x8b\xe8\xae\xbe\xe7\xbd\xae\xef\xbc\x9f\n";

QString FromUtf8(const char* text) {
    return QString::fromUtf8(text);
}

}  // namespace

class LanguageManagerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RegisterLanguageStrings(); }
    // Tests make the manager with qApp as parent and never delete it, so it is looked up here;
    // deleting a null pointer does nothing when a test made none. ResetMessageTexts then puts back
    // the message texts that the last Apply replaced. QtTest calls this after every test function
    // and data row.
    void cleanup() {
        // Each test starts from the built-in English texts.
        delete qApp->findChild<TLanguageManager*>();
        ResetMessageTexts();
    }

    void readsTheEncodingsAndLineEnds_data() {
        QTest::addColumn<QByteArray>("bytes");
        // The same two entries in four byte forms. Every row must parse to the same table, so the
        // reader has to recognise both marks, accept UTF-8 without one, and take both CR LF and
        // LF.
        const QString text = QStringLiteral("A.b.Caption=\u52a0\u5bc6\r\nSCnLangEncrypt=x=y\n");
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        QTest::newRow("UTF-16 LE with mark") << Utf16LeWithMark(text);
        QTest::newRow("UTF-8 without mark") << text.toUtf8();
        // Only this row has no CR at all; the others keep the CR LF after the first entry.
        QTest::newRow("LF only") << QString(text).remove(QLatin1Char('\r')).toUtf8();
    }
    void readsTheEncodingsAndLineEnds() {
        QFETCH(QByteArray, bytes);
        const TLanguageTable table = ParseLanguageText(bytes);
        QCOMPARE(table.keys(), (QStringList{"A.b.Caption", "SCnLangEncrypt"}));
        QCOMPARE(table.value("A.b.Caption"), QStringLiteral("\u52a0\u5bc6"));
        // The key ends at the first "=": the value keeps the others.
        QCOMPARE(table.value("SCnLangEncrypt"), QStringLiteral("x=y"));
    }

    void readsEntriesByTheRules_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // <BR> turns into a newline in any letter case.
        QTest::newRow("<BR> upper case") << Utf8("K=one<BR>two") << "K"
                                         << "one\ntwo";
        QTest::newRow("<br> lower case") << Utf8("K=one<br>two") << "K"
                                         << "one\ntwo";
        QTest::newRow("<bR> mixed case") << Utf8("K=one<bR>two<Br>three") << "K"
                                         << "one\ntwo\nthree";
        // When a key repeats, the line read last gives its value.
        QTest::newRow("a later line wins") << Utf8("K=first\nK=second") << "K"
                                           << "second";
        // An empty value still makes an entry, so contains() is checked as well as the value.
        QTest::newRow("empty value") << Utf8("K=") << "K"
                                     << "";
    }
    void readsEntriesByTheRules() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const TLanguageTable table = ParseLanguageText(bytes);
        QVERIFY(table.contains(key));
        QCOMPARE(table.value(key), value);
    }

    void leavesOutDescriptionsAndLinesWithoutEquals() {
        const TLanguageTable table = ParseLanguageText(
            Utf8("!LanguageID=2052\n!TranslationAuthor=someone\n; TfrmMain\n\nno equals here\nK=v\n"));
        QCOMPARE(table.keys(), QStringList{"K"});
    }

    void choosesTheLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("override");
        QTest::addColumn<int>("index");
        // Index 1 is the language Apply reads from CHS.txt, and only zh_CN picks it; zh_TW and
        // every other locale fall to 0. An override of exactly "CHS" or "ENU" wins over the
        // locale, while any other value, lower case included, leaves the locale's choice.
        QTest::newRow("zh_CN") << "zh_CN" << QByteArray() << 1;
        QTest::newRow("zh_TW") << "zh_TW" << QByteArray() << 0;
        QTest::newRow("en_US") << "en_US" << QByteArray() << 0;
        QTest::newRow("fr_FR") << "fr_FR" << QByteArray() << 0;
        QTest::newRow("CHS over en_US") << "en_US" << QByteArray("CHS") << 1;
        QTest::newRow("ENU over zh_CN") << "zh_CN" << QByteArray("ENU") << 0;
        QTest::newRow("unknown value ignored") << "zh_CN" << QByteArray("DEU") << 1;
        QTest::newRow("lower case is no name") << "en_US" << QByteArray("chs") << 0;
    }
    void choosesTheLanguage() {
        QFETCH(QString, locale);
        QFETCH(QByteArray, override);
        QFETCH(int, index);
        // An empty QByteArray stands for no override.
        QCOMPARE(ChooseLanguageIndex(QLocale(locale), override), index);
    }

    void anIgnoredOverrideIsLogged() {
        TLogCapture log;
        ChooseLanguageIndex(QLocale(QStringLiteral("en_US")), "DEU");
        // The log line carries both the name LARKVAULT_LANG and the refused value.
        QVERIFY(log.Text().find("LARKVAULT_LANG=DEU") != std::string::npos);
    }

    void languageFilesAreLookedForBesideTheProgramThenInTheShareFolder() {
        const QStringList folders = LanguageFolders();
        const QString program = QCoreApplication::applicationDirPath();
        // The folders end in a separator: the checks below append file names straight onto them.
        QCOMPARE(folders.size(), 2);
        QCOMPARE(QDir::cleanPath(folders[0]), QDir::cleanPath(program + "/lang"));
        QCOMPARE(QDir::cleanPath(folders[1]), QDir::cleanPath(program + "/../share/larkvault/lang"));
        // The build puts the shipped files beside the programs it builds, this test among them.
        QVERIFY(QFileInfo::exists(folders[0] + "ENU.txt"));
        QVERIFY(QFileInfo::exists(folders[0] + "CHS.txt"));
    }

    void theFirstFolderWithTheFileGivesIt() {
        TLanguageFolder later("CHS.txt", "SCnLangEncrypt=later\n");
        TLanguageFolder earlier("CHS.txt", "SCnLangEncrypt=earlier\n");
        TScratchFolder empty;
        auto* manager = new TLanguageManager(qApp);
        // Apply searches the folders in the order given. The empty one is passed over and
        // "earlier" wins because it is listed first, whatever order the objects were made in.
        QVERIFY(manager->Apply(1, {Q(empty.Path()), earlier.Folders()[0], later.Folders()[0]}));
        QCOMPARE(Msg(SCnLangEncrypt), std::string("earlier"));
    }

    void withoutAFileEnglishStaysAndTheLogSaysWhy() {
        TLogCapture log;
        TScratchFolder empty;
        auto* manager = new TLanguageManager(qApp);
        // Apply returns false when no folder has CHS.txt. Messages stay English, and the log names
        // both the file and the folder searched.
        QVERIFY(!manager->Apply(1, {Q(empty.Path())}));
        QCOMPARE(Msg(SCnLangStatusIgnored), std::string("Ignored"));
        QVERIFY(log.Text().find("CHS.txt") != std::string::npos);
        QVERIFY(log.Text().find(empty.Path().string()) != std::string::npos);
    }

    void anUnreadableFileIsLoggedWithItsNameAndTheNextFolderServes_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("pipe that nobody writes") << QStringLiteral("pipe");
        QTest::newRow("endless device") << QStringLiteral("device");
        QTest::newRow("larger than a mebibyte") << QStringLiteral("large");
    }
    void anUnreadableFileIsLoggedWithItsNameAndTheNextFolderServes() {
        QFETCH(QString, kind);
        TLogCapture log;
        // None of them can be read as a language file, even by root: the pipe would
        // hold the start up for good, the device would be read without end.
        TScratchFolder broken;
        // Each row puts an unusable CHS.txt in the first folder.
        const std::filesystem::path file = broken.Path() / "CHS.txt";
        if (kind == QStringLiteral("folder")) {
            std::filesystem::create_directories(file);
        } else if (kind == QStringLiteral("pipe")) {
            // mkfifo returns 0 on success; nothing ever writes to the pipe.
            QCOMPARE(::mkfifo(file.c_str(), 0600), 0);
        } else if (kind == QStringLiteral("device")) {
            std::filesystem::create_symlink("/dev/zero", file);
        } else {
            // Holds 21 bytes of valid first line plus 1,048,576 newlines, so it is over 1 MiB. The
            // reader must refuse it by size even though its first entry is good.
            WriteFileBytes(file, "SCnLangEncrypt=large\n" + std::string(1024 * 1024, '\n'));
        }
        TLanguageFolder next("CHS.txt", "SCnLangEncrypt=next\n");
        auto* manager = new TLanguageManager(qApp);
        // Apply goes on to the next folder, so the Chinese text comes from there.
        QVERIFY(manager->Apply(1, {Q(broken.Path()), next.Folders()[0]}));
        QCOMPARE(Msg(SCnLangEncrypt), std::string("next"));
        QVERIFY2(log.Text().find("cannot read file=" + file.string()) != std::string::npos,
                 log.Text().c_str());

        // With only the broken folder, Apply fails and SCnLangEncrypt is back to its English text.
        // A failed Apply therefore leaves none of the previous file's texts in place.
        QVERIFY(!manager->Apply(1, {Q(broken.Path())}));
        QCOMPARE(Msg(SCnLangEncrypt), std::string("Encrypt"));
    }

    void messagesTakeTheFileTextsWhoseFormatsFit() {
        TLogCapture log;
        TLanguageFolder folder("CHS.txt", kChinese);
        auto* manager = new TLanguageManager(qApp);
        QVERIFY(manager->Apply(1, folder.Folders()));
        // SCnLangFmtTaskMsg has "%d/%d" in the file, so FormatMsg with 3 and 10 gives the file's
        // prefix followed by "3/10".
        QCOMPARE(QString::fromStdString(FormatMsg(SCnLangFmtTaskMsg, {3, 10})),
                 FromUtf8("\xe5\xb7\xb2\xe5\xae\x8c\xe6\x88\x90/\xe6\x80\xbb\xe6\x95\xb0\xef\xbc\x9a"
                          "3/10"));
        // The <br> in the file comes back as a newline.
        QCOMPARE(
            QString::fromStdString(Msg(SCnLangWnRestoreSetting)),
            FromUtf8(
                "\xe6\x81\xa2\xe5\xa4\x8d\n\xe5\x88\x9d\xe5\xa7\x8b\xe8\xae\xbe\xe7\xbd\xae\xef\xbc\x9f"));
        // A key the file lacks keeps its English text.
        QCOMPARE(Msg(SCnLangStatusIgnored), std::string("Ignored"));
        // "%d" where the English has "%s": refused, English kept, and logged.
        QCOMPARE(Msg(SCnLangFmtFileMsg), std::string("Current File: %s"));
        QCOMPARE(FormatMsg(SCnLangFmtFileMsg, {"a.txt"}), std::string("Current File: a.txt"));
        QVERIFY(log.Text().find("SCnLangFmtFileMsg") != std::string::npos);
        // The file list's type names are messages too.
        TFileFactsReader facts;
        // For an extension of its own, the expected name is the file's SCnLangFmtFileTypeOf text
        // with %s replaced by "ZQX", the extension in upper case.
        QCOMPARE(facts.TypeName("notes.zqx"), FromUtf8("ZQX \xe6\x96\x87\xe4\xbb\xb6"));
        // The system's own type names follow the interface language, not the system's.
        QCOMPARE(facts.TypeName("notes.txt"),
                 FromUtf8("\xe7\xba\xaf\xe6\x96\x87\xe6\x9c\xac\xe6\x96\x87\xe6\xa1\xa3"));
    }

    // Apply comes before the fixture builds the window, so the window must take the file's texts
    // as it is made.
    void translatesTheMainWindowBeforeItShows() {
        TLanguageFolder folder("CHS.txt", kChinese);
        auto* manager = new TLanguageManager(qApp);
        QVERIFY(manager->Apply(1, folder.Folders()));
        TWindowFixture f;
        QCOMPARE(f.Window->windowTitle(), FromUtf8("\xe4\xba\x91\xe9\x9b\x80"));
        QAction* encrypt = f.Action("actEncryptFiles");
        QCOMPARE(encrypt->text(), FromUtf8("\xe5\x8a\xa0\xe5\xaf\x86(&E)"));
        // The tool button bound to the command shows its words, names them, and
        // gives its hint.
        auto* button = f.Find<QToolButton>("btnEncrypt");
        // The bound button shows the action's caption without its "(&E)" part, uses the same words
        // as its accessible name, and takes the action's Hint as its tool tip.
        QCOMPARE(button->text(), FromUtf8("\xe5\x8a\xa0\xe5\xaf\x86"));
        QCOMPARE(button->accessibleName(), FromUtf8("\xe5\x8a\xa0\xe5\xaf\x86"));
        QCOMPARE(button->toolTip(),
                 FromUtf8("\xe5\x8a\xa0\xe5\xaf\x86\xe5\x88\x97\xe8\xa1\xa8\xe4\xb8\xad\xe7\x9a"
                          "\x84\xe6\x96\x87\xe4\xbb\xb6"));
        // The File menu holds the command itself, and has its own caption.
        auto* file = f.Find<QMenu>("mniFile");
        QVERIFY(file->actions().contains(encrypt));
        QCOMPARE(file->title(), FromUtf8("\xe6\x96\x87\xe4\xbb\xb6(&F)"));
        QCOMPARE(f.Find<QLabel>("slblPassword")->text(),
                 FromUtf8("\xe5\xaf\x86\xe7\xa0\x81(&P)\xef\xbc\x9a"));
        QCOMPARE(f.Find<QLineEdit>("sedtPassword")->accessibleName(), FromUtf8("\xe5\xaf\x86\xe7\xa0\x81"));
        // Columns.1.Caption reaches the file list model's header for column 1.
        QCOMPARE(f.Window->Files().headerData(1, Qt::Horizontal).toString(),
                 FromUtf8("\xe7\x8a\xb6\xe6\x80\x81"));
        // Panels.0.Text sets the panel that the window calls ListCaption.
        QCOMPARE(f.Window->PanelText(TfrmMain::TPanel::ListCaption), FromUtf8("\xe5\x88\x97\xe8\xa1\xa8"));
        // What the file does not name keeps its English text.
        QCOMPARE(f.Action("actDecryptFiles")->text(), QStringLiteral("&Decrypt"));
        QCOMPARE(f.Window->PanelText(TfrmMain::TPanel::TotalCaption), QStringLiteral("Total"));
    }

    void anOpenWindowIsTranslatedWhenTheLanguageIsApplied() {
        // Here the window exists first, with English texts, and Apply must translate it in place.
        TWindowFixture f;
        QCOMPARE(f.Find<QLabel>("slblPassword")->text(), QStringLiteral("&Password:"));
        TLanguageFolder folder("CHS.txt", kChinese);
        auto* manager = new TLanguageManager(qApp);
        QVERIFY(manager->Apply(1, folder.Folders()));
        QCOMPARE(f.Find<QLabel>("slblPassword")->text(),
                 FromUtf8("\xe5\xaf\x86\xe7\xa0\x81(&P)\xef\xbc\x9a"));
        QCOMPARE(f.Find<QToolButton>("btnEncrypt")->accessibleName(), FromUtf8("\xe5\x8a\xa0\xe5\xaf\x86"));
    }

    void aDialogMadeAfterwardsShowsTranslated() {
        TLanguageFolder folder("CHS.txt", kChinese);
        auto* manager = new TLanguageManager(qApp);
        QVERIFY(manager->Apply(1, folder.Folders()));
        TfrmSample dialog;
        auto* choices = dialog.findChild<TRadioGroup*>(QStringLiteral("srdgrpSample"));
        // Until its first show, the dialog keeps the English item that the constructor gave it.
        QCOMPARE(choices->Item(1), QStringLiteral("256"));
        dialog.show();
        QCOMPARE(dialog.windowTitle(), FromUtf8("\xe7\xa4\xba\xe4\xbe\x8b"));
        QCOMPARE(choices->title(), FromUtf8("\xe5\xaf\x86\xe9\x92\xa5"));
        // Item 0 has no key in the file and keeps "128"; Items.1 replaces only the second item.
        QCOMPARE(choices->Item(0), QStringLiteral("128"));
        QCOMPARE(choices->Item(1), FromUtf8("256 \xe4\xbd\x8d"));
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("sedtSuffix"))->placeholderText(),
                 FromUtf8("\xe5\x90\x8e\xe7\xbc\x80"));
        // Texts code gives the window after its first show stay.
        dialog.hide();
        dialog.setWindowTitle(QStringLiteral("Changed"));
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Changed"));
    }

    // Apply(1) also installs Qt's own translations, seen in QDialogButtonBox's Cancel button, and
    // adds Noto Sans CJK SC to the application's font families. Apply(0, {}) with no folders
    // returns both to English and drops that font.
    void chineseBringsQtsOwnTextsAndAChineseFont() {
        TLanguageFolder folder("CHS.txt", kChinese);
        auto* manager = new TLanguageManager(qApp);
        manager->Apply(1, folder.Folders());
        QDialogButtonBox chineseButtons(QDialogButtonBox::Cancel);
        QCOMPARE(chineseButtons.button(QDialogButtonBox::Cancel)->text(),
                 FromUtf8("\xe5\x8f\x96\xe6\xb6\x88"));
        QVERIFY(QApplication::font().families().contains(QStringLiteral("Noto Sans CJK SC")));

        manager->Apply(0, {});
        QDialogButtonBox englishButtons(QDialogButtonBox::Cancel);
        QCOMPARE(englishButtons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
        QVERIFY(!QApplication::font().families().contains(QStringLiteral("Noto Sans CJK SC")));
    }
};

QTEST_MAIN(LanguageManagerTest)
#include "language_manager_test.moc"
