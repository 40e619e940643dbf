// Help (F1): the manual installed with the program, in the interface's language,
// unless the user set a help link of their own; a box when the manual is missing
// or no browser can be started.

#include <QAction>
#include <QUrl>
#include <memory>

#include "core/config/app_paths.h"
#include "ui/language/language_manager.h"
#include "window_fixture.h"

using namespace larkvault;
using namespace larkvault::test;

namespace {

constexpr char kOwnLink[] = "https://help.example/lark";

}  // namespace

class HelpCommandTest : public QObject {
    Q_OBJECT

private slots:
    void helpOpensTheManualOrTheUsersLink_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<bool>("manualInstalled");
        QTest::addColumn<bool>("browserStarts");
        // What the window shows: "url" for an address opened, "error" for a box.
        QTest::addColumn<QStringList>("shown");
        // The address opened, or what the last box names; "MANUAL" stands for the
        // installed manual's folder.
        QTest::addColumn<QString>("named");

        const QString ownLink = QString::fromLatin1(kOwnLink);
        const QString ownSettings = QStringLiteral("[Hyperlink]\nOnlineHelp=") + ownLink + QLatin1Char('\n');
        const QString emptyLink = QStringLiteral("[Hyperlink]\nOnlineHelp=\n");
        const QStringList opened{QStringLiteral("url")};
        const QStringList refused{QStringLiteral("error")};
        const QStringList openFailed{QStringLiteral("url"), QStringLiteral("error")};
        QTest::newRow("default link")
            << QString() << false << true << true << opened << "file://MANUAL/index.html";
        QTest::newRow("no link") << emptyLink << false << true << true << opened
                                 << "file://MANUAL/index.html";
        QTest::newRow("Chinese") << QString() << true << true << true << opened
                                 << "file://MANUAL/index.zh_CN.html";
        QTest::newRow("own link, no manual") << ownSettings << false << false << true << opened << ownLink;
        QTest::newRow("manual missing")
            << QString() << false << false << true << refused << "MANUAL/index.html";
        QTest::newRow("no browser for the manual")
            << QString() << false << true << false << openFailed << "file://MANUAL/index.html";
        QTest::newRow("no browser for the own link")
            << ownSettings << false << true << false << openFailed << ownLink;
    }

    void helpOpensTheManualOrTheUsersLink() {
        QFETCH(QString, settings);
        QFETCH(bool, chinese);
        QFETCH(bool, manualInstalled);
        QFETCH(bool, browserStarts);
        QFETCH(QStringList, shown);
        QFETCH(QString, named);

        TWindowFixture f(settings.toStdString());
        // The program as if installed in the scratch folder.
        f.Module.AppPath = (f.Scratch.Path() / "prefix/bin").string() + "/";
        const std::filesystem::path manual =
            std::filesystem::path(InstalledDataFolder(f.Module.AppPath)) / "manual";
        std::filesystem::create_directories(manual);
        if (manualInstalled) {
            WriteFileBytes(manual / "index.html", "<html></html>");
            WriteFileBytes(manual / "index.zh_CN.html", "<html></html>");
        }
        std::unique_ptr<TLanguageManager> language;
        if (chinese) {
            language = std::make_unique<TLanguageManager>(qApp);
            language->Apply(1, {});
        }
        f.Prompts.BrowserStarts = browserStarts;

        f.Action("actHelp")->trigger();

        const QString expected = QString(named).replace(
            QStringLiteral("MANUAL"), QString::fromStdString(manual.lexically_normal().string()));
        QCOMPARE(f.Prompts.Kinds(), shown);
        if (shown.size() == 1 && shown[0] == QLatin1String("url")) {
            QCOMPARE(f.Prompts.Shown[0].Text, expected);
        } else {
            QVERIFY2(f.Prompts.Shown.back().Text.contains(expected), qPrintable(f.Prompts.Shown.back().Text));
        }
    }
};

QTEST_MAIN(HelpCommandTest)
#include "help_command_test.moc"
