// The Theme menu: each command's look, stored value and log line; the stored theme at
// show; open dialogs following a switch; Read Default Settings back to the platform's
// look; readable palettes; tool bar pictures that stand out on the dark palette.

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QToolBar>
#include <cmath>

#include "ui/run/progress_dialog.h"
#include "ui/theme/app_theme.h"
#include "window_fixture.h"

using namespace larkvault;
using namespace larkvault::test;

namespace {

// The relative luminance and contrast ratio of the Web Content Accessibility
// Guidelines: 4.5:1 for text, 3:1 for the parts of a picture one must see.
double Luminance(const QColor& colour) {
    // Turns one sRGB channel in 0..1 into linear light, with a straight part below 0.03928 and a
    // power curve above it; for example 0.5 gives (0.555 / 1.055)^2.4, about 0.214.
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The three weights sum to 1, so white has luminance 1 and black has luminance 0.
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The order of the two colours does not matter. The ratio runs from 1 for equal colours up to
    // 21 for black on white, which is (1 + 0.05) / (0 + 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The share of a picture's opaque pixels, drawn on Background, that stand out
// from it by at least 3:1.
double VisibleShare(const QImage& picture, const QColor& background) {
    // Converting first makes every icon read the same way, whatever format its pixmap came in.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    int visible = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Pixels under half opacity count neither as opaque nor as visible. Faint antialiased
            // edges therefore cannot lower the share.
            if (pixel.alpha() < 128) {
                continue;
            }
            const double alpha = pixel.alphaF();
            // Blends the pixel over the background by its alpha. For example, white at alpha 0.6
            // over black gives a 0.6 grey, which is then measured against that black.
            const QColor drawn = QColor::fromRgbF(
                static_cast<float>(pixel.redF() * alpha + background.redF() * (1 - alpha)),
                static_cast<float>(pixel.greenF() * alpha + background.greenF() * (1 - alpha)),
                static_cast<float>(pixel.blueF() * alpha + background.blueF() * (1 - alpha)));
            ++opaque;
            visible += Contrast(drawn, background) >= 3.0 ? 1 : 0;
        }
    }
    // A picture with no opaque pixel scores 0 instead of dividing by zero, so it fails any
    // positive threshold.
    return opaque == 0 ? 0.0 : static_cast<double>(visible) / opaque;
}

// Gives the object name of the first checked action of the three, or an empty string if none is
// checked. A test that compares this with one expected name therefore also sees a wrong or missing
// check.
QString CheckedTheme(const TWindowFixture& f) {
    for (const char* name : {"actWinTheme", "actLightTheme", "actDarkTheme"}) {
        if (f.Action(name)->isChecked()) {
            return QString::fromLatin1(name);
        }
    }
    return {};
}

// Compared without regard to case, because only the style's name is known here.
bool IsFusion(const QStyle* style) {
    return style->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) == 0;
}

}  // namespace

class ThemeTest : public QObject {
    Q_OBJECT
private:
    // The platform's look, as the application had it before any theme.
    QString m_originalStyle;
    // Captured once, before any theme is applied, and used as the reference for the original look.
    QPalette m_originalPalette;

    // Both the application's style and the widget's own style must match. Only these four palette
    // roles are compared.
    void VerifyOriginalLook(const QWidget& widget) {
        // Open windows take an application palette from events posted to them.
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::style()->name().toLower(), m_originalStyle.toLower());
        QCOMPARE(widget.style()->name().toLower(), m_originalStyle.toLower());
        for (const auto role :
             {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Highlight}) {
            QCOMPARE(widget.palette().color(role), m_originalPalette.color(role));
        }
    }

    // Dark: light text on a dark window; Light the other way round; both Fusion.
    static void VerifyLook(const QWidget& widget, TTheme theme) {
        QCoreApplication::processEvents();
        QVERIFY(IsFusion(widget.style()));
        // QColor::lightness runs from 0 to 255, so the bounds below leave a margin around the
        // middle.
        const int window = widget.palette().color(QPalette::Window).lightness();
        const int text = widget.palette().color(QPalette::WindowText).lightness();
        if (theme == TTheme::Dark) {
            QVERIFY2(window < 80 && text > 200, qPrintable(QStringLiteral("%1 %2").arg(window).arg(text)));
        } else {
            QVERIFY2(window > 200 && text < 60, qPrintable(QStringLiteral("%1 %2").arg(window).arg(text)));
        }
    }

