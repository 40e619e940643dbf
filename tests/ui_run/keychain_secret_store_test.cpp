#include "ui/secrets/keychain_secret_store.h"

#include <QTest>
#include <memory>
#include <optional>
#include <string>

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
TReadAnswer Read(TKeychainSecretStore& store) {
    TReadAnswer answer;
    store.ReadPassword([&answer](std::optional<std::string> password, std::string error) {
        answer = {true, std::move(password), std::move(error)};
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

// Which of the two environments the test program was started in (set by CTest).
bool Under(const char* store) {
    return qEnvironmentVariable("LARKVAULT_TEST_SECRET_STORE") == QLatin1String(store);
}

}  // namespace

class KeychainSecretStoreTest : public QObject {
    Q_OBJECT

private slots:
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

        const TReadAnswer nothing = Read(store);
        QVERIFY(nothing.answered);
        QCOMPARE(nothing.password, std::nullopt);
        QVERIFY2(nothing.error.empty(), nothing.error.c_str());

        for (const std::string password :
             {"p\xC3\xA4sswort \xE5\xAF\x86\xE7\xA0\x81", "second, replacing the first"}) {
            const TWriteAnswer written = Await([&](auto done) { store.WritePassword(password, done); });
            QVERIFY(written.answered);
            QVERIFY2(written.error.empty(), written.error.c_str());
            TKeychainSecretStore other;
            const TReadAnswer back = Read(other);
            QVERIFY(back.answered);
            QVERIFY2(back.error.empty(), back.error.c_str());
            QCOMPARE(back.password, std::optional<std::string>(password));
        }

        const TWriteAnswer erased = Await([&](auto done) { store.ErasePassword(done); });
        QVERIFY(erased.answered);
        QVERIFY2(erased.error.empty(), erased.error.c_str());
        const TReadAnswer gone = Read(store);
        QVERIFY(gone.answered);
        QCOMPARE(gone.password, std::nullopt);
        QVERIFY2(gone.error.empty(), gone.error.c_str());
    }

    // A store destroyed while its job runs never calls the completion of that job.
    void noAnswerAfterTheStoreIsGone() {
        if (!Under("real")) {
            QSKIP("needs a private secret service (LARKVAULT_TEST_SECRET_STORE=real)");
        }
        bool answered = false;
        auto store = std::make_unique<TKeychainSecretStore>();
        store->ReadPassword([&answered](std::optional<std::string>, std::string) { answered = true; });
        store.reset();
        QTest::qWait(500);
        QVERIFY(!answered);
    }

    // Without a session bus there is no secret store: every call answers soon, with a
    // text that says so, and nothing is read.
    void answersWithoutStore() {
        if (!Under("none")) {
            QSKIP("needs an environment without a session bus (LARKVAULT_TEST_SECRET_STORE=none)");
        }
        TKeychainSecretStore store;
        const TWriteAnswer available = Await([&](auto done) { store.CheckAvailable(done); });
        QVERIFY(available.answered);
        QVERIFY2(available.error.find("secret store") != std::string::npos, available.error.c_str());

        const TWriteAnswer written = Await([&](auto done) { store.WritePassword("secret", done); });
        QVERIFY(written.answered);
        QVERIFY2(written.error.find("Could not store the password in the system's secret store") !=
                     std::string::npos,
                 written.error.c_str());

        const TReadAnswer read = Read(store);
        QVERIFY(read.answered);
        QCOMPARE(read.password, std::nullopt);
        QVERIFY2(read.error.find("secret store") != std::string::npos, read.error.c_str());

        const TWriteAnswer erased = Await([&](auto done) { store.ErasePassword(done); });
        QVERIFY(erased.answered);
        QVERIFY2(erased.error.find("secret store") != std::string::npos, erased.error.c_str());
    }
};

QTEST_GUILESS_MAIN(KeychainSecretStoreTest)
#include "keychain_secret_store_test.moc"
