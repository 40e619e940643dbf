// What the password row tells about the typed password: its strength by zxcvbn's
// estimate, and whether the key cuts it or pads it with zeros.

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "core/text/messages.h"
#include "ui/secrets/password_strength.h"
#include "window_fixture.h"

using namespace larkvault;
using namespace larkvault::test;

// Registers the enum as a Qt metatype, which addColumn and QFETCH need in order to carry
// TStrengthLevel values in the data rows.
Q_DECLARE_METATYPE(larkvault::TStrengthLevel)

class PasswordFactsTest : public QObject {
    Q_OBJECT

private slots:
    // Each boundary is tested from both sides: 40, 65 and 100 each open the next level, while the
    // value just below stays in the lower one. For example, 39.99 is Weak and 40 is Fair.
    void levelsByBits_data() {
        QTest::addColumn<double>("bits");
        QTest::addColumn<TStrengthLevel>("level");
        QTest::newRow("0") << 0.0 << TStrengthLevel::Weak;
        QTest::newRow("just below 40") << 39.99 << TStrengthLevel::Weak;
        QTest::newRow("40") << 40.0 << TStrengthLevel::Fair;
        QTest::newRow("just below 65") << 64.99 << TStrengthLevel::Fair;
        QTest::newRow("65") << 65.0 << TStrengthLevel::Good;
        QTest::newRow("just below 100") << 99.99 << TStrengthLevel::Good;
        QTest::newRow("100") << 100.0 << TStrengthLevel::Strong;
        QTest::newRow("190") << 190.0 << TStrengthLevel::Strong;
    }
    void levelsByBits() {
        QFETCH(double, bits);
        QFETCH(TStrengthLevel, level);
        QCOMPARE(StrengthLevel(bits), level);
    }

