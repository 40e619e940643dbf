// The remembered password: kept in the secret store under the data folder's own
// entry, never in the settings file; given up for good when Remember is unticked
// or the defaults are restored; a store that fails or is missing is said so and
// leaves Remember unticked; what an older version left behind (a password in the
// settings file, the entry all data folders shared) moves while Remember is on and
// goes otherwise. Both boxes react to every way of toggling them.

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QLineEdit>

#include "window_fixture.h"

using namespace larkvault;
using namespace larkvault::test;

namespace {

bool SettingsFileHas(const TWindowFixture& f, const std::string& text) {
    return ReadFileBytes(f.DataFolder() / "Larkvault.ini").find(text) != std::string::npos;
}

std::optional<std::string> OwnEntry(const TFakeSecretStore& store, const TWindowFixture& f) {
    return store.Entry(RememberedPasswordKey(f.Module.AppDataPath));
}

const std::string kShared(kSharedPasswordKey);

QCheckBox* Remember(const TWindowFixture& f) {
    return f.Find<QCheckBox>("schkbxRemember");
}

QCheckBox* ShowPsw(const TWindowFixture& f) {
    return f.Find<QCheckBox>("schkbxShowPsw");
}

QLineEdit* PasswordBox(const TWindowFixture& f) {
    return f.Find<QLineEdit>("sedtPassword");
}

// The window closed and opened again on the same data folder, as at the next start.
void Restart(TWindowFixture& f) {
    f.Window.reset();
    f.Window = std::make_unique<TfrmMain>(f.Module, &f.Prompts);
    f.Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.Window.get()));
}

void RememberNow(TWindowFixture& f, TFakeSecretStore& store, const QString& password) {
    PasswordBox(f)->setText(password);
    Remember(f)->click();
    QTRY_COMPARE(OwnEntry(store, f), std::optional<std::string>(password.toStdString()));
    QTRY_COMPARE(f.Setting("Configure", "RememberPsw"), std::string("1"));
}

enum class TToggleWay { MouseClick, SpaceKey, AccessibleToggle };

void Toggle(TWindowFixture& f, QCheckBox* box, TToggleWay way) {
    switch (way) {
        case TToggleWay::MouseClick:
            QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
            break;
        case TToggleWay::SpaceKey:
            f.Window->activateWindow();
            box->setFocus();
            QTRY_VERIFY(box->hasFocus());
            QTest::keyClick(box, Qt::Key_Space);
            break;
        case TToggleWay::AccessibleToggle: {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
            QVERIFY(accessible != nullptr && accessible->actionInterface() != nullptr);
            QVERIFY(accessible->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::toggleAction()));
            accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            break;
        }
    }
}

}  // namespace

Q_DECLARE_METATYPE(TToggleWay)

class RememberedPasswordTest : public QObject {
    Q_OBJECT
private slots:
    void rememberKeepsThePasswordInTheStoreOnly() {
        TFakeSecretStore store;
        TWindowFixture f({}, {}, &store);
        RememberNow(f, store, QStringLiteral("Tr0ub4dor&3"));
        QVERIFY(Remember(f)->isChecked());
        QVERIFY(f.Logged("Remember: password saved to config (content not logged)"));
        QVERIFY(!SettingsFileHas(f, "Tr0ub4dor"));
        QVERIFY(ReadLogText(f.DataFolder() / "logs").find("Tr0ub4dor") == std::string::npos);
        // Later edits of the box are not remembered.
        PasswordBox(f)->setText(QStringLiteral("changed"));
        QTest::qWait(10);
        QCOMPARE(OwnEntry(store, f), std::optional<std::string>("Tr0ub4dor&3"));

        Remember(f)->click();
        QTRY_VERIFY(store.Entries.empty());
        QCOMPARE(f.Setting("Configure", "RememberPsw"), std::string("0"));
        QVERIFY(f.Logged("Remember: saved password cleared"));
        QVERIFY(f.Prompts.Shown.empty());
    }