private slots:
    // Runs once before the first test, so the captured look is the platform's own and no test's
    // theme is in it.
    void initTestCase() {
        m_originalStyle = QApplication::style()->name();
        m_originalPalette = QApplication::palette();
    }
    // Runs after every test function and every data row. Without it, a dark row would leave its
    // look in place for the next row or test.
    void cleanup() { ApplyTheme(TTheme::Original); }

    void themeCommandsSwitchEveryWindowAndAreStored_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("logLine");
        // Each row gives the command, the theme it selects, the SkinIndex text expected in the
        // settings, and the log line it must write.
        QTest::newRow("light") << "actLightTheme" << int(TTheme::Light) << "1"
                               << "Theme: switched to light";
        QTest::newRow("dark") << "actDarkTheme" << int(TTheme::Dark) << "2"
                              << "Theme: switched to dark";
        QTest::newRow("original") << "actWinTheme" << int(TTheme::Original) << "0"
                                  << "Theme: switched to original";
    }
    void themeCommandsSwitchEveryWindowAndAreStored() {
        QFETCH(QString, command);
        QFETCH(int, theme);
        QFETCH(QString, stored);
        QFETCH(QString, logLine);
        // From another theme than the one asked for, so that the command has to change the look.
        TWindowFixture f(theme == int(TTheme::Dark) ? "[Configure]\nSkinIndex=1\n"
                                                    : "[Configure]\nSkinIndex=2\n");

        // The action is looked up by its object name, and trigger runs it as a menu click would.
        f.Action(command.toLatin1().constData())->trigger();

        QCOMPARE(CheckedTheme(f), command);
        QCOMPARE(QString::fromStdString(f.Setting("Configure", "SkinIndex")), stored);
        // The module's SkinIdx is compared with the numeric value of the theme enum itself.
        QCOMPARE(f.Module.SkinIdx, theme);
        QVERIFY(f.Logged(logLine.toStdString()));
        if (theme == int(TTheme::Original)) {
            VerifyOriginalLook(*f.Window);
        } else {
            VerifyLook(*f.Window, TTheme(theme));
        }
    }

    void storedThemeIsAppliedAtShow_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<int>("theme");
        QTest::newRow("original") << "[Configure]\nSkinIndex=0\n"
                                  << "actWinTheme" << int(TTheme::Original);
        QTest::newRow("light") << "[Configure]\nSkinIndex=1\n"
                               << "actLightTheme" << int(TTheme::Light);
        QTest::newRow("dark") << "[Configure]\nSkinIndex=2\n"
                              << "actDarkTheme" << int(TTheme::Dark);
        // An index outside the known themes must fall back to the original look, with Original
        // checked.
        QTest::newRow("no such theme") << "[Configure]\nSkinIndex=5\n"
                                       << "actWinTheme" << int(TTheme::Original);
    }
    void storedThemeIsAppliedAtShow() {
        QFETCH(QString, settings);
        QFETCH(QString, checked);
        QFETCH(int, theme);
        // Another look before the window shows, which the stored one must replace.
        ApplyTheme(theme == int(TTheme::Dark) ? TTheme::Light : TTheme::Dark);

        // The window is built from the settings, so its show has to replace the look applied just
        // above.
        TWindowFixture f(settings.toStdString());

        QCOMPARE(CheckedTheme(f), checked);
        if (theme == int(TTheme::Original)) {
            VerifyOriginalLook(*f.Window);
        } else {
            VerifyLook(*f.Window, TTheme(theme));
        }
    }

    void openDialogsFollowASwitch() {
        TWindowFixture f;
        // The dialog lives on the stack after the fixture, so it is destroyed before the window.
        // The label is owned by the dialog.
        QDialog dialog(f.Window.get());
        auto* label = new QLabel(QStringLiteral("Some text"), &dialog);
        dialog.show();
        // Created on the heap with the window as parent. It is deleted explicitly at the end of
        // the test.
        auto* progress = new TfrmProgress(f.Window->Worker(), f.Window.get());
        progress->show();
        // Waits until the progress window is really on screen, so the switch below reaches a shown
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(progress));

        f.Action("actDarkTheme")->trigger();
        // The label is checked as well, so the switch must reach child widgets and not only
        // top-level windows.
        for (const QWidget* widget : std::initializer_list<const QWidget*>{&dialog, label, progress}) {
            VerifyLook(*widget, TTheme::Dark);
        }

        f.Action("actWinTheme")->trigger();
        for (const QWidget* widget : std::initializer_list<const QWidget*>{&dialog, label, progress}) {
            VerifyOriginalLook(*widget);
        }
        delete progress;
    }

    void readDefaultSettingsSwitchesToTheOriginalLook() {
        TWindowFixture f("[Configure]\nSkinIndex=2\n");
        VerifyLook(*f.Window, TTheme::Dark);
        // The fixture's prompt answer is set to true before the command runs.
        f.Prompts.Answer = true;

        f.Action("actReadDefaultSettings")->trigger();

        VerifyOriginalLook(*f.Window);
        QCOMPARE(CheckedTheme(f), QStringLiteral("actWinTheme"));
        // Reading the defaults also stores index 0, not only the look.
        QCOMPARE(f.Setting("Configure", "SkinIndex"), std::string("0"));
    }

    void palettesKeepTextReadable_data() {
        QTest::addColumn<int>("theme");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("foreground");
        QTest::addColumn<int>("background");
        QTest::addColumn<double>("minimum");
        // Text pairs need 4.5:1. Placeholder text and disabled text need only 3:1. Twelve pairs
        // times two themes make 24 data rows.
        const struct {
            QPalette::ColorGroup Group;
            QPalette::ColorRole Foreground;
            QPalette::ColorRole Background;
            double Minimum;
            const char* Name;
        } pairs[] = {
            {QPalette::Active, QPalette::WindowText, QPalette::Window, 4.5, "window text"},
            {QPalette::Active, QPalette::Text, QPalette::Base, 4.5, "list and box text"},
            {QPalette::Active, QPalette::ButtonText, QPalette::Button, 4.5, "button text"},
            {QPalette::Active, QPalette::HighlightedText, QPalette::Highlight, 4.5, "selection"},
            {QPalette::Inactive, QPalette::HighlightedText, QPalette::Highlight, 4.5, "inactive selection"},
            {QPalette::Active, QPalette::Link, QPalette::Window, 4.5, "link"},
            {QPalette::Active, QPalette::LinkVisited, QPalette::Window, 4.5, "visited link"},
            {QPalette::Active, QPalette::ToolTipText, QPalette::ToolTipBase, 4.5, "tool tip and notice"},
            {QPalette::Active, QPalette::PlaceholderText, QPalette::Base, 3.0, "placeholder"},
            {QPalette::Disabled, QPalette::WindowText, QPalette::Window, 3.0, "disabled caption"},
            {QPalette::Disabled, QPalette::Text, QPalette::Base, 3.0, "disabled box text"},
            {QPalette::Disabled, QPalette::ButtonText, QPalette::Button, 3.0, "disabled button"},
        };
        for (const TTheme theme : {TTheme::Light, TTheme::Dark}) {
            for (const auto& pair : pairs) {
                // Row names such as "dark, visited link" say which theme and pair failed.
                QTest::addRow("%s, %s", theme == TTheme::Light ? "light" : "dark", pair.Name)
                    << int(theme) << int(pair.Group) << int(pair.Foreground) << int(pair.Background)
                    << pair.Minimum;
            }
        }
    }
    void palettesKeepTextReadable() {
        QFETCH(int, theme);
        QFETCH(int, group);
        QFETCH(int, foreground);
        QFETCH(int, background);
        QFETCH(double, minimum);
        // Only the application palette is measured, so no window is needed.
        ApplyTheme(TTheme(theme));
        const QPalette palette = QApplication::palette();
        const auto colourGroup = QPalette::ColorGroup(group);
        const double contrast = Contrast(palette.color(colourGroup, QPalette::ColorRole(foreground)),
                                         palette.color(colourGroup, QPalette::ColorRole(background)));
        // On failure the message shows the measured ratio to two decimals.
        QVERIFY2(contrast >= minimum, qPrintable(QStringLiteral("contrast %1:1").arg(contrast, 0, 'f', 2)));
    }

    void toolBarPicturesStandOutOnTheDarkPalette() {
        TWindowFixture f;
        f.Action("actDarkTheme")->trigger();
        // Lets the posted palette change reach the tool bar before its colours are read.
        QCoreApplication::processEvents();
        auto* toolBar = f.Find<QToolBar>("stlbrMain");
        // The colour the tool bar actually fills with, taken from its background role.
        const QColor background = toolBar->palette().color(toolBar->backgroundRole());
        QVERIFY(background.lightness() < 80);
        int pictures = 0;
        for (QAction* action : toolBar->actions()) {
            // Separators and actions without an icon draw no picture, so they are skipped.
            if (action->isSeparator() || action->icon().isNull()) {
                continue;
            }
            ++pictures;
            // Renders each icon at the tool bar's icon size, as it is drawn there.
            const QImage picture = action->icon().pixmap(toolBar->iconSize()).toImage();
            const double share = VisibleShare(picture, background);
            // At least 90% of a picture's opaque pixels must reach 3:1 against the dark
            // background.
            QVERIFY2(share >= 0.9, qPrintable(QStringLiteral("%1: %2% of the picture stands out")
                                                  .arg(action->objectName())
                                                  .arg(share * 100, 0, 'f', 0)));
        }
        // Requires exactly six pictures, so an icon that went missing or a count that changed also
        // fails.
        QCOMPARE(pictures, 6);
    }
};

// Creates the application and runs every private slot in order, with each _data slot feeding the
// slot of the same name.
QTEST_MAIN(ThemeTest)
#include "theme_test.moc"