    // The first four rows stay Weak whatever their length, because they are a dictionary word, a
    // keyboard run, a single repeated letter or nothing at all.
    void estimatesKnownPasswords_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<TStrengthLevel>("level");
        QTest::newRow("empty") << "" << TStrengthLevel::Weak;
        QTest::newRow("a common word") << "password" << TStrengthLevel::Weak;
        QTest::newRow("a keyboard walk") << "qwerty12345" << TStrengthLevel::Weak;
        QTest::newRow("one letter repeated") << "aaaaaaaaaaaaaaaa" << TStrengthLevel::Weak;
        QTest::newRow("four common words") << "correct horse battery staple" << TStrengthLevel::Good;
    }
    void estimatesKnownPasswords() {
        QFETCH(QString, password);
        QFETCH(TStrengthLevel, level);
        const TPasswordStrength strength = EstimateStrength(password);
        QCOMPARE(strength.Level, level);
        // The level must match the level that StrengthLevel gives for the reported Bits, so the
        // estimate and the thresholds cannot drift apart.
        QCOMPARE(strength.Level, StrengthLevel(strength.Bits));
    }

    // The generator's passwords are random: a key's worth of characters from 62 earns
    // at least the level of its size, whatever the draw.
    void generatedPasswordsScoreByKeySize_data() {
        // The row names pair each index with a key size and a password length. Over 62 characters
        // each character is worth about 5.95 bits, so 16, 24 and 32 characters come to about 95,
        // 143 and 190 bits.
        QTest::addColumn<int>("keyBitIdx");
        QTest::addColumn<TStrengthLevel>("lowest");
        QTest::newRow("128 bit, 16 characters") << 0 << TStrengthLevel::Fair;
        QTest::newRow("192 bit, 24 characters") << 1 << TStrengthLevel::Good;
        QTest::newRow("256 bit, 32 characters") << 2 << TStrengthLevel::Strong;
    }
    void generatedPasswordsScoreByKeySize() {
        QFETCH(int, keyBitIdx);
        QFETCH(TStrengthLevel, lowest);
        TDMCommon module;
        module.KeyBitIdx = keyBitIdx;
        // Lower case, digits and upper case together make the 26 + 10 + 26 = 62 characters that
        // the comment above counts on.
        module.PswLow = module.PswNum = module.PswUpper = true;
        constexpr int kDraws = 200;
        int good = 0;
        for (int i = 0; i < kDraws; ++i) {
            const QString password = QString::fromUtf8(module.GetPassword().c_str());
            const TPasswordStrength strength = EstimateStrength(password);
            // Every single draw must reach the row's lowest level. On failure the message shows
            // the password and its estimated bits.
            QVERIFY2(strength.Level >= lowest,
                     qPrintable(QStringLiteral("%1: %2 bits").arg(password).arg(strength.Bits)));
            // This counts the draws that reach Good or better. With 200 draws, kDraws * 9 / 10
            // asks for at least 180 of them.
            good += strength.Level >= TStrengthLevel::Good ? 1 : 0;
        }
        // Fewer than one in a hundred 16-character draws looks merely fair to zxcvbn.
        QVERIFY2(good >= kDraws * 9 / 10, qPrintable(QString::number(good)));
    }

    // The label shows the level word, the bar's accessible name repeats it with whole bits, and
    // the bar's value is those bits. A cleared box empties the word rather than showing Weak, and
    // sets the bar to 0.
    void rowShowsTheStrength() {
        TWindowFixture f;
        auto* password = f.Find<QLineEdit>("sedtPassword");
        auto* bar = f.Find<QProgressBar>("sprgbrStrength");
        auto* word = f.Find<QLabel>("slblStrength");
        password->setText(QStringLiteral("password"));
        QCOMPARE(word->text(), QStringLiteral("Weak"));
        QCOMPARE(bar->accessibleName(), QStringLiteral("Password strength: Weak (0 bits)"));
        password->setText(QStringLiteral("correct horse battery staple"));
        QCOMPARE(word->text(), QStringLiteral("Good"));
        // The cast truncates, so the expected name and bar value use the same whole number of
        // bits.
        const int bits = static_cast<int>(EstimateStrength(password->text()).Bits);
        QCOMPARE(bar->accessibleName(), QStringLiteral("Password strength: Good (%1 bits)").arg(bits));
        QCOMPARE(bar->value(), bits);
        password->clear();
        QCOMPARE(word->text(), QString());
        QCOMPARE(bar->value(), 0);
    }

    // Each row compares the password's byte count in the key's encoding with the key's bytes,
    // which are 16, 24 or 32. Too many bytes are cut, too few are padded with zeros, and an exact
    // fit or an empty box gives no hint. For example, 5 bytes under a 256-bit key leaves 32 − 5 =
    // 27 zeros.
    void rowTellsHowTheKeyTakesThePassword_data() {
        QTest::addColumn<int>("keyBit");
        QTest::addColumn<int>("keyEncoding");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("hint");
        // U+00E4 takes two bytes in UTF-8, so 8 of them fill 16 bytes exactly. Under keyEncoding 0
        // each becomes one byte, which leaves 8. Twelve of them make 24 bytes, too many for 128
        // bits but an exact fit for 192.
        const QString ae8 = QString(8, QChar(0xe4));
        const QString ae12 = QString(12, QChar(0xe4));
        // Each face is four UTF-8 bytes, so four faces give 16. Under keyEncoding 0 each face
        // becomes two '?', which makes 8 bytes.
        const QString faces4 = QString::fromUtf8("\U0001F600\U0001F600\U0001F600\U0001F600");
        QTest::newRow("empty") << 0 << 1 << ""
                               << "";
        QTest::newRow("16 ASCII bytes, 128 bit") << 0 << 1 << "abcdefghijklmnop"
                                                 << "";
        QTest::newRow("20 bytes, 128 bit")
            << 0 << 1 << "abcdefghijklmnopqrst"
            << "The password has 20 bytes; the 128-bit key uses only the first 16";
        QTest::newRow("5 bytes, 256 bit")
            << 2 << 1 << "abcde"
            << "The password has 5 bytes; the 256-bit key fills the other 27 with zeros";
        QTest::newRow("8 two-byte letters, UTF-8, 128 bit") << 0 << 1 << ae8 << "";
        QTest::newRow("8 two-byte letters, ASCII, 128 bit")
            << 0 << 0 << ae8 << "The password has 8 bytes; the 128-bit key fills the other 8 with zeros";
        QTest::newRow("12 two-byte letters, UTF-8, 128 bit")
            << 0 << 1 << ae12 << "The password has 24 bytes; the 128-bit key uses only the first 16";
        QTest::newRow("12 two-byte letters, UTF-8, 192 bit") << 1 << 1 << ae12 << "";
        QTest::newRow("4 faces, UTF-8, 128 bit") << 0 << 1 << faces4 << "";
        QTest::newRow("4 faces, ASCII: two '?' each")
            << 0 << 0 << faces4 << "The password has 8 bytes; the 128-bit key fills the other 8 with zeros";
        QTest::newRow("a line break becomes CR LF")
            << 0 << 1 << "a\nb"
            << "The password has 4 bytes; the 128-bit key fills the other 12 with zeros";
    }
    void rowTellsHowTheKeyTakesThePassword() {
        QFETCH(int, keyBit);
        QFETCH(int, keyEncoding);
        QFETCH(QString, password);
        QFETCH(QString, hint);
        // The settings text fixes KeyBit and KeyEncoding per row. By the row names, KeyEncoding 1
        // is UTF-8 and 0 is ASCII.
        TWindowFixture f(QStringLiteral("[AESOption]\nKeyBit=%1\nMode=1\nKeyEncoding=%2\nPaddingMode=1\n")
                             .arg(keyBit)
                             .arg(keyEncoding)
                             .toStdString());
        // Something else first, so that the row changes when the password does.
        f.Find<QLineEdit>("sedtPassword")->setText(QStringLiteral("x"));
        // Because the box held "x" just before, even the empty and exact-fit rows are a real
        // change that the row must react to.
        f.Find<QLineEdit>("sedtPassword")->setText(password);
        QCOMPARE(f.Find<QLabel>("slblKeyFit")->text(), hint);
    }

    void rowFollowsAChangedKeySize() {
        TWindowFixture f;
        f.Find<QLineEdit>("sedtPassword")->setText(QStringLiteral("abcdefghijklmnop"));
        QCOMPARE(f.Find<QLabel>("slblKeyFit")->text(), QString());
        // The handler runs when actSetting opens the dialog. It clicks the third key-size button,
        // which is 256 bit going by the expected hint, and then saves.
        f.Prompts.OnDialog = [](QDialog& dialog) {
            dialog.findChild<QGroupBox*>(QStringLiteral("srdgrpKeyBit"))
                ->findChildren<QRadioButton*>()
                .at(2)
                ->click();
            dialog.findChild<QPushButton*>(QStringLiteral("sbtnSave"))->click();
        };
        // The 16-byte password fitted 128 bits exactly. Under 256 bits the row must update without
        // further typing and report 16 bytes of padding.
        f.Action("actSetting")->trigger();
        QCOMPARE(f.Find<QLabel>("slblKeyFit")->text(),
                 QStringLiteral("The password has 16 bytes; the 256-bit key fills the other 16 with zeros"));
    }
};

// QTEST_MAIN supplies main, and the .moc include is needed because the Q_OBJECT class is declared
// inside this source file.
QTEST_MAIN(PasswordFactsTest)
#include "password_facts_test.moc"