    void aStoreThatFailsIsSaidSoAndRememberStaysUnticked() {
        TFakeSecretStore store;
        store.Failure = "The name org.freedesktop.secrets was not provided by any .service files";
        TWindowFixture f({}, {}, &store);
        PasswordBox(f)->setText(QStringLiteral("pw"));
        Remember(f)->click();
        QTRY_COMPARE(f.Prompts.Kinds(), QStringList{"information"});
        QVERIFY(!Remember(f)->isChecked());
        QVERIFY(Remember(f)->isEnabled());
        QVERIFY2(f.Prompts.Shown[0].Text.contains(QStringLiteral("org.freedesktop.secrets")),
                 qPrintable(f.Prompts.Shown[0].Text));
        QCOMPARE(f.Setting("Configure", "RememberPsw"), std::string("0"));
    }

    void theRememberedPasswordFillsTheBoxAtTheNextStart() {
        TFakeSecretStore store;
        TWindowFixture f({}, {}, &store);
        RememberNow(f, store, QStringLiteral("from the store"));
        Restart(f);
        QTRY_COMPARE(PasswordBox(f)->text(), QStringLiteral("from the store"));
        QVERIFY(Remember(f)->isChecked());
    }

    // Two data folders on one machine share the secret store, not their passwords.
    void eachDataFolderRemembersItsOwnPassword() {
        TFakeSecretStore store;
        TWindowFixture first({}, {}, &store);
        TWindowFixture second({}, {}, &store);
        RememberNow(first, store, QStringLiteral("first folder's"));
        RememberNow(second, store, QStringLiteral("second folder's"));
        Restart(first);
        Restart(second);
        QTRY_COMPARE(PasswordBox(first)->text(), QStringLiteral("first folder's"));
        QTRY_COMPARE(PasswordBox(second)->text(), QStringLiteral("second folder's"));

        // Unticking in one folder leaves the other's password alone.
        Remember(first)->click();
        QTRY_COMPARE(OwnEntry(store, first), std::nullopt);
        QCOMPARE(OwnEntry(store, second), std::optional<std::string>("second folder's"));
    }

