// The window's real boxes: long texts are cut to fit the screen, and the whole text
// stays one click away under the box's details; a file name that looks like HTML
// is shown as it is written in every box.

#include "ui/window_prompts.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace larkvault;

namespace {

// The single-character cut mark, U+2026 (the horizontal ellipsis), that ElideBoxText puts where
// text was left out.
const QString kCut(QChar(0x2026));

QString Lines(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i) {
        lines.append(QStringLiteral("line %1").arg(i));
    }
    return lines.join(QLatin1Char('\n'));
}

// The boxes of the window that show a text of the caller's.
enum class TBox { Information, Question, Error, ConfirmReplace };

// Shows a real TDialogPrompts box, which blocks until it is closed, so the caller must first queue
// something that closes it; the answers of the question boxes are dropped.
void ShowBox(TBox kind, const QString& text) {
    TDialogPrompts prompts;
    switch (kind) {
        case TBox::Information:
            prompts.Information(nullptr, QStringLiteral("Caption"), text);
            break;
        case TBox::Question:
            static_cast<void>(prompts.Question(nullptr, QStringLiteral("Caption"), text));
            break;
        case TBox::Error:
            prompts.Error(nullptr, text);
            break;
        case TBox::ConfirmReplace:
            static_cast<void>(prompts.ConfirmReplace(nullptr, text));
            break;
    }
}

}  // namespace

class WindowPromptsTest : public QObject {
    Q_OBJECT
private slots:
    void elideBoxText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<int>("lineChars");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short text as it is")
            << QStringLiteral("Cannot open a.txt") << 5 << 20 << QStringLiteral("Cannot open a.txt");
        QTest::newRow("line of exactly the limit")
            << QStringLiteral("abcdefghij") << 5 << 10 << QStringLiteral("abcdefghij");
        // Five characters in all: two from the start, the cut mark, two from the end.
        QTest::newRow("long line keeps start and end")
            << QStringLiteral("abcdefghijk") << 5 << 5 << QStringLiteral("ab") + kCut + QStringLiteral("jk");
        // With six, the five kept characters do not split evenly, and the extra one goes to the
        // start: three, the mark, two.
        QTest::newRow("even limit leans to the start")
            << QStringLiteral("abcdefghijk") << 5 << 6 << QStringLiteral("abc") + kCut + QStringLiteral("jk");
        QTest::newRow("lines up to the limit") << Lines(4) << 4 << 20 << Lines(4);
        // The line limit counts the mark's own line: nine lines at a limit of five keep two, the
        // mark and two.
        QTest::newRow("middle lines left out")
            << Lines(9) << 5 << 20
            << QStringLiteral("line 1\nline 2\n") + kCut + QStringLiteral("\nline 8\nline 9");
        // With a limit of four, one more line is kept at the start than at the end.
        QTest::newRow("even line limit keeps more of the start")
            << Lines(9) << 4 << 20 << QStringLiteral("line 1\nline 2\n") + kCut + QStringLiteral("\nline 9");
        // A single allowed line leaves room for nothing but the mark.
        QTest::newRow("one line") << Lines(3) << 1 << 20 << kCut;
        // Both limits apply together: the middle lines go, and the first and last lines are each
        // cut to five characters.
        QTest::newRow("both cut") << QStringLiteral("0123456789\nx\ny\nabcdefghij") << 3 << 5
                                  << QStringLiteral("01") + kCut + QStringLiteral("89\n") + kCut +
                                         QStringLiteral("\nab") + kCut + QStringLiteral("ij");
    }
    void elideBoxText() {
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        QFETCH(int, lineChars);
        QFETCH(QString, shown);
        QCOMPARE(ElideBoxText(text, maxLines, lineChars), shown);
    }

    void errorBoxShowsALongPathCutAndTheWholeTextUnderDetails_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        const QString longPath =
            QStringLiteral("/home/user/") + QString(4900, QLatin1Char('d')) + QStringLiteral("/report.pdf");
        QTest::newRow("short") << QStringLiteral("Cannot open /tmp/a.txt: Permission denied") << false;
        QTest::newRow("4,900-character path")
            << QStringLiteral("Cannot open ") + longPath + QStringLiteral(": File name too long") << true;
        QTest::newRow("many lines") << Lines(300) << true;
    }
    void errorBoxShowsALongPathCutAndTheWholeTextUnderDetails() {
        QFETCH(QString, text);
        QFETCH(bool, cut);
        QString shown;
        QString details;
        QRect boxArea;
        // The box runs its own event loop, so this fires while Error is still showing it, and
        // closes the box once its text, details and size are read.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            shown = box->text();
            details = box->detailedText();
            boxArea = box->frameGeometry();
            box->done(QMessageBox::Ok);
        });
        TDialogPrompts prompts;
        prompts.Error(nullptr, text);

        // The details hold the whole text only when the shown text was cut.
        QCOMPARE(details, cut ? text : QString());
        QCOMPARE(shown == text, !cut);
        // The end of the text (a file name, the last failure) stays in sight.
        QVERIFY(shown.endsWith(text.right(3)));
        // The box, frame included, must lie within the screen's available area.
        QVERIFY2(QApplication::primaryScreen()->availableGeometry().contains(boxArea),
                 qPrintable(QStringLiteral("box %1x%2").arg(boxArea.width()).arg(boxArea.height())));
    }

    // Four boxes times three names make twelve rows; the box goes in an int column, so TBox needs
    // no metatype of its own.
    void boxesShowANameThatLooksLikeHtmlAsItIs_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("name");
        const QList<std::pair<const char*, TBox>> boxes{{"information", TBox::Information},
                                                        {"question", TBox::Question},
                                                        {"error", TBox::Error},
                                                        {"replace question", TBox::ConfirmReplace}};
        const QList<std::pair<const char*, QString>> names{
            {"link", QStringLiteral("<a href=\"file:/etc/passwd\">x</a>")},
            {"font", QStringLiteral("<font size=6>big</font>.txt")},
            {"entity", QStringLiteral("a &amp; b &lt;i&gt;.txt")}};
        for (const auto& [boxName, box] : boxes) {
            for (const auto& [nameKind, name] : names) {
                QTest::addRow("%s, %s", boxName, nameKind) << int(box) << name;
            }
        }
    }
    void boxesShowANameThatLooksLikeHtmlAsItIs() {
        QFETCH(int, box);
        QFETCH(QString, name);
        const QString text = QStringLiteral("Output file exists: /out/") + name;
        QString shown;
        // Reads the label that Qt's message box draws its text in, found by the object name Qt
        // gives it.
        QTimer::singleShot(0, [&] {
            auto* shownBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(shownBox != nullptr);
            auto* label = shownBox->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label != nullptr);
            // The same rule a label uses to decide whether to render HTML; a label that would
            // render it yields an empty string, so the comparison below fails.
            const bool rich = label->textFormat() == Qt::RichText ||
                              (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            shown = rich ? QString() : label->text();
            // Rejecting closes each of the four kinds of box.
            shownBox->reject();
        });
        ShowBox(TBox(box), text);

        QCOMPARE(shown, text);
    }
};

// Creates the application object, then runs each private slot, once per data row where it has a
// data function.
QTEST_MAIN(WindowPromptsTest)
#include "window_prompts_test.moc"
