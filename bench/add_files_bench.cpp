// Add Files of a whole tree through the main window: the time from the command
// until the rows are painted, and the peak resident memory of the process.
//
//   add_files_bench FOLDER
//
// Prints "files=N walk_and_rows_ms=T shown_ms=T peak_rss_mib=M".

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>

#include "core/data_module.h"
#include "ui/list/file_list_model.h"
#include "ui/main_window/main_window.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    QTemporaryDir data;
    larkvault::TDMCommon module;
    module.DataModuleCreate(data.path().toStdString());
    larkvault::TfrmMain window(module);
    window.show();
    QApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    window.AddFolder(QString::fromLocal8Bit(argv[1]));
    const qint64 rowsMs = clock.elapsed();
    // The rows are shown once the list has laid them out and painted its first page.
    auto* view = window.findChild<QTreeView*>(QStringLiteral("slstvwFiles"));
    view->scrollToBottom();
    window.grab();
    QApplication::processEvents();
    const qint64 shownMs = clock.elapsed();

    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("files=%d walk_and_rows_ms=%lld shown_ms=%lld peak_rss_mib=%.1f\n", window.Files().Count(),
                static_cast<long long>(rowsMs), static_cast<long long>(shownMs), usage.ru_maxrss / 1024.0);
    return 0;
}
