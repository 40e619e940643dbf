// The main window's layout: where it opens on a screen, that nothing overlaps at
// its minimum size, and that the usual widths hold at its default size.

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeView>

#include "ui/main_window/window_geometry.h"
#include "window_fixture.h"

using namespace larkvault;
using namespace larkvault::test;

namespace {

// Lower bounds for the widths of status bar panels sstsbrMainPanel0 to sstsbrMainPanel9, by index;
// a panel may be wider than its bound.
constexpr std::array<int, 10> kPanelWidths{50, 70, 50, 70, 60, 70, 70, 70, 90, 70};

// The client area of the default size (the menu bar above it).
QSize DefaultSize(TfrmMain& window) {
    // The client height plus whatever height the menu bar asks for, so the result follows the
    // style and font: a menu bar hinting 25 pixels gives 944 x 566.
    return {944, 541 + window.menuBar()->sizeHint().height()};
}

// Every pair of visible children of container that overlap, every child that
// leaves it, and every child narrower than its content needs.
QStringList LayoutFaults(const QWidget* container) {
    QStringList faults;
    QList<const QWidget*> children;
    // Only direct children are walked: qobject_cast drops layouts and other non-widget objects,
    // and hidden widgets and separate windows are skipped, since they take no room in the
    // container.
    for (const QObject* object : container->children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        if (child != nullptr && child->isVisible() && !child->isWindow()) {
            children.append(child);
        }
    }
    for (qsizetype i = 0; i < children.size(); ++i) {
        const QWidget* child = children[i];
        // A child's geometry is relative to its parent, and the container's rect() is in those
        // same coordinates, so this flags a child sticking out on any side.
        if (!container->rect().contains(child->geometry())) {
            faults.append(child->objectName() + QStringLiteral(" leaves ") + container->objectName());
        }
        // The boxes that may shrink say how far; the rest need their content's width.
        const int needed =
            child->minimumWidth() > 0 ? child->minimumWidth() : child->minimumSizeHint().width();
        // For example, a label with a minimum size hint of 80 that is laid out 70 wide adds "name
        // is 70 wide, needs 80".
        if (child->width() < needed) {
            faults.append(QStringLiteral("%1 is %2 wide, needs %3")
                              .arg(child->objectName())
                              .arg(child->width())
                              .arg(needed));
        }
        // Starting at i + 1 checks each pair once and never a widget against itself; rectangles
        // that only touch at an edge do not intersect, so boxes laid side by side pass.
        for (qsizetype j = i + 1; j < children.size(); ++j) {
            if (child->geometry().intersects(children[j]->geometry())) {
                faults.append(child->objectName() + QStringLiteral(" overlaps ") + children[j]->objectName());
            }
        }
    }
    return faults;
}

}  // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void fitToScreen_data() {
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("placed");
        const QSize wanted(944, 566);
        const QSize minimum(600, 330);
        // Centred: x = (1920 - 944) / 2 = 488 and y = (1080 - 566) / 2 = 257; placed is the client
        // rectangle, with the frame outside it.
        QTest::newRow("room to spare: centred")
            << wanted << minimum << QMargins() << QRect(0, 0, 1920, 1080) << QRect(488, 257, 944, 566);
        // With the frame the outer box is 952 x 600, centred at 484, 240; adding the left and top
        // margins puts the client at 488, 270.
        QTest::newRow("frame counted in the centring")
            << wanted << minimum << QMargins(4, 30, 4, 4) << QRect(0, 0, 1920, 1080)
            << QRect(488, 270, 944, 566);
        // Centred in the available area, not the screen: 40 + (1040 - 566) / 2 = 277.
        QTest::newRow("panel at the top: below it")
            << wanted << minimum << QMargins() << QRect(0, 40, 1920, 1040) << QRect(488, 277, 944, 566);
        // Offsets start from the area's own origin: 1920 + (1280 - 944) / 2 = 2088 and (1024 -
        // 566) / 2 = 229.
        QTest::newRow("second screen to the right")
            << wanted << minimum << QMargins() << QRect(1920, 0, 1280, 1024) << QRect(2088, 229, 944, 566);
        QTest::newRow("twice the scale of 1280x800: the whole area")
            << wanted << minimum << QMargins() << QRect(0, 0, 640, 400) << QRect(0, 0, 640, 400);
        // The frame comes out of the 640 x 400 area, leaving 632 x 366 at 4, 30.
        QTest::newRow("too small, with a frame: frame inside the area")
            << wanted << minimum << QMargins(4, 30, 4, 4) << QRect(0, 0, 640, 400) << QRect(4, 30, 632, 366);
        // The width still fits and is centred at (1280 - 944) / 2 = 168; only the height shrinks
        // to the 500 available.
        QTest::newRow("only the height too small")
            << wanted << minimum << QMargins() << QRect(0, 0, 1280, 500) << QRect(168, 0, 944, 500);
        // The minimum wins over the area: 600 x 330 at the area's corner 10, 20, moved by the
        // frame's 4, 30.
        QTest::newRow("smaller than the minimum: minimum at the top left")
            << wanted << minimum << QMargins(4, 30, 4, 4) << QRect(10, 20, 400, 300)
            << QRect(14, 50, 600, 330);
    }
    void fitToScreen() {
        QFETCH(QSize, wanted);
        QFETCH(QSize, minimum);
        QFETCH(QMargins, frame);
        QFETCH(QRect, available);
        QFETCH(QRect, placed);
        QCOMPARE(FitToScreen(wanted, minimum, frame, available), placed);
    }

    void nothingOverlapsAtTheMinimumSize() {
        TWindowFixture f;
        f.MakeFile("a.txt", "a");
        f.Window->AddFolder(Q(f.Files()));
        // Every panel with text in it, as after a run.
        const QStringList texts{"Decrypt", "99999", "99999", "99999", "99999"};
        // Index i sets label 1 + 2 * i, so the five texts go to panels 1, 3, 5, 7 and 9.
        for (int i = 0; i < texts.size(); ++i) {
            f.Window->findChild<QLabel*>(QStringLiteral("sstsbrMainPanel%1").arg(1 + 2 * i))
                ->setText(texts[i]);
        }
        // Twice: the first lays out the bars, whose minimums the second meets.
        f.Window->resize(1, 1);
        QTest::qWait(50);
        f.Window->resize(1, 1);
        QTest::qWait(50);
        // The window cannot shrink below its minimum, so the size it settled at after asking for 1
        // x 1 is that minimum.
        const QSize minimum = f.Window->size();
        QVERIFY2(minimum.width() > 1 && minimum.height() > 1, "the window has no minimum size");
        for (const char* container : {"spnlTop", "sstsbrMain"}) {
            const QStringList faults = LayoutFaults(f.Find<QWidget>(container));
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        }
        const QStringList faults = LayoutFaults(f.Window->centralWidget());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        QVERIFY(f.Find<QTreeView>("slstvwFiles")->height() > 0);
        // It fits the screen, frame included.
        const QSize outer = f.Window->frameGeometry().size();
        const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
        QVERIFY2(outer.width() <= available.width() && outer.height() <= available.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(outer.width()).arg(outer.height())));
    }

    void windowOpensInsideTheScreen() {
        QScreen* screen = QGuiApplication::primaryScreen();
        // Guards the setup in main: 1280 x 800 at scale factor 2 must read as 640 x 400, or the
        // other checks would not test the small screen.
        QCOMPARE(screen->geometry().size(), QSize(640, 400));
        TWindowFixture f;
        const QRect available = screen->availableGeometry();
        QVERIFY2(available.contains(f.Window->frameGeometry()),
                 qPrintable(QStringLiteral("window %1,%2 %3x%4")
                                .arg(f.Window->frameGeometry().x())
                                .arg(f.Window->frameGeometry().y())
                                .arg(f.Window->frameGeometry().width())
                                .arg(f.Window->frameGeometry().height())));
        QMenuBar* menu = f.Window->menuBar();
        // The menu bar, mapped to screen coordinates, must lie in the available area too, so its
        // menus can be reached.
        QVERIFY(available.contains(QRect(menu->mapToGlobal(QPoint(0, 0)), menu->size())));
        const QStringList faults = LayoutFaults(f.Find<QWidget>("spnlTop"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    void usualWidthsHoldAtTheDefaultSize() {
        TWindowFixture f;
        f.Window->resize(DefaultSize(*f.Window));
        QTest::qWait(50);
        // Fails if the window did not take the requested size, before any width is measured.
        QCOMPARE(f.Window->size(), DefaultSize(*f.Window));
        QList<int> panelWidths;
        for (int i = 0; i < static_cast<int>(kPanelWidths.size()); ++i) {
            panelWidths.append(
                f.Find<QWidget>(qPrintable(QStringLiteral("sstsbrMainPanel%1").arg(i)))->width());
        }
        // As wide as usual, or wider where this system's font needs more for the text.
        for (int i = 0; i < static_cast<int>(kPanelWidths.size()); ++i) {
            QVERIFY2(panelWidths[i] >= kPanelWidths[i], qPrintable(QStringLiteral("panel %1").arg(i)));
        }
        QCOMPARE(f.Find<QLineEdit>("sedtPassword")->width(), 257);
        QVERIFY(f.Find<QComboBox>("scbbRule")->width() >= 129);
        for (const char* container : {"spnlTop", "sstsbrMain"}) {
            const QStringList faults = LayoutFaults(f.Find<QWidget>(container));
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        }
    }
};

// Every case on a 1280 x 800 screen at twice the scale, whose 640 x 400 is where
// a window of the usual size used to open beyond the edges.
int main(int argc, char** argv) {
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    // One 1280 x 800 screen at 96 dpi and device pixel ratio 1, with frame margins on; write
    // returns -1 on failure, and exit code 2 then reports that the setup failed rather than a
    // test.
    if (!file.open(QIODevice::WriteOnly) || file.write(R"({"windowFrameMargins": true,
                       "screens": [{"name": "small", "x": 0, "y": 0, "width": 1280, "height": 800,
                                    "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0) {
        return 2;
    }
    file.close();
    // Both variables are read when QApplication is constructed, so they must be set before it; the
    // platform name carries the configuration file's path.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    // Scale factor 2 halves the logical size of the 1280 x 800 screen to 640 x 400.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    WindowLayoutTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_layout_test.moc"
