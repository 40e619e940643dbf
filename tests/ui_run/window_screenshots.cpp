// Pictures of the main window for the README, taken on the X server it runs on
// (scripts/screenshot.sh starts one): the window at rest with a list of files, and
// the window with a run in progress and its progress dialog.
//
//   window_screenshots OUTPUT_DIR
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <cstdio>
#include <filesystem>

#include "answering_prompts.h"
#include "core/data_module.h"
#include "run_test_support.h"
#include "scratch_folder.h"
#include "ui/main_window.h"
#include "ui/run/progress_dialog.h"

using namespace larkvault;
using namespace larkvault::testing;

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
    QTest::qWait(500);
    if (!Save(window.frameGeometry(), outputDir + QStringLiteral("/window.png"))) {
        return 1;
    }

    window.findChild<QAction*>(QStringLiteral("actEncryptFiles"))->trigger();
    // Into the large file, and long enough for the rate line to settle.
    QElapsedTimer clock;
    clock.start();
    while (window.Worker().CurrentProgress().fileSize < (std::int64_t{1} << 30) && clock.elapsed() < 30000) {
        QTest::qWait(50);
    }
    QTest::qWait(1500);
    const auto* dialog = window.findChild<TfrmProgress*>(QStringLiteral("frmProgress"));
    if (dialog == nullptr || !dialog->isVisible()) {
        std::fprintf(stderr, "window_screenshots: no progress dialog during the run\n");
        return 1;
    }
    const bool saved = Save(window.frameGeometry().united(dialog->frameGeometry()),
                            outputDir + QStringLiteral("/window-run.png"));
    window.close();
    window.Worker().WaitForFinished();
    return saved ? 0 : 1;
}
