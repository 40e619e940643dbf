// The remembered password: kept in the secret store, never in the settings file;
// a store that fails or is missing is said so and leaves Remember unticked; a
// password an older version left in the settings file moves into the store.

#include <QCheckBox>
#include <QLineEdit>

#include "window_fixture.h"

using namespace larkvault;
using namespace larkvault::testing;

namespace {

bool SettingsFileHas(const TWindowFixture& f, const std::string& text) {
    return ReadFileBytes(f.DataFolder() / "Larkvault.ini").find(text) != std::string::npos;
}

}  // namespace

class RememberedPasswordTest : public QObject {
    Q_OBJECT
private slots:
    void rememberKeepsThePasswordInTheStoreOnly() {
        TFakeSecretStore store;
        TWindowFixture f({}, {}, &store);
        f.Find<QLineEdit>("sedtPassword")->setText(QStringLiteral("Tr0ub4dor&3"));
        auto* remember = f.Find<QCheckBox>("schkbxRemember");
        remember->click();
        QTRY_COMPARE(store.Stored, std::optional<std::string>("Tr0ub4dor&3"));
        QTRY_COMPARE(f.Setting("Configure", "RememberPsw"), std::string("1"));
        QVERIFY(remember->isChecked());
        QVERIFY(f.Logged("Remember: password saved to config (content not logged)"));
        QVERIFY(!SettingsFileHas(f, "Tr0ub4dor"));
        QVERIFY(ReadLogText(f.DataFolder() / "logs").find("Tr0ub4dor") == std::string::npos);
        // Later edits of the box are not remembered.
        f.Find<QLineEdit>("sedtPassword")->setText(QStringLiteral("changed"));
        QTest::qWait(10);
        QCOMPARE(store.Stored, std::optional<std::string>("Tr0ub4dor&3"));

        remember->click();
        QTRY_VERIFY(!store.Stored.has_value());
        QCOMPARE(f.Setting("Configure", "RememberPsw"), std::string("0"));
        QVERIFY(f.Logged("Remember: saved password cleared"));
        QVERIFY(f.Prompts.Shown.empty());
    }

    void aStoreThatFailsIsSaidSoAndRememberStaysUnticked() {
        TFakeSecretStore store;
        store.Failure = "The name org.freedesktop.secrets was not provided by any .service files";
        TWindowFixture f({}, {}, &store);
        f.Find<QLineEdit>("sedtPassword")->setText(QStringLiteral("pw"));
        auto* remember = f.Find<QCheckBox>("schkbxRemember");
        remember->click();
        QTRY_COMPARE(f.Prompts.Kinds(), QStringList{"information"});
        QVERIFY(!remember->isChecked());
        QVERIFY(remember->isEnabled());
        QVERIFY2(f.Prompts.Shown[0].Text.contains(QStringLiteral("org.freedesktop.secrets")),
                 qPrintable(f.Prompts.Shown[0].Text));
        QCOMPARE(f.Setting("Configure", "RememberPsw"), std::string("0"));
    }

    void theRememberedPasswordFillsTheBoxAtStart() {
        TFakeSecretStore store;
        store.Stored = "from the store";
        TWindowFixture f("[Configure]\nRememberPsw=1\n", {}, &store);
        QTRY_COMPARE(f.Find<QLineEdit>("sedtPassword")->text(), QStringLiteral("from the store"));
        QVERIFY(f.Find<QCheckBox>("schkbxRemember")->isChecked());

        TFakeSecretStore unused;
        unused.Stored = "not asked for";
        TWindowFixture off("[Configure]\nRememberPsw=0\n", {}, &unused);
        QTest::qWait(10);
        QCOMPARE(off.Find<QLineEdit>("sedtPassword")->text(), QString());
    }

    void aPasswordInAnOldSettingsFileMovesIntoTheStore() {
        const std::string old = "[Configure]\nRememberPsw=1\nPassword=legacy-secret\nShowPsw=0\n";
        TFakeSecretStore store;
        TWindowFixture f(old, {}, &store);
        QCOMPARE(f.Find<QLineEdit>("sedtPassword")->text(), QStringLiteral("legacy-secret"));
        QTRY_COMPARE(store.Stored, std::optional<std::string>("legacy-secret"));
        QTRY_VERIFY(!SettingsFileHas(f, "legacy-secret"));
        QVERIFY(!SettingsFileHas(f, "Password="));
        QCOMPARE(f.Setting("Configure", "ShowPsw"), std::string("0"));

        // Without a store to take it, it stays where it is rather than being lost.
        TWindowFixture kept(old);
        QTest::qWait(10);
        QVERIFY(SettingsFileHas(kept, "Password=legacy-secret"));
        QCOMPARE(kept.Find<QLineEdit>("sedtPassword")->text(), QStringLiteral("legacy-secret"));

        // A store that fails keeps it in the file too.
        TFakeSecretStore failing;
        failing.Failure = "locked";
        TWindowFixture stays(old, {}, &failing);
        QTest::qWait(10);
        QVERIFY(SettingsFileHas(stays, "Password=legacy-secret"));
    }
};

QTEST_MAIN(RememberedPasswordTest)
#include "remembered_password_test.moc"
