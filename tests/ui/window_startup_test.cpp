// The window's start when the settings file cannot be read or written or holds
// values it cannot use, the notice that tells the user so, Get Password with
// settings it can make nothing of, and the application object that keeps an
// exception in an event handler from ending the program.

#include <sys/stat.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "core/text/messages.h"
#include "ui/guarded_application.h"
#include "ui/widgets/notice_bar.h"
#include "window_fixture.h"

using namespace larkvault;
using namespace larkvault::test;

namespace {

// Casts the running application to TGuardedApplication without any check. This holds only because
// main below constructs a TGuardedApplication before any test runs.
TGuardedApplication& App() {
    return *static_cast<TGuardedApplication*>(QCoreApplication::instance());
}

// Makes the data folder's content, or what stands in its place.
using TPrepare = std::function<void(const std::filesystem::path& dataFolder)>;

// Starts as the window program does: the data module on the data folder, an error
// of start-up handed to the window, then the window shown.
class TStartedWindow {
public:
    // The order follows the window program. First, prepare lays out the data folder so the data
    // module reads what the row built. Then a std::exception from DataModuleCreate is kept as
    // StartError instead of failing the test, because every test here checks that start-up carries
    // on.
    explicit TStartedWindow(const TPrepare& prepare) {
        prepare(DataFolder());
        try {
            Module.DataModuleCreate(DataFolder().string());
        } catch (const std::exception& error) {
            StartError = QString::fromStdString(error.what());
        }
        // The error display is installed before the window is built, so anything the application
        // reports while the window is made or shown lands in Errors. The tests then assert that
        // Errors stays empty on these start-up paths.
        App().SetErrorDisplay([this](const QString& text) { Errors.append(text); });
        Window = std::make_unique<TfrmMain>(Module, &Prompts);
        // Only a non-empty StartError reaches ReportSettingsError. A clean start therefore leaves
        // the notice alone, which the quiet window in the warnings test relies on.
        if (!StartError.isEmpty()) {
            Window->ReportSettingsError(StartError);
        }
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        // Lets work queued while showing run before the test looks at the notice and the module.
        QCoreApplication::processEvents();
    }
    // The window goes first, while the display still points at this object's Errors. The display
    // is then cleared, because its lambda captures this and must not outlive it.
    ~TStartedWindow() {
        Window.reset();
        App().SetErrorDisplay({});
        Log().SetLogDir({});
    }

    // Always the "data" child of Scratch's path. Each prepare decides what, if anything, exists
    // there; the tests create it, replace it with a file, or leave it absent.
    std::filesystem::path DataFolder() const { return Scratch.Path() / "data"; }
    // Finds the notice by object name. The result is null if no such child exists, and the tests
    // dereference it directly.
    TNoticeBar* Notice() const { return Window->findChild<TNoticeBar*>(QStringLiteral("spnlNotice")); }
    template <typename T>
    T* Find(const char* name) const {
        return Window->findChild<T*>(QString::fromLatin1(name));
    }

    // Scratch is declared first, so it is constructed first and destroyed last, after the module
    // and window that use its folder.
    TScratchFolder Scratch;
    TDMCommon Module;
    TFakePrompts Prompts;
    QString StartError;
    QStringList Errors;
    std::unique_ptr<TfrmMain> Window;
};

// Formats the same message the window uses for unsaved settings, so the tests compare against its
// wording with the start error filled in.
QString NotSaved(const QString& error) {
    return QString::fromStdString(FormatMsg(SCnLangWnSettingsNotSaved, {error.toStdString()}));
}

// An object whose handler for its own event type raises what it is told to.
class TFailingObject final : public QObject {
public:
    // The event type is registered once, when this inline static is initialised. Every row uses
    // the same number, and that number appears in the logged context "event N for failingObject".
    static inline const QEvent::Type kFail = static_cast<QEvent::Type>(QEvent::registerEventType());

    explicit TFailingObject(std::function<void()> raise) : m_raise(std::move(raise)) {
        setObjectName(QStringLiteral("failingObject"));
    }

    // Only kFail runs m_raise, and the exception leaves event() into Qt's dispatch, where the
    // guarded application is expected to deal with it. Other events go to QObject as usual.
    bool event(QEvent* event) override {
        if (event->type() == kFail) {
            m_raise();
            return true;
        }
        return QObject::event(event);
    }

private:
    std::function<void()> m_raise;
};

using TDeliver = std::function<void(TFailingObject&)>;
using TRaise = std::function<void()>;

}  // namespace

