// The window keeps the password in its box and, while Remember is on, in the
// secret store: never in the settings file, the log (Debug lines included), the
// temporary folder, the home and XDG folders, the output folders or a saved
// report, never on standard output or error, and never in a text it shows
// (labels, tips, accessible names, list rows, message boxes, the clipboard), in
// any form: bytes, UTF-16 LE, hex, base64, or the key it becomes.

#include <fcntl.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTreeView>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "large_file.h"
#include "secret_forms.h"
#include "ui/dialogs/checksum_dialog.h"
#include "ui/guarded_application.h"
#include "ui/list/file_list_model.h"
#include "ui/run/batch_worker.h"
#include "ui/start/window_command_line.h"
#include "ui/widgets/radio_group.h"
#include "window_fixture.h"

using namespace larkvault;
using namespace larkvault::test;

namespace {

namespace fs = std::filesystem;

constexpr char kRules[] = "[Everything]\nEncryptMethod=0\n";
// Outputs beside their sources, PKCS#7 padding: a wrong password fails its rows.
constexpr char kSettings[] = "[Configure]\nOutputIndex=1\n[AESOption]\nPaddingMode=1\n";

// The folder that every file this process writes goes below: TMPDIR, HOME and the
// XDG folders point into it from before the application starts, so each test's
// data folder, log, output, report, and whatever Qt keeps for the user are there.
fs::path g_root;

// Standard output and error of one test, in files below the root, shown on the
// real streams again when the test ends, or when the process dies before.
class TStdCapture {
public:
    void Start() {
        std::fflush(stdout);
        std::fflush(stderr);
        fs::create_directories(g_root / "std");
        for (int i = 0; i < 2; ++i) {
            std::snprintf(s_files[i], sizeof s_files[i], "%s", (g_root / "std" / kNames[i]).c_str());
            s_saved[i] = ::dup(kFds[i]);
            std::FILE* capture = std::fopen(s_files[i], "w");
            ::dup2(::fileno(capture), kFds[i]);
            std::fclose(capture);
        }
        // Where a sanitizer handles a signal, it reports first and then aborts.
        for (const int signalNumber : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
            struct sigaction current {};
            if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
                std::signal(signalNumber, OnDeath);
            }
        }
    }
    void Stop() {
        std::fflush(stdout);
        std::fflush(stderr);
        Replay();
    }
    std::string Err() const {
        std::fflush(stderr);
        return ReadFileBytes(s_files[1]);
    }

private:
    static constexpr int kFds[2] = {STDOUT_FILENO, STDERR_FILENO};
    static constexpr const char* kNames[2] = {"out", "err"};

    // Only system calls: it may run in a signal handler.
    static void Replay() {
        for (int i = 0; i < 2; ++i) {
            if (s_saved[i] < 0) {
                continue;
            }
            ::dup2(s_saved[i], kFds[i]);
            ::close(s_saved[i]);
            s_saved[i] = -1;
            const int captured = ::open(s_files[i], O_RDONLY);
            char buffer[4096];
            for (ssize_t got = 0; captured >= 0 && (got = ::read(captured, buffer, sizeof buffer)) > 0;) {
                [[maybe_unused]] const ssize_t written =
                    ::write(kFds[i], buffer, static_cast<std::size_t>(got));
            }
            ::close(captured);
        }
    }
    static void OnDeath(int signalNumber) {
        Replay();
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
    }

    static inline int s_saved[2] = {-1, -1};
    static inline char s_files[2][4096] = {};
};

QLineEdit* PasswordBox(const TWindowFixture& f) {
    return f.Find<QLineEdit>("sedtPassword");
}

QCheckBox* Remember(const TWindowFixture& f) {
    return f.Find<QCheckBox>("schkbxRemember");
}

QCheckBox* ShowPsw(const TWindowFixture& f) {
    return f.Find<QCheckBox>("schkbxShowPsw");
}

