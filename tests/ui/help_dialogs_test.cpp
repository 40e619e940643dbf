// The Help menu's dialogs: the about box (picture, name, four-part version, Qt's
// version) and the contact dialog (the contact page as a QR code that keeps its
// quiet zone and its colours at every size and under a dark palette, and as a link
// opened through the window's prompts).

#include <qrencode.h>

#include <QLabel>
#include <QPalette>
#include <QRegularExpression>
#include <QTextDocument>
#include <memory>

#include "ui/dialogs/about_box.h"
#include "ui/dialogs/qr_code_dialog.h"
#include "window_fixture.h"

using namespace larkvault;
using namespace larkvault::test;

namespace {

// Searches the log lines captured while the dialog was open for an exact line.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The modules are black and their ground white whatever the palette; a dark
// palette's ground around the picture is neither.
bool IsDarkPixel(const QImage& image, int x, int y) {
    // The mask drops the alpha byte, so only pure black counts. Grey edge pixels belong neither to
    // black here nor to white below.
    return (image.pixel(x, y) & 0xFFFFFF) == 0;
}

bool IsLightPixel(const QImage& image, int x, int y) {
    return (image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
}

// The smallest rectangle holding every black pixel: the symbol, since three of its
// corners are dark finder patterns.
QRect DarkBounds(const QImage& image) {
    // A default QRect is empty, and uniting it with a pixel's rectangle starts the bounds there.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (IsDarkPixel(image, x, y)) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// Lets unique_ptr release the libqrencode symbol with QRcode_free.
struct TQrCodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

}  // namespace

class HelpDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void theAboutBoxShowsTheVersionInFourNumbers() {
        // Debug-level capture collects the lines that the about box logs.
        TLogCapture capture(TLogLevel::llDebug);
        TAboutBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QString version = box.findChild<QLabel*>(QStringLiteral("slblVersion"))->text();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch(),
                 qPrintable(version));
        // The label must equal the build information string itself, not just have its shape.
        QCOMPARE(version.toStdString(), TDMCommon::GetBuildInfo());
        QVERIFY(box.findChild<QLabel*>(QStringLiteral("slblQtVersion"))
                    ->text()
                    .contains(QString::fromLatin1(qVersion())));
        QCOMPARE(box.findChild<QLabel*>(QStringLiteral("slblProdName"))->text(),
                 QStringLiteral("Lark Vault"));
        const QPixmap picture = box.findChild<QLabel*>(QStringLiteral("simgICON"))->pixmap();
        QVERIFY(!picture.isNull());
        // The size is compared in device-independent pixels, so the check holds at any screen
        // scale.
        QCOMPARE(picture.deviceIndependentSize().toSize(), QSize(96, 96));
        for (const QString& text : {box.findChild<QLabel*>(QStringLiteral("tslblCopyright"))->text(),
                                    box.findChild<QLabel*>(QStringLiteral("slblComments"))->text()}) {
            QVERIFY(!text.isEmpty());
        }
        const auto lines = capture.Messages();
        QVERIFY(Contains(lines, "About dialog opened"));
        QVERIFY(Contains(lines, "About: version=" + version.toStdString()));
    }