// These metatype declarations let QTest::addColumn and QFETCH carry the std::function values
// through data rows.
Q_DECLARE_METATYPE(TPrepare)
Q_DECLARE_METATYPE(TDeliver)
Q_DECLARE_METATYPE(TRaise)

class WindowStartupTest : public QObject {
    Q_OBJECT
private slots:
    // A settings file that cannot be read: the window opens with the defaults of a
    // new settings file and says once, in its notice, that settings cannot be saved.
    void unreadableSettingsFileOpensTheWindowWithTheDefaults_data() {
        // Each row puts something at the settings path that exists but is not a readable file. The
        // "why" column is the reason text the start error must end with.
        QTest::addColumn<TPrepare>("standIn");
        QTest::addColumn<QString>("why");
        QTest::newRow("a folder") << TPrepare([](const std::filesystem::path& data) {
            std::filesystem::create_directories(data / "Larkvault.ini");
        }) << QStringLiteral("Is a directory");
        QTest::newRow("a pipe") << TPrepare([](const std::filesystem::path& data) {
            std::filesystem::create_directories(data);
            // mkfifo must succeed with mode 0600. A FIFO opened for reading with no writer would
            // block, so this row shows start-up refuses it as not a regular file instead of
            // hanging.
            QCOMPARE(::mkfifo((data / "Larkvault.ini").c_str(), 0600), 0);
        }) << QStringLiteral("it is not a regular file");
    }
    void unreadableSettingsFileOpensTheWindowWithTheDefaults() {
        QFETCH(TPrepare, standIn);
        QFETCH(QString, why);
        TStartedWindow w(standIn);
        const QString settings = Q(w.DataFolder() / "Larkvault.ini");
        // Example: for the folder row, StartError is "Cannot read <data>/Larkvault.ini: Is a
        // directory".
        QCOMPARE(w.StartError, QStringLiteral("Cannot read %1: %2").arg(settings, why));
        QVERIFY(w.Window->isVisible());
        QCOMPARE(w.Errors, QStringList());
        QCOMPARE(w.Prompts.Kinds(), QStringList());
        // Index values of 1 are new-file defaults, as the next test checks in full. No error box
        // and no prompt may appear; only the notice speaks.
        QCOMPARE(w.Module.ModeIdx, 1);
        QCOMPARE(w.Module.PaddingModeIdx, 1);
        QVERIFY(!w.Find<QCheckBox>("schkbxShowPsw")->isChecked());
        QVERIFY(w.Notice()->isVisible());
        QCOMPARE(w.Notice()->Notices(), QStringList{NotSaved(w.StartError)});
    }

    // A data folder where nothing can be made: a regular file stands in its place.
    void unwritableDataFolderRunsOnTheDefaultsAndSaysSoOnce() {
        // A regular file written where the data folder should be means neither the folder nor
        // Larkvault.ini inside it can be created.
        TStartedWindow w([](const std::filesystem::path& data) { WriteFileBytes(data, "not a folder"); });
        QCOMPARE(w.StartError,
                 QStringLiteral("Unable to write to %1").arg(Q(w.DataFolder() / "Larkvault.ini")));
        // As a new settings file has them, not the data module's zero state.
        const TDMCommon& m = w.Module;
        // All seven indexes are compared in one vector so a mismatch prints them all. The ones
        // expected to be 1 show that defaults were applied, not left at zero.
        QCOMPARE((std::vector<int>{m.KeyBitIdx, m.ModeIdx, m.KeyEncodingIdx, m.PaddingModeIdx, m.OutputIndex,
                                   m.RuleIdx, m.SkinIdx}),
                 (std::vector<int>{0, 1, 1, 1, 0, 0, 0}));
        QCOMPARE(m.EncSuffix, std::string("_encpt"));
        QCOMPARE(m.DecSuffix, std::string("_decpt"));
        QVERIFY(m.PswLow && m.PswNum && m.PswUpper && m.OnStartCheckUpdate);
        QVERIFY(w.Notice()->isVisible());
        QCOMPARE(w.Notice()->Notices(), QStringList{NotSaved(w.StartError)});

        // Every later write fails too; the user has been told, once.
        w.Find<QCheckBox>("schkbxShowPsw")->click();
        w.Find<QToolButton>("sbtnGet")->click();
        QCoreApplication::processEvents();
        // A 16-character password shows Get Password still works on the defaults.
        QCOMPARE(w.Find<QLineEdit>("sedtPassword")->text().size(), 16);
        QCOMPARE(w.Notice()->Notices().size(), 1);
        QCOMPARE(w.Prompts.Kinds(), QStringList());
        QCOMPARE(w.Errors, QStringList());
    }

