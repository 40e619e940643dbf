// The window program: core dumps off before any secret exists, the log (a
// process-wide instance), the command line, then the Qt application, the hand-over
// to a window already open, the data module, and the main window.

#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "app/cli/usage_text.h"
#include "app/display_check.h"
#include "core/config/app_paths.h"
#include "core/config/core_dumps.h"
#include "core/data_module.h"
#include "log/log.h"
#include "ui/guarded_application.h"
#include "ui/language/language_manager.h"
#include "ui/main_window/main_window.h"
#include "ui/secrets/keychain_secret_store.h"
#include "ui/start/instance_channel.h"
#include "ui/start/start_paths.h"
#include "ui/start/window_command_line.h"

namespace {

// Without a display the window cannot start; the command-line program can do
// the same work, so its usage is the most useful answer. The usage is built in:
// nothing is run to print it.
int NoDisplay(const std::string& problem) {
    std::fprintf(stderr,
                 "larkvault: no display found (%s), so the window cannot start.\n"
                 "hint: run batches without a window with larkvault-cli:\n\n%s",
                 problem.c_str(), larkvault::ProgramUsage().c_str());
    return 2;
}

// The arguments as the system's bytes: a name that is not UTF-8 would not survive
// a round trip through text.
std::vector<std::string> Arguments(int argc, char* argv[]) {
    return {argv, argv + argc};
}

int PrintAndExit(const larkvault::TWindowCommandLine& commandLine) {
    std::fputs(commandLine.Output.c_str(), commandLine.OutputIsError ? stderr : stdout);
    return *commandLine.ExitCode;
}

}  // namespace

int main(int argc, char* argv[]) {
    larkvault::DisableCoreDumps();
    larkvault::Log();
    // Help and version need no display. Qt's own options (-platform ...) are not
    // known yet: what the first reading finds wrong is judged once Qt took them out,
    // unless no display lets Qt start; then a wrong option is the first thing to mend.
    const auto early = larkvault::ParseWindowCommandLine(Arguments(argc, argv));
    if (early.ExitCode && !early.OutputIsError) {
        return PrintAndExit(early);
    }
    if (const auto problem = larkvault::DisplayProblem()) {
        return early.ExitCode ? PrintAndExit(early) : NoDisplay(*problem);
    }

    larkvault::TGuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lark Vault"));
    QApplication::setApplicationDisplayName(QStringLiteral("Lark Vault"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/icons/larkvault.svg")));
    // Links the window to its menu entry, larkvault.desktop, for the desktop's icon and grouping.
    QGuiApplication::setDesktopFileName(QStringLiteral("larkvault"));
    const auto commandLine = larkvault::ParseWindowCommandLine(Arguments(argc, argv));
    if (commandLine.ExitCode) {
        return PrintAndExit(commandLine);
    }
    // The window that takes the start may work in another folder than this process.
    larkvault::TWindowStart start = commandLine.Start;
    if (std::string problem; !larkvault::MakeStartPathsAbsolute(start, problem)) {
        std::fprintf(stderr, "larkvault: %s\n", problem.c_str());
        return 1;
    }
    // A window of this user and data folder is open already: it takes the start.
    const std::string dataFolder = larkvault::DataFolder({});
    // What the hand-over logs goes to the data folder's log, as the window's own lines do.
    larkvault::Log().SetLogDir(larkvault::LogFolder(dataFolder));
    const QString socketPath = larkvault::InstanceSocketPath(dataFolder);
    if (larkvault::HandOverStart(socketPath, start)) {
        larkvault::Log().InfoFmt("Start: %d path(s) handed over to the open window", {start.Paths.size()});
        return 0;
    }

    larkvault::TDMCommon dataModule;
    QString settingsError;
    try {
        dataModule.DataModuleCreate();
    } catch (const std::exception& error) {
        // The settings cannot be read or written: the window starts with the
        // defaults and says so in its notice, without a box that holds it up.
        larkvault::Log().LogException(&error, "DataModuleCreate");
        settingsError = QString::fromStdString(error.what());
    }
    // The remembered password lives in the operating system's secret store.
    larkvault::TKeychainSecretStore secretStore;
    dataModule.SecretStore = &secretStore;

    // The language is chosen once; every window takes its texts as it first shows.
    auto* languages = new larkvault::TLanguageManager(&app);
    languages->Apply(larkvault::ChooseLanguageIndex());

    larkvault::TfrmMain window(dataModule);
    if (!settingsError.isEmpty()) {
        window.ReportSettingsError(settingsError);
    }
    window.show();
    // In the background, once the window is up: it never holds the window back.
    window.StartUpdateCheck();
    window.TakeStart(start);
    larkvault::TInstanceServer instanceServer;
    QObject::connect(&instanceServer, &larkvault::TInstanceServer::StartReceived, &window,
                     [&window](const larkvault::TWindowStart& handedOver) {
                         window.TakeStart(handedOver);
                         window.raise();
                         window.activateWindow();
                     });
    instanceServer.Listen(socketPath);
    return QApplication::exec();
}
