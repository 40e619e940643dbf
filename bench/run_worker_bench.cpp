// One whole-file encrypt run the way the window does it: the batch on the worker's
// thread, the progress dialog on screen reading its counters on a timer. Prints the
// wall time from Start() to Finished() on standard error; the script around it
// times the whole process, as it times larkvault-cli.
//
//   run_worker_bench DATA_DIR PASSWORD_FILE OUTPUT_DIR FILE...
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "core/batch/batch_settings.h"
#include "core/data_module.h"
#include "ui/run/batch_worker.h"
#include "ui/run/progress_dialog.h"

using namespace larkvault;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: run_worker_bench DATA_DIR PASSWORD_FILE OUTPUT_DIR FILE...\n");
        return 2;
    }
    TDMCommon module;
    module.DataModuleCreate(argv[1]);
    std::ifstream passwordFile(argv[2], std::ios::binary);
    TBatchRequest request;
    for (auto c = std::istreambuf_iterator<char>(passwordFile); c != std::istreambuf_iterator<char>(); ++c) {
        request.Key.Append(*c);
    }
    request.Direction = TBatchDirection::Encrypt;
    request.Settings = MakeBatchSettings(module, {});
    request.DestPath = std::string(argv[3]) + "/";
    for (int i = 4; i < argc; ++i) {
        request.Rows.push_back({argv[i], {}});
    }

    TBatchWorker worker;
    new TfrmProgress(worker);
    int status = 0;
    QElapsedTimer clock;
    QObject::connect(&worker, &TBatchWorker::Finished, &app,
                     [&](bool cancelled, const TFileStat& fileStat, const QString& failed) {
                         std::fprintf(stderr, "batch: %.3f s, encrypted %lld\n", clock.elapsed() / 1000.0,
                                      static_cast<long long>(fileStat.Done));
                         status = cancelled || !failed.isEmpty() || fileStat.NotDone != 0 ? 1 : 0;
                         QApplication::quit();
                     });
    clock.start();
    worker.Start(std::move(request));
    QApplication::exec();
    return status;
}