    void settingsWarningsAreShownOnceInTheNotice() {
        TStartedWindow w([](const std::filesystem::path& data) {
            std::filesystem::create_directories(data);
            // The file mixes several values. Exactly two of them must become SettingsWarnings,
            // while start-up itself succeeds and StartError stays empty.
            WriteFileBytes(data / "Larkvault.ini",
                           "[Configure]\nOutputIndex=3\nEncSuffix=/../../escaped\n[AESOption]\nKeyBit=1\n");
        });
        QVERIFY(w.StartError.isEmpty());
        QCOMPARE(w.Module.SettingsWarnings.size(), std::size_t{2});
        QStringList expected;
        // Each warning is wrapped in the settings-problem message, in the module's order; the
        // notice must list them in that same order.
        for (const std::string& warning : w.Module.SettingsWarnings) {
            expected.append(QString::fromStdString(FormatMsg(SCnLangWnSettingsProblem, {warning})));
        }
        QVERIFY(w.Notice()->isVisible());
        QCOMPARE(w.Notice()->Notices(), expected);
        // Shown again, the window says nothing new; closed, the notice goes.
        w.Window->hide();
        w.Window->show();
        QCoreApplication::processEvents();
        QCOMPARE(w.Notice()->Notices(), expected);
        w.Notice()->findChild<QToolButton*>(QStringLiteral("sbtnCloseNotice"))->click();
        QVERIFY(!w.Notice()->isVisible());
        // With nothing to say there is no notice.
        TStartedWindow quiet([](const std::filesystem::path&) {});
        QVERIFY(!quiet.Notice()->isVisible());
        QCOMPARE(quiet.Notice()->Notices(), QStringList());
    }