    // The entry all data folders once shared is dealt with once, while Remember is
    // on; with Remember off the store is not asked at all, as a store without a
    // wallet would ask the user to create one on every start.
    void theEntryAllDataFoldersSharedMovesOnceWhileRemembered_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("sharedLeft");
        QTest::addColumn<QString>("checked");
        QTest::addRow("Remember on: moved to the data folder's entry, then erased")
            << "[Configure]\nRememberPsw=1\n"
            << ""
            << "shared secret" << false << "1";
        QTest::addRow("Remember on, an own entry: the shared one erased") << "[Configure]\nRememberPsw=1\n"
                                                                          << "own secret"
                                                                          << "own secret" << false << "1";
        QTest::addRow("Remember on, checked before: left alone")
            << "[Configure]\nRememberPsw=1\nSharedEntryChecked=1\n"
            << ""
            << "" << true << "1";
        QTest::addRow("Remember off: the store is not asked") << "[Configure]\nRememberPsw=0\n"
                                                              << ""
                                                              << "" << true << "";
    }
    void theEntryAllDataFoldersSharedMovesOnceWhileRemembered() {
        QFETCH(QString, settings);
        QFETCH(QString, own);
        QFETCH(QString, box);
        QFETCH(bool, sharedLeft);
        QFETCH(QString, checked);
        const bool remember = settings.contains(QLatin1String("RememberPsw=1"));
        TFakeSecretStore store;
        store.Entries[kShared] = "shared secret";
        // Held until the data folder, and so the own entry's name, is known.
        store.Hold();
        TWindowFixture f(settings.toStdString(), {}, &store);
        if (!own.isEmpty()) {
            store.Entries[RememberedPasswordKey(f.Module.AppDataPath)] = own.toStdString();
        }
        store.Release();
        QTRY_COMPARE(QString::fromStdString(f.Setting("Configure", "SharedEntryChecked")), checked);
        QTRY_COMPARE(store.Entry(kShared).has_value(), sharedLeft);
        QTRY_COMPARE(PasswordBox(f)->text(), box);
        QCOMPARE(Remember(f)->isChecked(), remember);
        if (!box.isEmpty()) {
            QCOMPARE(OwnEntry(store, f), std::optional<std::string>(box.toStdString()));
        }
        if (!remember) {
            QTest::qWait(20);
            QVERIFY(store.Asked.empty());
        }

        // Later starts leave the shared entry to itself.
        store.Entries[kShared] = "shared secret";
        store.Asked.clear();
        Restart(f);
        QTest::qWait(20);
        for (const std::string& call : store.Asked) {
            QVERIFY2(call.find(" " + kShared + ":") != std::string::npos, call.c_str());
        }
        QCOMPARE(store.Entry(kShared), std::optional<std::string>("shared secret"));
    }

    // The settings file never keeps a password: one left there by an older version
    // moves into the store only while Remember is on and where a store takes it.
    void aPasswordInAnOldSettingsFile_data() {
        QTest::addColumn<QString>("rememberPsw");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("rememberAfter");
        QTest::addRow("Remember on: moved") << "1"
                                            << "working"
                                            << "legacy-secret" << true << true;
        QTest::addRow("Remember off: deleted") << "0"
                                               << "working"
                                               << "" << false << false;
        QTest::addRow("Remember on, the store fails: this session only") << "1"
                                                                         << "failing"
                                                                         << "legacy-secret" << false << false;
        QTest::addRow("Remember on, no store: this session only") << "1"
                                                                  << "none"
                                                                  << "legacy-secret" << false << false;
    }
    void aPasswordInAnOldSettingsFile() {
        QFETCH(QString, rememberPsw);
        QFETCH(QString, store);
        QFETCH(QString, box);
        QFETCH(bool, stored);
        QFETCH(bool, rememberAfter);
        TFakeSecretStore fake;
        if (store == QLatin1String("failing")) {
            fake.Failure = "locked";
        }
        const std::string old =
            "[Configure]\nRememberPsw=" + rememberPsw.toStdString() + "\nPassword=legacy-secret\nShowPsw=0\n";
        TWindowFixture f(old, {}, store == QLatin1String("none") ? nullptr : &fake);
        QCOMPARE(PasswordBox(f)->text(), box);
        QVERIFY(!SettingsFileHas(f, "legacy-secret"));
        QVERIFY(!SettingsFileHas(f, "Password="));
        QCOMPARE(f.Setting("Configure", "ShowPsw"), std::string("0"));
        QTRY_COMPARE(Remember(f)->isChecked(), rememberAfter);
        QTRY_COMPARE(f.Setting("Configure", "RememberPsw"), std::string(rememberAfter ? "1" : "0"));
        QTRY_COMPARE(OwnEntry(fake, f), stored ? std::optional<std::string>("legacy-secret") : std::nullopt);
        QVERIFY(ReadLogText(f.DataFolder() / "logs").find("legacy-secret") == std::string::npos);
        QVERIFY(f.Prompts.Shown.empty());
    }

    // Copies of the key in other letter cases and in a second [Configure] section go
    // at the first start with the first; none is left to replace the remembered
    // password at a later start.
    void everyPasswordInAnOldSettingsFileGoesAtOnce_data() {
        QTest::addColumn<QString>("rememberPsw");
        QTest::addColumn<QString>("box");
        QTest::addRow("Remember on: the first is moved") << "1"
                                                         << "first";
        QTest::addRow("Remember off: all deleted") << "0"
                                                   << "";
    }
    void everyPasswordInAnOldSettingsFileGoesAtOnce() {
        QFETCH(QString, rememberPsw);
        QFETCH(QString, box);
        TFakeSecretStore fake;
        const std::string old = "[Configure]\nRememberPsw=" + rememberPsw.toStdString() +
                                "\nPassword=first\npassword=second\n[AESOption]\nKeyBit=0\n"
                                "[configure]\nPASSWORD=third\n";
        TWindowFixture f(old, {}, &fake);
        QCOMPARE(PasswordBox(f)->text(), box);
        QTRY_COMPARE(OwnEntry(fake, f), box.isEmpty() ? std::nullopt : std::optional<std::string>("first"));
        const std::string file =
            QString::fromStdString(ReadFileBytes(f.DataFolder() / "Larkvault.ini")).toLower().toStdString();
        QVERIFY2(file.find("password=") == std::string::npos, file.c_str());

        PasswordBox(f)->clear();
        Restart(f);
        QTest::qWait(10);
        QTRY_COMPARE(PasswordBox(f)->text(), box);
        QCOMPARE(OwnEntry(fake, f), box.isEmpty() ? std::nullopt : std::optional<std::string>("first"));
        const std::string log = ReadLogText(f.DataFolder() / "logs");
        for (const char* secret : {"first", "second", "third"}) {
            QVERIFY2(log.find(std::string("=") + secret) == std::string::npos, secret);
        }
    }

    void readDefaultSettingsForgetsThePassword() {
        TFakeSecretStore store;
        TWindowFixture f({}, {}, &store);
        RememberNow(f, store, QStringLiteral("given up"));
        f.Prompts.Answer = true;
        f.Action("actReadDefaultSettings")->trigger();
        QTRY_VERIFY(store.Entries.empty());
        QCOMPARE(f.Setting("Configure", "RememberPsw"), std::string("0"));
        QVERIFY(!Remember(f)->isChecked());
        Restart(f);
        QTest::qWait(10);
        QCOMPARE(PasswordBox(f)->text(), QString());
    }

    // Mouse, keyboard and assistive technology all tick and untick through the same
    // logic: Remember stores and logs, Show Password unmasks, and both are stored.
    void everyWayOfTogglingActs_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<TToggleWay>("way");
        for (const char* box : {"schkbxRemember", "schkbxShowPsw"}) {
            QTest::addRow("%s by mouse", box) << box << TToggleWay::MouseClick;
            QTest::addRow("%s by Space", box) << box << TToggleWay::SpaceKey;
            QTest::addRow("%s by the accessible toggle action", box) << box << TToggleWay::AccessibleToggle;
        }
    }
    void everyWayOfTogglingActs() {
        QFETCH(QString, box);
        QFETCH(TToggleWay, way);
        TFakeSecretStore store;
        TWindowFixture f({}, {}, &store);
        PasswordBox(f)->setText(QStringLiteral("typed"));
        auto* target = f.Find<QCheckBox>(qPrintable(box));
        const bool remember = target == Remember(f);

        Toggle(f, target, way);
        QVERIFY(target->isChecked());
        if (remember) {
            QTRY_COMPARE(OwnEntry(store, f), std::optional<std::string>("typed"));
            QTRY_COMPARE(f.Setting("Configure", "RememberPsw"), std::string("1"));
            QVERIFY(f.Logged("Remember: password saved to config (content not logged)"));
        } else {
            QCOMPARE(PasswordBox(f)->echoMode(), QLineEdit::Normal);
            QCOMPARE(f.Setting("Configure", "ShowPsw"), std::string("1"));
        }

        Toggle(f, target, way);
        QVERIFY(!target->isChecked());
        if (remember) {
            QTRY_VERIFY(store.Entries.empty());
            QCOMPARE(f.Setting("Configure", "RememberPsw"), std::string("0"));
            QVERIFY(f.Logged("Remember: saved password cleared"));
        } else {
            QCOMPARE(PasswordBox(f)->echoMode(), QLineEdit::Password);
            QCOMPARE(f.Setting("Configure", "ShowPsw"), std::string("0"));
        }
    }

    // While the store works the Remember box keeps the focus, so a second Space
    // unticks Remember again and never reaches Show Password.
    void spaceTwiceOnRememberStaysOnRemember() {
        TFakeSecretStore store;
        TWindowFixture f({}, {}, &store);
        PasswordBox(f)->setText(QStringLiteral("typed"));
        f.Window->activateWindow();
        Remember(f)->setFocus();
        QTRY_VERIFY(Remember(f)->hasFocus());
        store.Hold();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(Remember(f)->hasFocus());
        QVERIFY(!ShowPsw(f)->isChecked());
        QCOMPARE(PasswordBox(f)->echoMode(), QLineEdit::Password);
        QVERIFY(!Remember(f)->isChecked());

        // The untick waits for the store, then gives the password up.
        store.Release();
        QTRY_VERIFY(f.Logged("Remember: saved password cleared"));
        QTRY_VERIFY(store.Entries.empty());
        QCOMPARE(f.Setting("Configure", "RememberPsw"), std::string("0"));
        QVERIFY(!Remember(f)->isChecked());
        QVERIFY(Remember(f)->hasFocus());
    }
};

QTEST_MAIN(RememberedPasswordTest)
#include "remembered_password_test.moc"
