// How the window starts from its command line and from a later start: the options
// read, the command a file manager chooses (run by Enter in the password box,
// never before), and the paths a second start hands to the open window.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <atomic>
#include <thread>

#include "core/config/app_paths.h"
#include "core/config/help_address.h"
#include "large_file.h"
#include "ui/list/file_list_model.h"
#include "ui/run/batch_worker.h"
#include "ui/start/instance_channel.h"
#include "ui/start/start_paths.h"
#include "ui/start/window_command_line.h"
#include "window_fixture.h"

using namespace larkvault;
using namespace larkvault::test;

Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

constexpr int kStarts = -1;
constexpr int kNoCommand = 0;
constexpr int kEncrypt = 1;
constexpr int kDecrypt = 2;

int CommandCode(const std::optional<TBatchDirection>& command) {
    if (!command) {
        return kNoCommand;
    }
    return *command == TBatchDirection::Encrypt ? kEncrypt : kDecrypt;
}

QLineEdit* Password(TWindowFixture& f) {
    return f.Find<QLineEdit>("sedtPassword");
}

// The client blocks until the window answers, so it runs beside the event loop
// that serves the window's socket, as a second program would.
bool HandOverBeside(const QString& socketPath, const TWindowStart& start) {
    std::atomic<bool> done = false;
    bool taken = false;
    std::thread client([&] {
        taken = HandOverStart(socketPath, start);
        done = true;
    });
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 15000);
    client.join();
    return finished && taken;
}

}  // namespace

class WindowStartTest : public QObject {
    Q_OBJECT
private slots:
    void commandLine_data() {
        QTest::addColumn<std::vector<std::string>>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("command");
        QTest::addColumn<std::vector<std::string>>("paths");
        QTest::addColumn<QString>("outputStart");

        using V = std::vector<std::string>;
        QTest::newRow("nothing") << V{"larkvault"} << kStarts << kNoCommand << V{} << QString();
        QTest::newRow("no program name") << V{} << kStarts << kNoCommand << V{} << QString();
        QTest::newRow("plain paths") << V{"larkvault", "a.txt", "some dir/"} << kStarts << kNoCommand
                                     << V{"a.txt", "some dir/"} << QString();
        QTest::newRow("encrypt") << V{"larkvault", "--encrypt", "/x/a", "/x/b"} << kStarts << kEncrypt
                                 << V{"/x/a", "/x/b"} << QString();
        QTest::newRow("decrypt after the paths")
            << V{"larkvault", "/x/a", "--decrypt"} << kStarts << kDecrypt << V{"/x/a"} << QString();
        QTest::newRow("names after -- are paths")
            << V{"larkvault", "--", "--help", "-v", "--encrypt"} << kStarts << kNoCommand
            << V{"--help", "-v", "--encrypt"} << QString();
        QTest::newRow("encrypt, then a name like an option")
            << V{"larkvault", "--encrypt", "--", "--decrypt"} << kStarts << kEncrypt << V{"--decrypt"}
            << QString();
        QTest::newRow("name that is not UTF-8")
            << V{"larkvault", "caf\xe9 \xff.txt", "\xe4\xb8\xad.txt"} << kStarts << kNoCommand
            << V{"caf\xe9 \xff.txt", "\xe4\xb8\xad.txt"} << QString();
        QTest::newRow("help") << V{"larkvault", "--help", "a.txt"} << 0 << kNoCommand << V{}
                              << QStringLiteral("Usage: larkvault [options] [--] [PATH...]\n");
        QTest::newRow("short help") << V{"larkvault", "-h"} << 0 << kNoCommand << V{}
                                    << QStringLiteral("Usage: larkvault ");
        QTest::newRow("version") << V{"larkvault", "--version"} << 0 << kNoCommand << V{}
                                 << QString::fromStdString("larkvault " + TDMCommon::GetBuildInfo() + "\n");
        QTest::newRow("unknown option")
            << V{"larkvault", "--bogus", "a.txt"} << 2 << kNoCommand << V{} << QStringLiteral("larkvault: ");
        QTest::newRow("both commands") << V{"larkvault", "--encrypt", "--decrypt", "a"} << 2 << kNoCommand
                                       << V{} << QStringLiteral("larkvault: ");
    }
    void commandLine() {
        QFETCH(std::vector<std::string>, arguments);
        QFETCH(int, exitCode);
        QFETCH(int, command);
        QFETCH(std::vector<std::string>, paths);
        QFETCH(QString, outputStart);

        const TWindowCommandLine result = ParseWindowCommandLine(arguments);
        QCOMPARE(result.ExitCode.value_or(kStarts), exitCode);
        QCOMPARE(CommandCode(result.Start.Command), command);
        QCOMPARE(result.Start.Paths, paths);
        QVERIFY2(QString::fromStdString(result.Output).startsWith(outputStart), result.Output.c_str());
        QCOMPARE(result.OutputIsError, exitCode > 0);
        if (exitCode == 0 && outputStart.startsWith(QLatin1String("Usage"))) {
            // The help names every option a desktop entry or a file manager passes.
            for (const char* option : {"--help", "--version", "--encrypt", "--decrypt"}) {
                QVERIFY2(result.Output.find(option) != std::string::npos, option);
            }
            // It ends naming the manual that Help opens.
            const std::string manual = ManualPage(InstalledDataFolder(ProgramFolder()), "ENU");
            QVERIFY2(result.Output.ends_with("\nThe manual: " + manual + "\n"), result.Output.c_str());
        }
    }

