// The window program: core dumps off before any secret exists, the log (a
// process-wide instance), then the Qt application, the data module, and the main
// window.

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/config/core_dumps.h"
#include "core/data_module.h"
#include "log/log.h"
#include "ui/main_window.h"
#include "ui/secrets/keychain_secret_store.h"

namespace {

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

// Without a display the window cannot start; the command-line program can do
// the same work, so its usage is the most useful answer.
int NoDisplay(const char* argv0) {
    std::fputs(
        "larkvault: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so the "
        "window cannot start.\nhint: run batches without a window with larkvault-cli:\n\n",
        stderr);
    std::fflush(stderr);
    std::string self(argv0);
    const std::size_t slash = self.rfind('/');
    const std::string cli =
        (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + "larkvault-cli";
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        ::execl(cli.c_str(), cli.c_str(), "--help", static_cast<char*>(nullptr));
        ::execlp("larkvault-cli", "larkvault-cli", "--help", static_cast<char*>(nullptr));
        std::fputs("larkvault-cli --help shows its commands.\n", stderr);
        ::_exit(0);
    }
    if (child > 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    larkvault::DisableCoreDumps();
    larkvault::Log();
    if (!HasDisplay()) {
        return NoDisplay(argv[0]);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lark Vault"));
    QApplication::setApplicationDisplayName(QStringLiteral("Lark Vault"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/icons/larkvault.svg")));

    larkvault::TDMCommon dataModule;
    try {
        dataModule.DataModuleCreate();
    } catch (const std::exception& error) {
        // As the settings cannot be written, the window starts with the defaults.
        QMessageBox::critical(nullptr, QApplication::applicationDisplayName(),
                              QString::fromStdString(error.what()));
    }
    // The remembered password lives in the operating system's secret store.
    larkvault::TKeychainSecretStore secretStore;
    dataModule.SecretStore = &secretStore;

    larkvault::TfrmMain window(dataModule);
    window.show();
    // The arguments as the system's bytes (Qt has taken out its own options): a name
    // that is not UTF-8 would not survive a round trip through text.
    const std::vector<std::string> paths(argv + 1, argv + argc);
    if (!paths.empty()) {
        window.AddPaths(paths);
    }
    return QApplication::exec();
}
