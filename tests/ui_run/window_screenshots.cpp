// Pictures of the main window for the README and for looking at every theme, taken
// on the X server it runs on (scripts/screenshot.sh starts one): the window at rest
// with a list of files, each dialog open over it, the window with a run in progress
// and its progress dialog, and the report above the list once that run is cancelled,
// each in the Original, Light and Dark themes. The language is the one the program
// starts in (LARKVAULT_LANG=ENU|CHS chooses it); it names the files.
//
//   window_screenshots OUTPUT_DIR
//
// Writes OUTPUT_DIR/<picture>-<theme>-<language>.png.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "answering_prompts.h"
#include "core/data_module.h"
#include "run_test_support.h"
#include "scratch_folder.h"
#include "ui/dialogs/about_box.h"
#include "ui/dialogs/checksum_dialog.h"
#include "ui/dialogs/qr_code_dialog.h"
#include "ui/dialogs/rule_dialog.h"
#include "ui/dialogs/setting_dialog.h"
#include "ui/language/language_manager.h"
#include "ui/main_window/main_window.h"
#include "ui/run/progress_dialog.h"

using namespace larkvault;
using namespace larkvault::test;

namespace {

// What the X server shows inside Area (the windows have no frame without a
// window manager, so the screen's pixels are what a user would see of them).
bool Save(const QRect& area, const QString& fileName) {
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    if (!screen.copy(area.adjusted(-8, -8, 8, 8)).save(fileName, "PNG")) {
        std::fprintf(stderr, "window_screenshots: cannot write %s\n", qPrintable(fileName));
        return false;
    }
    std::printf("%s\n", qPrintable(fileName));
    return true;
}

// A folder of a few everyday files below Parent; returns its path.
std::filesystem::path MakeFiles(const TScratchFolder& parent) {
    const std::filesystem::path folder = parent.Path() / "Documents";
    std::filesystem::create_directories(folder / "Reports" / "2026");
    WriteFileBytes(folder / "Notes.txt", "Meeting at nine.\n");
    WriteFileBytes(folder / "Budget.csv", "item,amount\nrent,1200\n");
    WriteFileBytes(folder / "Reports" / "Summary.pdf", std::string(48000, 'p'));
    WriteFileBytes(folder / "Reports" / "2026" / "Plan.odt", std::string(23000, 'o'));
    WriteFileBytes(folder / "Photo.png", std::string(350000, 'i'));
    // Large, so that the run is still going when it is pictured.
    MakeLargeFile((folder / "Holiday video.mkv").string(), std::int64_t{6} << 30);
    return folder;
}

// The language the program shows, as the pictures' names give it.
QString LanguageName() {
    const QString language = qEnvironmentVariable("LARKVAULT_LANG").toUpper();
    return language.isEmpty() ? QStringLiteral("ENU") : language;
}

// Something to picture: Prepare brings it on the screen (false when it could not),
// Area is the part of the screen to keep.
struct TPicture {
    QString Name;
    std::function<bool()> Prepare;
    std::function<QRect()> Area;
};

struct TThemeCommand {
    const char* Name;
    const char* Command;
};

constexpr TThemeCommand kThemes[] = {
    {"original", "actWinTheme"},
    {"light", "actLightTheme"},
    {"dark", "actDarkTheme"},
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_screenshots OUTPUT_DIR\n");
        return 2;
    }
    const QString outputDir = QString::fromLocal8Bit(argv[1]);
    TScratchFolder data;
    TScratchFolder files;
    TScratchFolder outputs;
    const std::filesystem::path documents = MakeFiles(files);