    void theQrCodeIsTheContactPageAtEverySize_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("darkPalette");
        QTest::newRow("as opened") << QSize(424, 641) << false;
        QTest::newRow("small") << QSize(220, 330) << false;
        QTest::newRow("wide") << QSize(900, 500) << false;
        QTest::newRow("dark palette") << QSize(424, 641) << true;
    }

    void theQrCodeIsTheContactPageAtEverySize() {
        QFETCH(QSize, size);
        QFETCH(bool, darkPalette);
        // The scope guard puts the old palette back on every exit, including an early return from
        // a failed check, so later tests keep their palette.
        const QPalette original = QApplication::palette();
        const auto restore = qScopeGuard([&] { QApplication::setPalette(original); });
        if (darkPalette) {
            QPalette dark(QColor(30, 30, 30), QColor(20, 20, 20));
            dark.setColor(QPalette::WindowText, Qt::white);
            dark.setColor(QPalette::Text, Qt::white);
            QApplication::setPalette(dark);
        }
        TFakePrompts prompts;
        TfrmQRCode dialog(prompts);
        dialog.resize(size);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QWidget* view = dialog.findChild<QWidget*>(QStringLiteral("tsimgQRCode"));
        const QImage picture = view->grab().toImage();

        const QByteArray url = TfrmQRCode::ContactUrl().toUtf8();
        // The same text is encoded with the same settings: version chosen automatically, level M,
        // 8-bit mode, case-sensitive. This gives the reference grid the picture must match.
        const std::unique_ptr<QRcode, TQrCodeFree> code(
            QRcode_encodeString(url.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
        QVERIFY(code != nullptr);
        // width is the number of modules along each side of the symbol.
        const int modules = code->width;
        const QRect symbol = DarkBounds(picture);
        QCOMPARE(symbol.width(), symbol.height());
        // Each module must take a whole number of pixels. For example, 29 modules in 174 pixels
        // gives 6 pixels a module.
        QCOMPARE(symbol.width() % modules, 0);
        const int module = symbol.width() / modules;
        QVERIFY(module >= 2);
        // It grows with the dialog: the picture takes most of the smaller side.
        QVERIFY((modules + 8) * (module + 1) > std::min(view->width(), view->height()));

        for (int y = 0; y < modules; ++y) {
            for (int x = 0; x < modules; ++x) {
                // In libqrencode's output, bit 0 of each byte marks a dark module.
                const bool dark = (code->data[y * modules + x] & 1) != 0;
                // Each module is sampled at its centre, away from the edges where it meets its
                // neighbours.
                const QPoint centre =
                    symbol.topLeft() + QPoint(x * module + module / 2, y * module + module / 2);
                QVERIFY2(dark ? IsDarkPixel(picture, centre.x(), centre.y())
                              : IsLightPixel(picture, centre.x(), centre.y()),
                         qPrintable(QStringLiteral("module %1,%2").arg(x).arg(y)));
            }
        }
        // Four light modules on every side.
        const QRect quietZone = symbol.adjusted(-4 * module, -4 * module, 4 * module, 4 * module);
        QVERIFY(picture.rect().contains(quietZone));
        for (int y = quietZone.top(); y <= quietZone.bottom(); ++y) {
            for (int x = quietZone.left(); x <= quietZone.right(); ++x) {
                if (!symbol.contains(x, y)) {
                    // The quiet zone is checked with a grey level above 200 rather than pure
                    // white. Under the dark palette, it must still be light.
                    QVERIFY2(qGray(picture.pixel(x, y)) > 200,
                             qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                }
            }
        }
    }

    void aContactPageNoBrowserOpensIsNamedInABox() {
        TFakePrompts prompts;
        prompts.BrowserStarts = false;
        TfrmQRCode dialog(prompts);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* link = dialog.findChild<QLabel*>(QStringLiteral("slblContactUrl"));
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        // Clicking records the attempt to open the page and then a box, because the fake prompts
        // report that no browser starts.
        QCOMPARE(prompts.Kinds(), (QStringList{"url", "error"}));
        QCOMPARE(prompts.Shown[1].Text,
                 QStringLiteral("No browser could be started to open ") + TfrmQRCode::ContactUrl());
    }

    void theLinkIsTheContactPageAndOpensThroughThePrompts() {
        TFakePrompts prompts;
        TfrmQRCode dialog(prompts);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* link = dialog.findChild<QLabel*>(QStringLiteral("slblContactUrl"));
        // The label holds HTML, so its shown text is compared after the markup is stripped.
        QTextDocument shown;
        shown.setHtml(link->text());
        QCOMPARE(shown.toPlainText(), TfrmQRCode::ContactUrl());
        QVERIFY(TfrmQRCode::ContactUrl().startsWith(QStringLiteral("http")));
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        // The click goes through the window's prompts, which record one opened address.
        QCOMPARE(prompts.Kinds(), QStringList{"url"});
        QCOMPARE(prompts.Shown.front().Text, TfrmQRCode::ContactUrl());
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("tslblAddMe"))->text(),
                 QStringLiteral("Scan to join the users' group"));
    }

    void theHelpCommandsOpenTheirDialogs_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("className");
        QTest::newRow("about") << "actAbout"
                               << "About"
                               << "larkvault::TAboutBox";
        // Each row pairs a command with the caption and full class name of the dialog it must
        // show.
        QTest::newRow("contact") << "actContactMe"
                                 << "Scan the QR code of our QQ group"
                                 << "larkvault::TfrmQRCode";
    }

    void theHelpCommandsOpenTheirDialogs() {
        QFETCH(QString, command);
        QFETCH(QString, caption);
        QFETCH(QString, className);
        TWindowFixture f;
        QString shownClass;
        QWidget* parent = nullptr;
        // The fake prompts call this hook with the dialog instead of running it, so its class and
        // parent can be checked.
        f.Prompts.OnDialog = [&](QDialog& dialog) {
            shownClass = QString::fromLatin1(dialog.metaObject()->className());
            parent = dialog.parentWidget();
        };
        f.Action(command.toLatin1().constData())->trigger();
        // Exactly one prompt, a dialog, must appear, and it must be parented to the main window.
        QCOMPARE(f.Prompts.Kinds(), QStringList{"dialog"});
        QCOMPARE(f.Prompts.Shown.front().Caption, caption);
        QCOMPARE(shownClass, className);
        QCOMPARE(parent, f.Window.get());
    }
};

QTEST_MAIN(HelpDialogsTest)
#include "help_dialogs_test.moc"
