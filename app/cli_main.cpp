#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/cli/cli_app.h"
#include "app/cli/interrupt.h"
#include "core/config/core_dumps.h"

int main(int argc, char** argv) {
    // Before anything can hold a password; a failure leaves the usual limits.
    larkvault::DisableCoreDumps();
    larkvault::InstallInterruptHandler();
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    larkvault::CommandIo io{std::cin, std::cout, std::cerr, ::isatty(STDERR_FILENO) ? STDERR_FILENO : -1};
    const int status = larkvault::RunCli(arguments, io);
    std::cout.flush();
    return status;
}
