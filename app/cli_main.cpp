#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/cli/cli_app.h"
#include "app/cli/interrupt.h"

int main(int argc, char** argv) {
    larkvault::InstallInterruptHandler();
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    larkvault::CommandIo io{std::cin, std::cout, std::cerr, ::isatty(STDERR_FILENO) ? STDERR_FILENO : -1};
    const int status = larkvault::RunCli(arguments, io);
    std::cout.flush();
    return status;
}
