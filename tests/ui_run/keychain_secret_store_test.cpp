#include "ui/secrets/keychain_secret_store.h"

#include <QTest>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace larkvault;

namespace {

struct TReadAnswer {
    bool answered = false;
    std::optional<std::string> password;
    std::string error;
};

struct TWriteAnswer {
    bool answered = false;
    std::string error;
};

// Each completion must come after the call returned, from the event loop.
TReadAnswer Read(TKeychainSecretStore& store, const std::string& key) {
    TReadAnswer answer;
    store.ReadPassword(key, [&answer](std::optional<TSecretString> password, std::string error) {
        answer = {true, password ? std::optional<std::string>(password->View()) : std::nullopt,
                  std::move(error)};
    });
    if (answer.answered) {
        qWarning("ReadPassword answered inside the call");
        return {};
    }
    // The caller checks answered, which stays false when the store never answers.
    static_cast<void>(QTest::qWaitFor([&] { return answer.answered; }, 15000));
    return answer;
}

template <typename Call>
TWriteAnswer Await(Call call) {
    TWriteAnswer answer;
    call([&answer](std::string error) { answer = {true, std::move(error)}; });
    if (answer.answered) {
        qWarning("the secret store answered inside the call");
        return {};
    }
    // The caller checks answered, which stays false when the store never answers.
    static_cast<void>(QTest::qWaitFor([&] { return answer.answered; }, 15000));
    return answer;
}

// Entries of this test only, apart from the user's own.
const std::string kKey = "Password:/larkvault-test/data-one";
const std::string kOtherKey = "Password:/larkvault-test/data-two";

// Marks the processes this test program starts, whoever they are reparented to.
constexpr char kMarkName[] = "LARKVAULT_TEST_PROCESS_MARK";

std::string FileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The processes still running that carry this program's mark (started by it, or by
// something it started), as "pid name".
std::vector<std::string> MarkedProcesses() {
    const std::string mark = std::string(kMarkName) + "=" + qgetenv(kMarkName).toStdString();
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos ||
            pid == std::to_string(QCoreApplication::applicationPid())) {
            continue;
        }
        const std::string environment = FileText(entry.path() / "environ");
        // Each variable ends with a NUL; the first one starts the block.
        if (environment.starts_with(mark + '\0') ||
            environment.find('\0' + mark + '\0') != std::string::npos) {
            std::string name = FileText(entry.path() / "comm");
            found.push_back(pid + " " + name.substr(0, name.find('\n')));
        }
    }
    return found;
}

// Which of the two environments the test program was started in (set by CTest).
bool Under(const char* store) {
    return qEnvironmentVariable("LARKVAULT_TEST_SECRET_STORE") == QLatin1String(store);
}

}  // namespace

class KeychainSecretStoreTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv(kMarkName, QByteArray::number(QCoreApplication::applicationPid())); }

    // In a private session with an unlocked keyring: the password goes into the store
    // and comes back, also to another store object, and is gone after erasing.
    void storesAndReadsBack() {
        if (!Under("real")) {
            QSKIP("needs a private secret service (LARKVAULT_TEST_SECRET_STORE=real)");
        }
        TKeychainSecretStore store;
        const TWriteAnswer available = Await([&](auto done) { store.CheckAvailable(done); });
        QVERIFY(available.answered);
        QVERIFY2(available.error.empty(), available.error.c_str());

        const TReadAnswer nothing = Read(store, kKey);
        QVERIFY(nothing.answered);
        QCOMPARE(nothing.password, std::nullopt);
        QVERIFY2(nothing.error.empty(), nothing.error.c_str());

        for (const std::string password :
             {"p\xC3\xA4sswort \xE5\xAF\x86\xE7\xA0\x81", "second, replacing the first"}) {
            const TWriteAnswer written =
                Await([&](auto done) { store.WritePassword(kKey, TSecretString(password), done); });
            QVERIFY(written.answered);
            QVERIFY2(written.error.empty(), written.error.c_str());
            TKeychainSecretStore other;
            const TReadAnswer back = Read(other, kKey);
            QVERIFY(back.answered);
            QVERIFY2(back.error.empty(), back.error.c_str());
            QCOMPARE(back.password, std::optional<std::string>(password));
        }

        const TWriteAnswer erased = Await([&](auto done) { store.ErasePassword(kKey, done); });
        QVERIFY(erased.answered);
        QVERIFY2(erased.error.empty(), erased.error.c_str());
        const TReadAnswer gone = Read(store, kKey);
        QVERIFY(gone.answered);
        QCOMPARE(gone.password, std::nullopt);
        QVERIFY2(gone.error.empty(), gone.error.c_str());
    }

    // Two data folders' entries live side by side: writing or erasing one leaves
    // the other as it was.
    void eachEntryIsItsOwn() {
        if (!Under("real")) {
            QSKIP("needs a private secret service (LARKVAULT_TEST_SECRET_STORE=real)");
        }
        TKeychainSecretStore store;
        for (const auto& entry : {std::pair{kKey, "first folder's"}, {kOtherKey, "second folder's"}}) {
            const TWriteAnswer written = Await(
                [&](auto done) { store.WritePassword(entry.first, TSecretString(entry.second), done); });
            QVERIFY2(written.answered && written.error.empty(), written.error.c_str());
        }
        QCOMPARE(Read(store, kKey).password, std::optional<std::string>("first folder's"));
        QCOMPARE(Read(store, kOtherKey).password, std::optional<std::string>("second folder's"));

        const TWriteAnswer erased = Await([&](auto done) { store.ErasePassword(kKey, done); });
        QVERIFY2(erased.answered && erased.error.empty(), erased.error.c_str());
        QCOMPARE(Read(store, kKey).password, std::nullopt);
        QCOMPARE(Read(store, kOtherKey).password, std::optional<std::string>("second folder's"));
        static_cast<void>(Await([&](auto done) { store.ErasePassword(kOtherKey, done); }));
    }

    // A store destroyed while its job runs never calls the completion of that job.
    void noAnswerAfterTheStoreIsGone() {
        if (!Under("real") && !Under("none")) {
            QSKIP("needs LARKVAULT_TEST_SECRET_STORE=real or none");
        }
        bool answered = false;
        auto store = std::make_unique<TKeychainSecretStore>();
        store->ReadPassword(kKey,
                            [&answered](std::optional<TSecretString>, std::string) { answered = true; });
        store.reset();
        QTest::qWait(500);
        QVERIFY(!answered);
    }

    // Without a session bus there is no secret store: every call answers with the
    // reason, none of them starts a bus of its own (the D-Bus library would
    // auto-launch one on the display), and nothing is read.
    void answersWithoutASessionBus() {
        if (!Under("none")) {
            QSKIP("needs an environment without a session bus (LARKVAULT_TEST_SECRET_STORE=none)");
        }
        QVERIFY(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
        TKeychainSecretStore store;
        const TWriteAnswer available = Await([&](auto done) { store.CheckAvailable(done); });
        const TWriteAnswer written =
            Await([&](auto done) { store.WritePassword(kKey, TSecretString("secret"), done); });
        const TReadAnswer read = Read(store, kKey);
        const TWriteAnswer erased = Await([&](auto done) { store.ErasePassword(kKey, done); });

        std::string left;
        for (const std::string& process : MarkedProcesses()) {
            // Started by this test: ended here rather than left running.
            ::kill(std::stoi(process), SIGTERM);
            left += process + "; ";
        }
        QVERIFY2(left.empty(), ("left running: " + left).c_str());

        const std::string noBus = "no D-Bus session bus is running";
        QVERIFY(available.answered);
        QVERIFY2(available.error.find(noBus) != std::string::npos, available.error.c_str());
        QVERIFY(written.answered);
        QVERIFY2(written.error.find("Could not store the password in the system's secret store: " + noBus) !=
                     std::string::npos,
                 written.error.c_str());
        QVERIFY(read.answered);
        QCOMPARE(read.password, std::nullopt);
        QVERIFY2(read.error.find(noBus) != std::string::npos, read.error.c_str());
        QVERIFY(erased.answered);
        QVERIFY2(erased.error.find(noBus) != std::string::npos, erased.error.c_str());
    }

    // A session bus address that leads nowhere: every call answers, with a text
    // that says the secret store failed.
    void answersWithAnUnreachableBus() {
        if (!Under("unreachable")) {
            QSKIP("needs a session bus address that leads nowhere (LARKVAULT_TEST_SECRET_STORE=unreachable)");
        }
        TKeychainSecretStore store;
        const TWriteAnswer available = Await([&](auto done) { store.CheckAvailable(done); });
        QVERIFY(available.answered);
        QVERIFY2(available.error.find("secret store") != std::string::npos, available.error.c_str());

        const TWriteAnswer written =
            Await([&](auto done) { store.WritePassword(kKey, TSecretString("secret"), done); });
        QVERIFY(written.answered);
        QVERIFY2(written.error.find("Could not store the password in the system's secret store") !=
                     std::string::npos,
                 written.error.c_str());

        const TReadAnswer read = Read(store, kKey);
        QVERIFY(read.answered);
        QCOMPARE(read.password, std::nullopt);
        QVERIFY2(read.error.find("secret store") != std::string::npos, read.error.c_str());
    }
};

QTEST_GUILESS_MAIN(KeychainSecretStoreTest)
#include "keychain_secret_store_test.moc"