    void getPasswordThatMakesNothingSaysWhyAndKeepsTheTypedPassword_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("reason");
        // One row turns off all three character classes, the other gives a key size out of range.
        // The reason is a fragment the information prompt must contain, for example "(KeyBit=5)".
        QTest::newRow("every class off") << QStringLiteral("[Configure]\nPswLow=0\nPswNum=0\nPswUpper=0\n")
                                         << QStringLiteral("none of its characters");
        QTest::newRow("key size out of range")
            << QStringLiteral("[AESOption]\nKeyBit=5\n") << QStringLiteral("(KeyBit=5)");
    }
    void getPasswordThatMakesNothingSaysWhyAndKeepsTheTypedPassword() {
        QFETCH(QString, settings);
        QFETCH(QString, reason);
        // Capturing by reference is fine here because prepare runs inside the constructor, while
        // settings is still alive.
        TStartedWindow w([&](const std::filesystem::path& data) {
            std::filesystem::create_directories(data);
            WriteFileBytes(data / "Larkvault.ini", settings.toStdString());
        });
        auto* password = w.Find<QLineEdit>("sedtPassword");
        password->setText(QStringLiteral("typed"));
        // Get Password must leave "typed" in place and raise exactly one information prompt.
        // QVERIFY2 prints the prompt's whole text on failure.
        w.Find<QToolButton>("sbtnGet")->click();
        QCOMPARE(password->text(), QStringLiteral("typed"));
        QCOMPARE(w.Prompts.Kinds(), QStringList{"information"});
        QCOMPARE(w.Prompts.Shown[0].Caption, QStringLiteral("Information"));
        QVERIFY2(w.Prompts.Shown[0].Text.contains(reason), qPrintable(w.Prompts.Shown[0].Text));
    }

    void exceptionInAnEventHandlerIsLoggedAndShown_data() {
        QTest::addColumn<TDeliver>("deliver");
        QTest::addColumn<TRaise>("raise");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("logged");
        // The rows cover a sent event, a posted event, a queued call and a thrown int. For events,
        // the logged fragment is "[event N for failingObject]" followed by the exception class and
        // message. The queued row expects only the message; the int row expects only the context
        // and a generic shown text.
        const TRaise standard = [] { throw std::runtime_error("the handler failed"); };
        const TDeliver sent = [](TFailingObject& object) {
            QEvent event(TFailingObject::kFail);
            QCoreApplication::sendEvent(&object, &event);
        };
        const TDeliver posted = [](TFailingObject& object) {
            QCoreApplication::postEvent(&object, new QEvent(TFailingObject::kFail));
        };
        const QString eventContext = QStringLiteral("event %1 for failingObject").arg(TFailingObject::kFail);
        QTest::newRow("sent") << sent << standard << QStringLiteral("the handler failed")
                              << QStringLiteral("[%1] runtime_error: the handler failed").arg(eventContext);
        QTest::newRow("posted") << posted << standard << QStringLiteral("the handler failed")
                                << QStringLiteral("[%1] runtime_error: the handler failed").arg(eventContext);
        // Here the queued lambda itself throws, so the object's handler and the raise column are
        // never used.
        QTest::newRow("queued call") << TDeliver([](TFailingObject& object) {
            QMetaObject::invokeMethod(
                &object, [] { throw std::runtime_error("queued failure"); }, Qt::QueuedConnection);
        }) << standard << QStringLiteral("queued failure")
                                     << QStringLiteral("queued failure");
        QTest::newRow("not a std::exception")
            << sent << TRaise([] { throw 42; })
            << QStringLiteral("An unexpected error occurred; the details are in the log.") << eventContext;
    }
    void exceptionInAnEventHandlerIsLoggedAndShown() {
        QFETCH(TDeliver, deliver);
        QFETCH(TRaise, raise);
        QFETCH(QString, shown);
        QFETCH(QString, logged);
        // Captures the log only for this row, so the contains check sees just this failure.
        const TLogCapture log;
        QStringList errors;
        App().SetErrorDisplay([&](const QString& text) { errors.append(text); });
        TFailingObject object(raise);
        deliver(object);
        // QTRY_COMPARE spins the event loop, which is what delivers the posted event and the
        // queued call. For the sent row the error is already recorded.
        QTRY_COMPARE(errors, QStringList{shown});
        const QString text = QString::fromStdString(log.Text());
        QVERIFY2(text.contains(logged), qPrintable(text));
        App().SetErrorDisplay({});
    }

    // An error while the box of an earlier one is open (the box runs its own event
    // loop) waits until that box is closed; the same error again while its box is
    // open is only logged.
    void errorBoxesNeverOpenInsideOneAnother() {
        const TLogCapture log;
        int open = 0;
        int deepest = 0;
        QStringList shown;
        TFailingObject second([] { throw std::runtime_error("second"); });
        TFailingObject again([] { throw std::runtime_error("first"); });
        // The display plays a modal box. open counts how many are inside at once and deepest keeps
        // the maximum. For "first", it posts two more failures and spins a loop, as a box's own
        // loop would.
        App().SetErrorDisplay([&](const QString& text) {
            ++open;
            deepest = std::max(deepest, open);
            shown.append(text);
            if (text == QLatin1String("first")) {
                QCoreApplication::postEvent(&again, new QEvent(TFailingObject::kFail));
                QCoreApplication::postEvent(&second, new QEvent(TFailingObject::kFail));
                // qWait runs a nested event loop, so both posted events are dispatched while the
                // "first" display is still open.
                QTest::qWait(50);
            }
            --open;
        });
        TFailingObject first([] { throw std::runtime_error("first"); });
        QCoreApplication::postEvent(&first, new QEvent(TFailingObject::kFail));
        // Expected trace: "first" is shown at open 1. During the wait, "again" raises "first" once
        // more and is only logged. "second" is held until the first display returns, then shown,
        // again at open 1.
        QTRY_COMPARE(shown, (QStringList{"first", "second"}));
        QTest::qWait(50);
        // Waiting once more proves nothing arrives late, such as a held copy of the duplicate
        // "first".
        QCOMPARE(shown, (QStringList{"first", "second"}));
        QCOMPARE(deepest, 1);
        // Two log lines: the original "first" and the duplicate that was logged but not shown.
        QCOMPARE(QString::fromStdString(log.Text()).count(QStringLiteral("runtime_error: first")), 2);
        App().SetErrorDisplay({});
    }
};

// A hand-written main instead of a QTest macro builds the TGuardedApplication that App() casts to
// and that catches handler exceptions.
int main(int argc, char** argv) {
    TGuardedApplication app(argc, argv);
    WindowStartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_startup_test.moc"