    // A file manager's "Encrypt with" or "Decrypt with": the list filled, the focus
    // in the password box, nothing run until Enter there, and Enter runs the
    // command chosen (Enter without one runs nothing, as before).
    void enterRunsTheChosenCommand_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("runPanel");
        QTest::addColumn<QString>("hint");
        QTest::newRow("encrypt") << kEncrypt << QStringLiteral("Encrypt")
                                 << QStringLiteral("Type the password, then Enter encrypts the list");
        QTest::newRow("decrypt") << kDecrypt << QStringLiteral("Decrypt")
                                 << QStringLiteral("Type the password, then Enter decrypts the list");
        QTest::newRow("none") << kNoCommand << QString() << QString();
    }
    void enterRunsTheChosenCommand() {
        QFETCH(int, command);
        QFETCH(QString, runPanel);
        QFETCH(QString, hint);
        TWindowFixture f("[Configure]\nOutputIndex=1\n");
        const std::string a = f.MakeFile("a.txt", "first file").string();
        const std::string b = f.MakeFile("b.txt", "second file").string();
        TWindowStart start{std::nullopt, {a, b}};
        if (command != kNoCommand) {
            start.Command = command == kEncrypt ? TBatchDirection::Encrypt : TBatchDirection::Decrypt;
        }
        const QString panelBefore = f.Window->PanelText(TfrmMain::TPanel::Direction);
        f.Window->TakeStart(start);

        QCOMPARE(f.Window->Files().Count(), 2);
        QCOMPARE(f.Window->PanelText(TfrmMain::TPanel::Total), QStringLiteral("2"));
        QCOMPARE(Password(f)->placeholderText(), hint);
        if (command != kNoCommand) {
            QCOMPARE(f.Window->focusWidget(), Password(f));
        }
        QSignalSpy finished(f.Window.get(), &TfrmMain::RunFinished);
        QTest::keyClicks(Password(f), QStringLiteral("pw"));
        QTest::qWait(50);
        QVERIFY(!f.Window->IsRunning());
        QCOMPARE(finished.count(), 0);
        QCOMPARE(Statuses(*f.Window), (QStringList{"", ""}));

        QTest::keyClick(Password(f), Qt::Key_Return);
        if (command == kNoCommand) {
            QTest::qWait(50);
            QCOMPARE(finished.count(), 0);
            QCOMPARE(f.Window->PanelText(TfrmMain::TPanel::Direction), panelBefore);
            return;
        }
        QVERIFY(finished.count() == 1 || finished.wait(30000));
        QCOMPARE(f.Window->PanelText(TfrmMain::TPanel::Direction), runPanel);
        QCOMPARE(f.Prompts.Kinds(), QStringList{});
        if (command == kEncrypt) {
            QCOMPARE(Statuses(*f.Window), (QStringList{"Encrypted", "Encrypted"}));
            QVERIFY(std::filesystem::exists(f.Files() / "a_encpt.txt"));
        }
        // Chosen for one run: a second Enter runs nothing.
        QVERIFY(Password(f)->placeholderText().isEmpty());
        QTest::keyClick(Password(f), Qt::Key_Return);
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);
    }

    // Enter before a password is typed asks for one and keeps the command chosen.
    void enterWithoutPasswordKeepsTheCommand() {
        TWindowFixture f("[Configure]\nOutputIndex=1\n");
        f.Window->TakeStart({TBatchDirection::Encrypt, {f.MakeFile("a.txt", "text").string()}});
        QTest::keyClick(Password(f), Qt::Key_Return);
        QCOMPARE(f.Prompts.Kinds(), QStringList{"information"});
        QVERIFY(!f.Window->IsRunning());

        QSignalSpy finished(f.Window.get(), &TfrmMain::RunFinished);
        QTest::keyClicks(Password(f), QStringLiteral("pw"));
        QTest::keyClick(Password(f), Qt::Key_Return);
        QVERIFY(finished.count() == 1 || finished.wait(30000));
        QCOMPARE(Statuses(*f.Window), QStringList{"Encrypted"});
    }

    void laterStartReplacesTheCommand() {
        TWindowFixture f("[Configure]\nOutputIndex=1\n");
        f.Window->TakeStart({TBatchDirection::Encrypt, {f.MakeFile("a.txt", "text").string()}});
        f.Window->TakeStart({TBatchDirection::Decrypt, {f.MakeFile("b.txt", "text").string()}});
        f.Window->TakeStart({std::nullopt, {f.MakeFile("c.txt", "text").string()}});
        QCOMPARE(f.Window->Files().Count(), 3);
        QSignalSpy finished(f.Window.get(), &TfrmMain::RunFinished);
        QTest::keyClicks(Password(f), QStringLiteral("pw"));
        QTest::keyClick(Password(f), Qt::Key_Return);
        QVERIFY(finished.count() == 1 || finished.wait(30000));
        QCOMPARE(f.Window->PanelText(TfrmMain::TPanel::Direction), QStringLiteral("Decrypt"));
    }

    // The list is the run's while it runs: a start handed over then is listed, and
    // its command chosen, when the run ends.
    void startDuringARunWaitsForItsEnd() {
        TWindowFixture f("[Configure]\nOutputIndex=1\n");
        MakeLargeFile(f.Files() / "big.bin", std::uintmax_t{1} << 30);
        f.Window->AddPaths({(f.Files() / "big.bin").string()});
        Password(f)->setText(QStringLiteral("pw"));
        QSignalSpy finished(f.Window.get(), &TfrmMain::RunFinished);
        f.Action("actEncryptFiles")->trigger();
        QVERIFY(f.Window->IsRunning());

        f.Window->TakeStart({TBatchDirection::Decrypt, {f.MakeFile("late.txt", "text").string()}});
        QCOMPARE(f.Window->Files().Count(), 1);
        QVERIFY(Password(f)->placeholderText().isEmpty());

        f.Window->Worker().Cancel();
        QVERIFY(finished.wait(30000));
        QCOMPARE(f.Window->Files().Count(), 2);
        QCOMPARE(f.Window->Files().Row(1).Path, (f.Files() / "late.txt").string());
        QCOMPARE(Password(f)->placeholderText(),
                 QStringLiteral("Type the password, then Enter decrypts the list"));
        QCOMPARE(f.Window->focusWidget(), Password(f));
    }

    // A second start's paths and command arrive in the first window, names that are
    // not UTF-8 byte for byte.
    void secondStartHandsItsPathsOver() {
        TWindowFixture f("[Configure]\nOutputIndex=1\n");
        const QString socketPath = Q(f.Scratch.Path() / "run/larkvault.socket");
        std::filesystem::create_directories(f.Scratch.Path() / "run");
        QVERIFY(!HandOverBeside(socketPath, {}));

        TInstanceServer server;
        QObject::connect(&server, &TInstanceServer::StartReceived, f.Window.get(),
                         [&f](const TWindowStart& start) { f.Window->TakeStart(start); });
        QVERIFY(server.Listen(socketPath));
        const std::string odd = f.MakeFile("caf\xe9.txt", "text").string();
        const std::string plain = f.MakeFile("b.txt", "text").string();
        QVERIFY(HandOverBeside(socketPath, {TBatchDirection::Encrypt, {odd, plain}}));
        QTRY_COMPARE(f.Window->Files().Count(), 2);
        QCOMPARE(f.Window->Files().Row(0).Path, odd);
        QCOMPARE(f.Window->Files().Row(1).Path, plain);
        QCOMPARE(Password(f)->placeholderText(),
                 QStringLiteral("Type the password, then Enter encrypts the list"));
    }

    // A start's relative paths are made absolute before they leave for a window that
    // works in another folder; absolute and empty ones are left as they are.
    void startPathsBecomeAbsolute() {
        TScratchFolder scratch;
        const std::filesystem::path before = std::filesystem::current_path();
        std::filesystem::current_path(scratch.Path());
        const std::string here = std::filesystem::current_path().string();
        TWindowStart start{TBatchDirection::Encrypt,
                           {"a.txt", "./sub/b.txt", "../c", "/abs/d", "", "caf\xe9"}};
        std::string error;
        const bool made = MakeStartPathsAbsolute(start, error);
        std::filesystem::current_path(before);
        QVERIFY2(made, error.c_str());
        const std::vector<std::string> expected{
            here + "/a.txt", here + "/./sub/b.txt", here + "/../c", "/abs/d", "", here + "/caf\xe9"};
        QCOMPARE(start.Paths, expected);
        QVERIFY(start.Command == TBatchDirection::Encrypt);
    }

    // With the working folder removed a relative path names nothing: the sender says
    // so rather than hand over a name the window would look up in its own folder.
    // Absolute paths still go.
    void startPathsWithoutWorkingFolder() {
        TScratchFolder scratch;
        const std::filesystem::path before = std::filesystem::current_path();
        const std::filesystem::path gone = scratch.Path() / "gone";
        std::filesystem::create_directory(gone);
        std::filesystem::current_path(gone);
        std::filesystem::remove(gone);
        TWindowStart relative{std::nullopt, {"/abs/a", "b.txt"}};
        std::string error;
        const bool madeRelative = MakeStartPathsAbsolute(relative, error);
        TWindowStart absolute{std::nullopt, {"/abs/a"}};
        std::string absoluteError;
        const bool madeAbsolute = MakeStartPathsAbsolute(absolute, absoluteError);
        std::filesystem::current_path(before);
        QVERIFY(!madeRelative);
        QVERIFY2(error.find("working folder") != std::string::npos, error.c_str());
        QVERIFY(madeAbsolute);
        QCOMPARE(absolute.Paths, std::vector<std::string>{"/abs/a"});
    }

    // A socket left by a program that ended is replaced by the next window; one a
    // window listens at is not.
    void staleSocketIsReplaced() {
        TScratchFolder scratch;
        const QString socketPath = Q(scratch.Path() / "stale.socket");
        {
            QLocalServer ended;
            ended.setSocketOptions(QLocalServer::UserAccessOption);
            QVERIFY(ended.listen(socketPath));
            // Left behind as a crash leaves it: the file stays, nobody listens.
            const std::string kept = (scratch.Path() / "kept.socket").string();
            std::filesystem::rename(socketPath.toStdString(), kept);
            ended.close();
            std::filesystem::rename(kept, socketPath.toStdString());
        }
        QVERIFY(std::filesystem::exists(socketPath.toStdString()));
        QVERIFY(!HandOverBeside(socketPath, {std::nullopt, {"/x"}}));
        TInstanceServer server;
        QVERIFY(server.Listen(socketPath));
        QSignalSpy received(&server, &TInstanceServer::StartReceived);
        QVERIFY(HandOverBeside(socketPath, {std::nullopt, {"/x"}}));
        QTRY_COMPARE(received.count(), 1);

        // A live socket is not taken from the window that listens there.
        TInstanceServer second;
        QVERIFY(!second.Listen(socketPath));
        QVERIFY(HandOverBeside(socketPath, {std::nullopt, {"/y"}}));
        QTRY_COMPARE(received.count(), 2);
    }

    // A connection that sends too much, too little or nothing is dropped in time,
    // without the window reserving what a message claims, and proper starts still
    // get through past as many idle connections as come.
    void badConnectionsAreDropped() {
        TScratchFolder scratch;
        const QString socketPath = Q(scratch.Path() / "bad.socket");
        TInstanceLimits limits;
        limits.MaxMessageBytes = 1024;
        limits.ConnectionTimeMs = 300;
        limits.MaxConnections = 4;
        TInstanceServer server(nullptr, limits);
        QSignalSpy received(&server, &TInstanceServer::StartReceived);
        QVERIFY(server.Listen(socketPath));

        QByteArray oversized("\x01\x00\x00\x00\x01\x00\x00\x10\x00", 9);
        oversized += QByteArray(4096, 'x');
        const struct {
            const char* name;
            QByteArray message;
        } cases[] = {
            {"nothing sent", {}},
            {"longer than the limit", oversized},
            {"a count no message holds", QByteArray("\x01\xff\xff\xff\xf0", 5)},
            {"a path cut short", QByteArray("\x01\x00\x00\x00\x01\x00\x00\x00\x09/x", 11)},
            {"an unknown command", QByteArray("\x07\x00\x00\x00\x00", 5)},
        };
        for (const auto& c : cases) {
            QLocalSocket client;
            client.connectToServer(socketPath);
            QVERIFY2(client.waitForConnected(3000), c.name);
            client.write(c.message);
            client.flush();
            QTRY_VERIFY2_WITH_TIMEOUT(client.state() == QLocalSocket::UnconnectedState, c.name, 5000);
            QVERIFY2(!client.bytesAvailable(), c.name);
        }
        QCOMPARE(received.count(), 0);

        std::vector<std::unique_ptr<QLocalSocket>> idle;
        for (int i = 0; i < 40; ++i) {
            idle.push_back(std::make_unique<QLocalSocket>());
            idle.back()->connectToServer(socketPath);
            QVERIFY(idle.back()->waitForConnected(3000));
        }
        QVERIFY(HandOverBeside(socketPath, {TBatchDirection::Decrypt, {"/x/a"}}));
        QTRY_COMPARE(received.count(), 1);
        const auto start = received.at(0).at(0).value<TWindowStart>();
        QCOMPARE(start.Paths, std::vector<std::string>{"/x/a"});
        QVERIFY(start.Command == TBatchDirection::Decrypt);
    }

    // When accepting fails (no descriptor left) Qt stops listening for good: the
    // server notices and listens again once it can, so later starts are taken.
    void listensAgainAfterAcceptFails() {
        TScratchFolder scratch;
        const QString socketPath = Q(scratch.Path() / "again.socket");
        TInstanceLimits limits;
        limits.ListenCheckMs = 100;
        TInstanceServer server(nullptr, limits);
        QSignalSpy received(&server, &TInstanceServer::StartReceived);
        QVERIFY(server.Listen(socketPath));

        // Connections wait in the socket's queue while the limit leaves no
        // descriptor to accept them with.
        std::vector<std::unique_ptr<QLocalSocket>> waiting;
        for (int i = 0; i < 3; ++i) {
            waiting.push_back(std::make_unique<QLocalSocket>());
            waiting.back()->connectToServer(socketPath);
            QVERIFY(waiting.back()->waitForConnected(3000));
        }
        struct rlimit before {};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &before), 0);
        int open = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            ++open;
        }
        struct rlimit tight = before;
        tight.rlim_cur = static_cast<rlim_t>(open);
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &tight), 0);
        QTest::qWait(300);
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &before), 0);
        waiting.clear();

        QVERIFY(QTest::qWaitFor(
            [&] {
                return HandOverBeside(socketPath, {std::nullopt, {"/x/later"}});
            },
            10000));
        QTRY_VERIFY(received.count() >= 1);
        QCOMPARE(received.constLast().at(0).value<TWindowStart>().Paths,
                 std::vector<std::string>{"/x/later"});
    }

    // One socket per user and data folder, in the runtime folder; without one, in
    // a folder of the temporary folder that only this user may enter.
    void socketPathIsTheUsersAndTheDataFolders() {
        TScratchFolder scratch;
        const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray tmpBefore = qgetenv("TMPDIR");
        const std::string runtime = (scratch.Path() / "runtime").string();
        std::filesystem::create_directories(runtime);
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
        const QString one = InstanceSocketPath("/home/u/.local/share/larkvault/");
        QVERIFY2(one.startsWith(QString::fromStdString(runtime + "/larkvault-")), qPrintable(one));
        QCOMPARE(InstanceSocketPath("/home/u/.local/share/larkvault/"), one);
        QVERIFY(InstanceSocketPath("/srv/other data/") != one);

        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QByteArray::fromStdString(scratch.Path().string()));
        const QString fallback = InstanceSocketPath("/home/u/.local/share/larkvault/");
        const std::string folder = scratch.Path().string() + "/larkvault-" + std::to_string(geteuid());
        QVERIFY2(fallback.startsWith(QString::fromStdString(folder + "/")), qPrintable(fallback));
        struct stat info {};
        QCOMPARE(lstat(folder.c_str(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0700u);

        // A folder there that others may enter is not used.
        QCOMPARE(chmod(folder.c_str(), 0755), 0);
        QVERIFY(InstanceSocketPath("/home/u/.local/share/larkvault/").isEmpty());

        qputenv("XDG_RUNTIME_DIR", runtimeBefore);
        if (runtimeBefore.isEmpty()) {
            qunsetenv("XDG_RUNTIME_DIR");
        }
        qputenv("TMPDIR", tmpBefore);
        if (tmpBefore.isEmpty()) {
            qunsetenv("TMPDIR");
        }
    }
};

QTEST_MAIN(WindowStartTest)
#include "window_start_test.moc"