// Types the password into the box key by key, as a person does.
void Type(const TWindowFixture& f, const QString& password) {
    QLineEdit* box = PasswordBox(f);
    box->clear();
    box->setFocus();
    for (int i = 0; i < password.size(); ++i) {
        // A character beyond the BMP is one key of two UTF-16 units.
        const int units = password[i].isHighSurrogate() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, password.mid(i, units), Qt::NoModifier);
        i += units - 1;
    }
    QCOMPARE(box->text(), password);
}

bool RunAndWait(TWindowFixture& f, const char* command) {
    QSignalSpy finished(f.Window.get(), &TfrmMain::RunFinished);
    f.Action(command)->trigger();
    return finished.wait(30000);
}

// Every text a person can see or hear from the program, the password box's aside.
QStringList ShownTexts(TWindowFixture& f) {
    QStringList texts;
    for (const TFakePrompts::TShown& shown : f.Prompts.Shown) {
        texts << shown.Caption << shown.Text;
    }
    texts << QGuiApplication::clipboard()->text();
    if (f.Window == nullptr) {
        return texts;
    }
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget == PasswordBox(f) || PasswordBox(f)->isAncestorOf(widget)) {
            continue;
        }
        texts << widget->windowTitle() << widget->toolTip() << widget->statusTip() << widget->whatsThis()
              << widget->accessibleName() << widget->accessibleDescription();
        if (const auto* label = qobject_cast<QLabel*>(widget)) {
            texts << label->text();
        } else if (const auto* edit = qobject_cast<QLineEdit*>(widget)) {
            texts << edit->text() << edit->placeholderText();
        } else if (const auto* button = qobject_cast<QAbstractButton*>(widget)) {
            texts << button->text();
        } else if (const auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i) {
                texts << combo->itemText(i);
            }
        } else if (const auto* text = qobject_cast<QTextEdit*>(widget)) {
            texts << text->toPlainText();
        } else if (const auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
            texts << plain->toPlainText();
        } else if (const auto* bar = qobject_cast<QProgressBar*>(widget)) {
            texts << bar->text();
        }
    }
    for (const QAction* action : f.Window->findChildren<QAction*>()) {
        texts << action->text() << action->toolTip() << action->statusTip();
    }
    const TFileListModel& rows = f.Window->Files();
    for (int row = 0; row < rows.rowCount(); ++row) {
        for (int column = 0; column < rows.columnCount(); ++column) {
            for (const int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::AccessibleTextRole)}) {
                texts << rows.data(rows.index(row, column), role).toString();
            }
        }
    }
    return texts;
}

// Where the password was found: files below the root (captured output included)
// and the texts shown, one line each; the sources in `skip` are not read.
std::string Leaks(TWindowFixture& f, const std::vector<TSecretForm>& forms,
                  const std::vector<fs::path>& skip = {}) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::string leaks;
    for (const std::string& leak : LeaksBelow(g_root, forms, skip)) {
        leaks += leak + '\n';
    }
    for (const QString& text : ShownTexts(f)) {
        for (const std::string& form : FormsIn(text.toStdString(), forms)) {
            leaks += "shown \"" + text.toStdString() + "\": " + form + '\n';
        }
    }
    return leaks;
}

void ExpectNoLeak(TWindowFixture& f, const std::vector<TSecretForm>& forms,
                  const std::vector<fs::path>& skip = {}) {
    const std::string leaks = Leaks(f, forms, skip);
    QVERIFY2(leaks.empty(), leaks.c_str());
}

// The window closed and opened again on the same data folder, as at the next start.
void Restart(TWindowFixture& f) {
    QVERIFY(f.Window->close());
    f.Window.reset();
    f.Window = std::make_unique<TfrmMain>(f.Module, &f.Prompts);
    f.Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.Window.get()));
}

// An object whose handler for its own event raises what it is told to.
class TFailingObject final : public QObject {
public:
    static constexpr QEvent::Type kFail = QEvent::User;
    explicit TFailingObject(std::function<void()> fail) : m_fail(std::move(fail)) {}

protected:
    bool event(QEvent* event) override {
        if (event->type() == kFail) {
            m_fail();
            return true;
        }
        return QObject::event(event);
    }

private:
    std::function<void()> m_fail;
};

}  // namespace

class WindowSecretsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_capture.Start(); }

    // What is left when the window and the test's folders are gone: the home and
    // XDG folders, the temporary folder, and the captured output.
    void cleanup() {
        m_capture.Stop();
        std::string leaks;
        for (const std::string& leak : LeaksBelow(g_root, m_forms)) {
            leaks += leak + '\n';
        }
        m_forms.clear();
        QVERIFY2(leaks.empty(), leaks.c_str());
    }

    // Remember on: the store holds the password, under the data folder's entry, and
    // nothing else does; Remember off, or refused by a store that fails or is not
    // there: nothing holds it. Show Password changes only whether the box masks it.
    // Closing and opening the window again brings it back from the store alone.
    void rememberAndShowPassword_data() {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("show");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("password");
        QTest::newRow("remembered, shown")
            << true << true << "working" << QStringLiteral("Gedächtnis-Ŝhown-Ω-4711");
        QTest::newRow("remembered, masked")
            << true << false << "working" << QStringLiteral("Gedächtnis-Maskiert-Ж-815");
        QTest::newRow("forgotten, shown")
            << false << true << "working" << QStringLiteral("Vergessen-Gezeigt-Ʃ-2048");
        QTest::newRow("forgotten, masked")
            << false << false << "working" << QStringLiteral("Vergessen-Verdeckt-Ψ-1024");
        QTest::newRow("refused, the store fails")
            << true << true << "failing" << QStringLiteral("Abgelehnt-Gesperrt-Ǩ-403");
        QTest::newRow("refused, no store")
            << true << false << "none" << QStringLiteral("Abgelehnt-Ohne-Ǩ-404");
    }
    void rememberAndShowPassword() {
        QFETCH(bool, remember);
        QFETCH(bool, show);
        QFETCH(QString, store);
        QFETCH(QString, password);
        m_forms = SecretForms(password.toStdString());
        TFakeSecretStore fake;
        if (store == QLatin1String("failing")) {
            fake.Failure = "The secret store is locked";
        }
        const bool kept = remember && store == QLatin1String("working");
        TWindowFixture f(kSettings, kRules, store == QLatin1String("none") ? nullptr : &fake);
        Type(f, password);
        if (show) {
            ShowPsw(f)->click();
            QCOMPARE(PasswordBox(f)->echoMode(), QLineEdit::Normal);
        }
        if (remember) {
            Remember(f)->click();
            QTRY_COMPARE(Remember(f)->isChecked(), kept);
            QTRY_COMPARE(f.Setting("Configure", "RememberPsw"), std::string(kept ? "1" : "0"));
        }
        QTest::qWait(10);
        const std::string ownKey = RememberedPasswordKey(f.Module.AppDataPath);
        using TEntries = std::map<std::string, std::string>;
        QVERIFY(fake.Entries == (kept ? TEntries{{ownKey, password.toStdString()}} : TEntries{}));
        QCOMPARE(f.Prompts.Kinds(), remember && !kept ? QStringList{"information"} : QStringList{});
        ExpectNoLeak(f, m_forms);

        Restart(f);
        QTest::qWait(10);
        QCOMPARE(PasswordBox(f)->text(), kept ? password : QString());
        QCOMPARE(PasswordBox(f)->echoMode(), show ? QLineEdit::Normal : QLineEdit::Password);
        ExpectNoLeak(f, m_forms);

        // Both boxes back: the store lets the password go, the box masks it again.
        if (show) {
            ShowPsw(f)->click();
        }
        if (kept) {
            Remember(f)->click();
            QTRY_VERIFY(fake.Entries.empty());
        }
        QCOMPARE(PasswordBox(f)->echoMode(), QLineEdit::Password);
        ExpectNoLeak(f, m_forms);
    }

    // Encrypted under one password and decrypted under another: the rows fail, and
    // neither password is in what the rows, boxes, report or log say.
    void wrongPasswordOnDecrypt() {
        const QString right = QStringLiteral("Richtiges-Fenster-Ǆ-Ñ-93");
        const QString wrong = QStringLiteral("Falsches-Fenster-Ǉ-Ŋ-39");
        m_forms = SecretForms(right.toStdString());
        const std::vector<TSecretForm> wrongForms = SecretForms(wrong.toStdString());
        m_forms.insert(m_forms.end(), wrongForms.begin(), wrongForms.end());
        TWindowFixture f(kSettings, kRules);
        // 15 bytes past whole blocks: the padding is one byte, no random ones, so
        // what the wrong password makes of the files is the same at every run.
        f.MakeFile("d/a.txt", std::string(47, 'a'));
        f.MakeFile("d/b.doc", std::string(15, 'b'));
        f.Window->AddFolder(Q(f.Files() / "d"));
        Type(f, right);
        QVERIFY(RunAndWait(f, "actEncryptFiles"));

        f.Action("actNew")->trigger();
        f.Window->AddPaths({(f.Files() / "d/a_encpt.txt").string(), (f.Files() / "d/b_encpt.doc").string()});
        Type(f, wrong);
        QVERIFY(RunAndWait(f, "actDecryptFiles"));
        QCOMPARE(f.Window->PanelText(TfrmMain::TPanel::NotDone), QStringLiteral("2"));
        const fs::path report = f.Files() / "report.csv";
        f.Prompts.SaveFiles = {Q(report)};
        f.Action("actSaveReport")->trigger();
        QVERIFY(fs::exists(report));
        ExpectNoLeak(f, m_forms);
    }

    // Cancelled mid-file: the unfinished output goes, and what the window says and
    // logs about it holds no password.
    void cancelledRun() {
        const QString password = QStringLiteral("Abgebrochen-Fenster-Ɓ-Ƈ-64");
        m_forms = SecretForms(password.toStdString());
        TWindowFixture f(kSettings, kRules);
        const fs::path big = f.Files() / "d/big.bin";
        MakeLargeFile(big, std::uintmax_t{1} << 30);
        f.MakeFile("d/z.txt", "not reached");
        f.Window->AddFolder(Q(f.Files() / "d"));
        Type(f, password);
        QSignalSpy finished(f.Window.get(), &TfrmMain::RunFinished);
        f.Action("actEncryptFiles")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(f.Window->Worker().CurrentProgress().filePosition > 0, 20000);
        ExpectNoLeak(f, m_forms, {big});
        f.Window->Worker().Cancel();
        QVERIFY(finished.wait(30000));
        QCOMPARE(f.Window->PanelText(TfrmMain::TPanel::Note), QStringLiteral("2 file(s) not done"));
        ExpectNoLeak(f, m_forms, {big});
    }

    // The strength meter and key fit under every key size and encoding, the
    // settings and checksum dialogs, and a generated password that replaces the
    // typed one: neither password is shown or written anywhere.
    void strengthMeterDialogsAndGeneratedPassword() {
        const QString typed = QStringLiteral("Stärke-Messer-Ʀ-und-noch-viel-mehr-Text-Ⅻ");
        m_forms = SecretForms(typed.toStdString());
        TWindowFixture f(kSettings, kRules);
        const fs::path file = f.MakeFile("a.txt", "abc");
        f.Window->AddPaths({file.string()});
        Type(f, typed);
        for (const int keyBit : {0, 1, 2}) {
            for (const int encoding : {0, 1}) {
                f.Prompts.OnDialog = [keyBit, encoding](QDialog& dialog) {
                    dialog.findChild<TRadioGroup*>(QStringLiteral("srdgrpKeyBit"))->SetItemIndex(keyBit);
                    dialog.findChild<TRadioGroup*>(QStringLiteral("srdgrpKeyEncoding"))
                        ->SetItemIndex(encoding);
                    dialog.findChild<QPushButton*>(QStringLiteral("sbtnSave"))->click();
                };
                f.Action("actSetting")->trigger();
                QCOMPARE(f.Setting("AESOption", "KeyBit"), std::to_string(keyBit));
                ExpectNoLeak(f, m_forms);
            }
        }

        QString md5;
        f.Prompts.OnDialog = [&md5](QDialog& dialog) {
            auto* checksum = qobject_cast<TfrmChecksum*>(&dialog);
            QVERIFY(checksum != nullptr);
            QSignalSpy ended(checksum, &TfrmChecksum::ChecksumEnded);
            QVERIFY(!checksum->IsComputing() || ended.wait(30000));
            md5 = dialog.findChild<QLineEdit*>(QStringLiteral("sedtMD5"))->text();
        };
        f.Find<QTreeView>("slstvwFiles")->selectAll();
        f.Action("actCheckSum")->trigger();
        QCOMPARE(md5, QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
        ExpectNoLeak(f, m_forms);

        f.Action("actGetPassword")->trigger();
        const QString generated = PasswordBox(f)->text();
        QCOMPARE(generated.size(), 32);
        const std::vector<TSecretForm> generatedForms = SecretForms(generated.toStdString());
        m_forms.insert(m_forms.end(), generatedForms.begin(), generatedForms.end());
        ExpectNoLeak(f, m_forms);
    }

    // Read Default Settings with a remembered password: the store lets it go, and
    // the settings file written anew does not take it up.
    void readDefaultSettings() {
        const QString password = QStringLiteral("Standard-Werte-Ǳ-Ʒ-77");
        m_forms = SecretForms(password.toStdString());
        TFakeSecretStore store;
        TWindowFixture f(kSettings, kRules, &store);
        Type(f, password);
        Remember(f)->click();
        QTRY_VERIFY(!store.Entries.empty());
        f.Prompts.Answer = true;
        f.Action("actReadDefaultSettings")->trigger();
        QTRY_VERIFY(store.Entries.empty());
        QCOMPARE(f.Setting("Configure", "RememberPsw"), std::string("0"));
        ExpectNoLeak(f, m_forms);
    }

    // Closing flushes the log and leaves the settings file as the boxes made it;
    // neither holds the password, whether Remember is on or off.
    void closingTheWindow_data() {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<QString>("password");
        QTest::newRow("remembered") << true << QStringLiteral("Schließen-Gemerkt-Ŧ-12");
        QTest::newRow("not remembered") << false << QStringLiteral("Schließen-Vergessen-Ŧ-21");
    }
    void closingTheWindow() {
        QFETCH(bool, remember);
        QFETCH(QString, password);
        m_forms = SecretForms(password.toStdString());
        TFakeSecretStore store;
        TWindowFixture f(kSettings, kRules, &store);
        Type(f, password);
        ShowPsw(f)->click();
        if (remember) {
            Remember(f)->click();
            QTRY_VERIFY(!store.Entries.empty());
        }
        QVERIFY(f.Window->close());
        f.Window.reset();
        QVERIFY(f.Logged("Main form closing, flush log"));
        ExpectNoLeak(f, m_forms);
    }

    // An exception that a handler lets out during a run, with a password typed, is
    // logged and shown (on standard error, on this screenless platform) without it.
    void exceptionInAHandlerDuringARun() {
        const QString password = QStringLiteral("Ausnahme-Zustand-Ɛ-Ɣ-500");
        m_forms = SecretForms(password.toStdString());
        TWindowFixture f(kSettings, kRules);
        const fs::path big = f.Files() / "d/big.bin";
        MakeLargeFile(big, std::uintmax_t{1} << 30);
        f.Window->AddFolder(Q(f.Files() / "d"));
        Type(f, password);
        QSignalSpy finished(f.Window.get(), &TfrmMain::RunFinished);
        f.Action("actEncryptFiles")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(f.Window->Worker().CurrentProgress().filePosition > 0, 20000);

        TFailingObject failing([] { throw std::runtime_error("the handler failed"); });
        TFailingObject strange([] { throw 42; });
        QCoreApplication::postEvent(&failing, new QEvent(TFailingObject::kFail));
        QCoreApplication::postEvent(&strange, new QEvent(TFailingObject::kFail));
        QTRY_VERIFY(m_capture.Err().find("the handler failed") != std::string::npos);
        QTRY_VERIFY(ReadLogText(f.DataFolder() / "logs").find("the handler failed") != std::string::npos);
        ExpectNoLeak(f, m_forms, {big});

        f.Window->Worker().Cancel();
        QVERIFY(finished.wait(30000));
        ExpectNoLeak(f, m_forms, {big});
    }

    // A password an older version kept in the settings file leaves it at the first
    // start: for the store while Remember is on, for good otherwise; no copy stays
    // behind in the data folder, the rewritten file's temporary included.
    void anOlderVersionsPasswordLeavesTheSettingsFile_data() {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<QString>("password");
        QTest::newRow("Remember on") << true << QStringLiteral("Altes-Geheimnis-Ǯ-Ħ-2009");
        QTest::newRow("Remember off") << false << QStringLiteral("Altes-Vergessen-Ǯ-Ħ-2010");
    }
    void anOlderVersionsPasswordLeavesTheSettingsFile() {
        QFETCH(bool, remember);
        QFETCH(QString, password);
        m_forms = SecretForms(password.toStdString());
        TFakeSecretStore store;
        const std::string old = std::string("[Configure]\nRememberPsw=") + (remember ? "1" : "0") +
                                "\nPassword=" + password.toStdString() + "\n";
        TWindowFixture f(old, kRules, &store);
        QTRY_COMPARE(store.Entries.size(), std::size_t{remember ? 1U : 0U});
        QTest::qWait(10);
        QCOMPARE(PasswordBox(f)->text(), remember ? password : QString());
        ExpectNoLeak(f, m_forms);
    }

    // The window's own command line takes no password; one given there is not
    // repeated in the error that refuses it.
    void aPasswordOnTheWindowsCommandLineIsNotRepeated() {
        const std::string password = "Fenster-Argument-Ǌ-Ƿ-8";
        m_forms = SecretForms(password);
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"larkvault", "--password=" + password},
              std::vector<std::string>{"larkvault", "-password=" + password},
              std::vector<std::string>{"larkvault", "--encrypt", "--decrypt", "--password=" + password},
              std::vector<std::string>{"larkvault", "--help=" + password}}) {
            const TWindowCommandLine commandLine = ParseWindowCommandLine(arguments);
            QVERIFY2(commandLine.ExitCode.has_value(), arguments.back().c_str());
            QVERIFY2(FormsIn(commandLine.Output, m_forms).empty(), commandLine.Output.c_str());
        }
    }

private:
    TStdCapture m_capture;
    std::vector<TSecretForm> m_forms;
};

int main(int argc, char** argv) {
    std::string root = (fs::temp_directory_path() / "larkvault-secrets-XXXXXX").string();
    if (::mkdtemp(root.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    g_root = root;
    for (const auto& [variable, folder] :
         {std::pair{"TMPDIR", "tmp"}, std::pair{"HOME", "home"}, std::pair{"XDG_CONFIG_HOME", "config"},
          std::pair{"XDG_CACHE_HOME", "cache"}, std::pair{"XDG_DATA_HOME", "share"},
          std::pair{"XDG_STATE_HOME", "state"}}) {
        fs::create_directories(g_root / folder);
        ::setenv(variable, (g_root / folder).c_str(), 1);
    }
    // Lines below the usual level are searched too: raising it must not show a password.
    Log().SetMinLevel(TLogLevel::llDebug);
    int status = 0;
    {
        TGuardedApplication app(argc, argv);
        WindowSecretsTest test;
        status = QTest::qExec(&test, argc, argv);
    }
    std::error_code error;
    fs::remove_all(g_root, error);
    return status;
}

#include "window_secrets_test.moc"