    TDMCommon module;
    module.DataModuleCreate(data.Path().string());
    auto* languages = new TLanguageManager(&app);
    languages->Apply(ChooseLanguageIndex());
    TAnsweringPrompts prompts;
    prompts.Folder = QString::fromStdString(outputs.Path().string());
    TfrmMain window(module, &prompts);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "window_screenshots: the window was not shown\n");
        return 1;
    }
    window.AddFolder(QString::fromStdString(documents.string()));
    window.findChild<QLineEdit*>(QStringLiteral("sedtPassword"))->setText(QStringLiteral("correct horse"));

    QPointer<QDialog> openDialog;
    std::vector<TPicture> pictures{
        {QStringLiteral("window"), [] { return true; }, [&window] { return window.frameGeometry(); }},
        {QStringLiteral("window-run"),
         [&window, &openDialog] {
             delete openDialog;
             window.findChild<QAction*>(QStringLiteral("actEncryptFiles"))->trigger();
             // Into the large file, and long enough for the rate line to settle.
             QElapsedTimer clock;
             clock.start();
             while (window.Worker().CurrentProgress().fileSize < (std::int64_t{1} << 30) &&
                    clock.elapsed() < 30000) {
                 QTest::qWait(50);
             }
             QTest::qWait(1500);
             const auto* dialog = window.findChild<TfrmProgress*>(QStringLiteral("frmProgress"));
             if (dialog == nullptr || !dialog->isVisible()) {
                 std::fprintf(stderr, "window_screenshots: no progress dialog during the run\n");
                 return false;
             }
             return true;
         },
         [&window] {
             const auto* dialog = window.findChild<TfrmProgress*>(QStringLiteral("frmProgress"));
             return dialog == nullptr ? window.frameGeometry()
                                      : window.frameGeometry().united(dialog->frameGeometry());
         }},
        // Cancelled in the large file: the rows not done are offered again above the list.
        {QStringLiteral("window-report"),
         [&window] {
             auto* dialog = window.findChild<TfrmProgress*>(QStringLiteral("frmProgress"));
             if (dialog == nullptr) {
                 std::fprintf(stderr, "window_screenshots: no run to cancel\n");
                 return false;
             }
             dialog->findChild<QPushButton*>(QStringLiteral("sbtnCancel"))->click();
             window.Worker().WaitForFinished();
             const auto* bar = window.findChild<QWidget*>(QStringLiteral("spnlRunReport"));
             if (!QTest::qWaitFor([bar] { return bar != nullptr && bar->isVisible(); }, 10000)) {
                 std::fprintf(stderr, "window_screenshots: no report after the cancelled run\n");
                 return false;
             }
             return true;
         },
         [&window] { return window.frameGeometry(); }},
    };
    // Each dialog as it stands open over the window; the previous one closes first.
    const auto dialogPicture = [&window, &openDialog](const char* name, std::function<QDialog*()> make,
                                                      std::function<void(QDialog&)> afterShow = {}) {
        return TPicture{QString::fromLatin1(name),
                        [&openDialog, make, afterShow] {
                            delete openDialog;
                            openDialog = make();
                            openDialog->setAttribute(Qt::WA_DeleteOnClose);
                            openDialog->show();
                            if (afterShow) {
                                afterShow(*openDialog);
                            }
                            QTest::qWait(300);
                            return QTest::qWaitForWindowExposed(openDialog);
                        },
                        [&window, &openDialog] {
                            return openDialog == nullptr ? window.frameGeometry()
                                                         : openDialog->frameGeometry();
                        }};
    };
    std::vector<TPicture> dialogs;
    dialogs.push_back(dialogPicture("setting", [&] { return new TfrmSetting(module, prompts, &window); }));
    // A rule with both lists filled, picked as a user picks it.
    dialogs.push_back(dialogPicture(
        "rule", [&] { return new TfrmRule(module, &window); },
        [](QDialog& rules) {
            auto* names = rules.findChild<QAbstractItemView*>(QStringLiteral("slstbxRule"));
            names->setCurrentIndex(names->model()->index(std::min(names->model()->rowCount() - 1, 2), 0));
        }));
    dialogs.push_back(dialogPicture("checksum", [&] {
        auto* checksum = new TfrmChecksum(&window);
        checksum->SetFileName((documents / "Notes.txt").string());
        checksum->StartChecksum();
        if (!QTest::qWaitFor([checksum] { return !checksum->IsComputing(); }, 10000)) {
            std::fprintf(stderr, "window_screenshots: the checksum did not end\n");
        }
        return checksum;
    }));
    dialogs.push_back(dialogPicture("about", [&] { return new TAboutBox(&window); }));
    dialogs.push_back(dialogPicture("contact", [&] { return new TfrmQRCode(prompts, &window); }));
    // Before the run, which goes on while the last pictures are taken.
    pictures.insert(pictures.begin() + 1, dialogs.begin(), dialogs.end());

    bool saved = true;
    for (const TPicture& picture : pictures) {
        if (!picture.Prepare()) {
            saved = false;
            break;
        }
        for (const TThemeCommand& theme : kThemes) {
            window.findChild<QAction*>(QString::fromLatin1(theme.Command))->trigger();
            QTest::qWait(500);
            saved = Save(picture.Area(), QStringLiteral("%1/%2-%3-%4.png")
                                             .arg(outputDir, picture.Name, QString::fromLatin1(theme.Name),
                                                  LanguageName())) &&
                    saved;
        }
    }
    window.close();
    window.Worker().WaitForFinished();
    return saved ? 0 : 1;
}
