#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/command.h"
#include "app/cli/output_folder.h"
#include "app/cli/password_source.h"
#include "core/batch/batch_rule.h"
#include "core/batch/batch_settings.h"

namespace larkvault {

class BatchReport;
class TDMCommon;
struct PathSources;
struct TFileRow;

// encrypt and decrypt: the same run in two directions, as the window's Encrypt
// and Decrypt commands are.
class BatchCommand : public Command {
public:
    void AddOptions(CLI::App& command) override;
    int Execute(const GlobalOptions& global, CommandIo& io) override;
    std::string Usage() const override;

protected:
    explicit BatchCommand(TBatchDirection direction) : m_direction(direction) {}

private:
    // The operation's name in log lines and messages: "Encrypt" or "Decrypt".
    std::string Operation() const;
    // The settings and the rule for this run, with the command line's overrides;
    // raises CliError when the rule cannot be run.
    TBatchSettings BatchSettings(const TDMCommon& dataModule, CommandIo& io) const;
    int PreviewRun(const TBatchSettings& settings, const std::vector<TFileRow>& rows,
                   const std::string& destPath, CommandIo& io) const;
    int RunFiles(const TBatchSettings& settings, const PathSources& sources, const std::string& destPath,
                 CommandIo& io);
    // Writes --report's file, if asked for; false (with the error printed) when it
    // cannot be written.
    bool WriteReport(BatchReport& report) const;

    const TBatchDirection m_direction;
    std::vector<std::string> m_paths;
    std::string m_rule;
    std::optional<std::int32_t> m_method;
    OutputChoice m_output;
    PasswordOptions m_password;
    std::optional<int> m_keyBitIdx;
    std::optional<int> m_modeIdx;
    std::optional<int> m_keyEncodingIdx;
    std::optional<int> m_paddingModeIdx;
    // --report: where the run's rows are written as CSV; empty for none.
    std::string m_reportFile;
    std::optional<int> m_jobs;
    bool m_json = false;
    bool m_quiet = false;
    bool m_dryRun = false;
};

class EncryptCommand final : public BatchCommand {
public:
    EncryptCommand() : BatchCommand(TBatchDirection::Encrypt) {}
    std::string Name() const override { return "encrypt"; }
    std::string Description() const override { return "encrypt files and folders under a rule"; }
};

class DecryptCommand final : public BatchCommand {
public:
    DecryptCommand() : BatchCommand(TBatchDirection::Decrypt) {}
    std::string Name() const override { return "decrypt"; }
    std::string Description() const override {
        return "decrypt files and folders under the rule and settings that encrypted them";
    }
};

}  // namespace larkvault
