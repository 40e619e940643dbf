// Pictures of the main window's layout, taken on the X server it runs on: at its
// default size, at its minimum size, with a failed row made current so that the
// line under the list shows the reason, after a run by a list rule that stopped
// at a file that had gone, with the notice above the list, and the preview of a
// run that would replace a file. Run it with QT_SCALE_FACTOR=2 too; the
// pictures then carry "-2x" in their names.
//
//   window_layout_screenshots OUTPUT_DIR
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <cstdio>
#include <filesystem>

#include "answering_prompts.h"
#include "core/data_module.h"
#include "scratch_folder.h"
#include "ui/list/file_list_model.h"
#include "ui/main_window/main_window.h"
#include "ui/run/preview_dialog.h"

using namespace larkvault;
using namespace larkvault::test;

namespace {

bool Save(const QWidget& window, const QString& fileName) {
    QTest::qWait(300);
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    const qreal scale = screen.devicePixelRatio();
    // A margin of the screen around the window shows whether anything leaves it.
    const QRect area = window.frameGeometry().adjusted(-8, -8, 8, 8);
    const QRect pixels(QPointF(area.topLeft()).toPoint() * scale, area.size() * scale);
    if (!screen.copy(pixels).save(fileName, "PNG")) {
        std::fprintf(stderr, "window_layout_screenshots: cannot write %s\n", qPrintable(fileName));
        return false;
    }
    std::printf("%s\n", qPrintable(fileName));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_layout_screenshots OUTPUT_DIR\n");
        return 2;
    }
    const QString scale = qApp->devicePixelRatio() > 1.5 ? QStringLiteral("-2x") : QString();
    const QString prefix = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/window-layout") + scale;
    TScratchFolder data;
    TScratchFolder files;
    const std::filesystem::path folder = files.Path() / "Documents" / "Reports of the year with a long name";
    std::filesystem::create_directories(folder);
    for (const char* name : {"Notes.txt", "Budget.csv", "Summary of the third quarter.pdf"}) {
        WriteFileBytes(folder / name, name);
    }

    WriteFileBytes(data.Path() / "Rule.ini",
                   "[Everything whole]\nEncryptMethod=0\n"
                   "[Text only]\nEncryptMethod=0\nEncryptFileSW=1\nEncryptFileType=.txt\n");
    TScratchFolder outputs;

    TDMCommon module;
    module.DataModuleCreate(data.Path().string());
    TAnsweringPrompts prompts;
    prompts.Folder = QString::fromStdString(outputs.Path().string());
    TfrmMain window(module, &prompts);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "window_layout_screenshots: the window was not shown\n");
        return 1;
    }
    window.AddFolder(QString::fromStdString((files.Path() / "Documents").string()));
    window.findChild<QLineEdit*>(QStringLiteral("sedtPassword"))->setText(QStringLiteral("correct horse"));
    window.Files().SetResult(0, QStringLiteral("Decrypted"), QString());
    window.Files().SetResult(1, QStringLiteral("Undecrypt"),
                             QStringLiteral("the password is wrong or the file is damaged"));
    auto* view = window.findChild<QTreeView*>(QStringLiteral("slstvwFiles"));
    view->setCurrentIndex(window.Files().index(1, 0));
    view->setFocus();
    bool saved = Save(window, prefix + QStringLiteral(".png"));
    // Twice: the first lays out the bars, whose minimums the second meets.
    window.resize(1, 1);
    QTest::qWait(100);
    window.resize(1, 1);
    saved = Save(window, prefix + QStringLiteral("-narrow.png")) && saved;

    window.resize(window.sizeHint().expandedTo(QSize(944, 600)));
    window.findChild<QComboBox*>(QStringLiteral("scbbRule"))->setCurrentIndex(1);
    std::filesystem::remove(folder / "Notes.txt");
    QSignalSpy finished(&window, &TfrmMain::RunFinished);
    window.findChild<QAction*>(QStringLiteral("actEncryptFiles"))->trigger();
    if (!finished.wait(30000)) {
        std::fprintf(stderr, "window_layout_screenshots: the run did not end\n");
        return 1;
    }
    for (int row = 0; row < window.Files().Count(); ++row) {
        if (window.Files().Row(row).Name == QStringLiteral("Notes.txt")) {
            view->setCurrentIndex(window.Files().index(row, 0));
        }
    }
    saved = Save(window, prefix + QStringLiteral("-stopped.png")) && saved;

    window.ReportSettingsError(
        QStringLiteral("Unable to write to %1").arg(QString::fromStdString(module.AppIniFileName)));
    saved = Save(window, prefix + QStringLiteral("-notice.png")) && saved;

    // Budget.csv went out under its own name: a second run would replace it.
    prompts.OnDialog = [&](QDialog& dialog) {
        dialog.show();
        auto* preview = static_cast<TfrmPreview*>(&dialog);
        QSignalSpy shown(preview, &TfrmPreview::PlanShown);
        if (preview->IsPlanning()) {
            shown.wait(10000);
        }
        saved = Save(dialog, prefix + QStringLiteral("-preview.png")) && saved;
        dialog.close();
    };
    window.findChild<QAction*>(QStringLiteral("actPreview"))->trigger();
    return saved ? 0 : 1;
}
