/*
 * Prints the MD5 of each named file, using the data module after starting it as the window does.
 * Each result goes to standard output, and each failure goes to standard error. The loop keeps
 * going past failures and returns 1 if any occurred.
 */
#include "app/cli/md5_command.h"

#include <CLI/CLI.hpp>

#include "app/cli/cli_error.h"
#include "app/cli/data_module_start.h"
#include "core/data_module.h"

namespace larkvault {

std::string Md5Command::Usage() const {
    return R"(usage: larkvault-cli md5 FILE...

Prints "<MD5>  <file>" for every FILE, the checksum in upper-case hexadecimal.
A file that cannot be read is reported on standard error; the others are still
printed, and the exit status is 1.

  -h, --help    show this text
)";
}

void Md5Command::AddOptions(CLI::App& command) {
    command.add_option("FILE", m_files, "files")->type_name("");
}

int Md5Command::Execute(const GlobalOptions& global, CommandIo& io) {
    // No files is a usage error, raised before start-up, so no settings file is read or created.
    if (m_files.empty()) {
        throw CliError(kExitUsage, "no files to checksum", "name them: larkvault-cli md5 FILE...");
    }
    TDMCommon dataModule;
    StartDataModule(dataModule, global, &io.err);
    int status = kExitOk;
    for (const std::string& file : m_files) {
        std::string digest;
        std::string problem;
        try {
            digest = dataModule.GetFileMD5(file);
        } catch (const std::exception& error) {
            problem = error.what();
        }
        // An empty digest counts as a failure whether or not an exception came; the exception's
        // text is used when there is one.
        if (digest.empty()) {
            io.err << "error: " << (problem.empty() ? "cannot read \"" + file + "\"" : problem) << '\n';
            status = kExitFailed;
            continue;
        }
        io.out << digest << "  " << file << '\n';
    }
    io.out.flush();
    return status;
}

}  // namespace larkvault
