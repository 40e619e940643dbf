#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "batch_test_support.h"
#include "core/batch/run_batch.h"
#include "io_fault.h"

namespace larkvault::test {

// The tests write and remove files of megabytes by the hundred: in memory when the
// machine allows, not through a disk.
inline const bool kFaultScratchInMemory = PreferMemoryTempFolder();

// Every regular file below a folder (relative name -> bytes).
using TFileContents = std::map<std::string, std::string>;

// What one batch told its front end and left in the log.
struct TFaultyBatch {
    TBatchOutcome Outcome = TBatchOutcome::Completed;
    // The error that stopped a list batch.
    std::string Error;
    TFileStat Stat;
    std::vector<TRowResult> Rows;
    std::string Log;
};

// Batches run in this process by RunBatch, on a device that fails as told.
class TFaultFixture : public ::testing::Test {
protected:
    void TearDown() override { ClearIoFault(); }

    // The folder's path as the system names it (what a fault's pattern is matched
    // against).
    std::string Real(const std::string& name) const {
        std::filesystem::create_directories(m_folder.Path() / name);
        return std::filesystem::canonical(m_folder.Path() / name).string();
    }
    std::string FilesBelow(const std::string& name) const { return Real(name) + "/*"; }

    // The settings of the batch tests (128 bit, CBC, UTF-8) with the given padding;
    // `copyRule`: only .txt files are encrypted, the rest copied.
    static TBatchSettings Settings(bool fast, bool copyRule, int jobs,
                                   TPaddingMode padding = TPaddingMode::PKCS7Padding) {
        TBatchSettings settings;
        settings.KeySize = TKeySize::AES128;
        settings.Mode = TChainingMode::CBC;
        settings.KeyEncoding = TKeyEncoding::UTF8;
        settings.Padding = padding;
        settings.EncSuffix = "_encpt";
        settings.DecSuffix = "_decpt";
        settings.Jobs = jobs;
        settings.Rule.EncryptMethod = fast ? kEncryptMethodFast : kEncryptMethodWhole;
        if (copyRule) {
            settings.RuleSection = "Text only";
            settings.Rule.EncryptFileSW = true;
            settings.Rule.EncryptFileType = ".txt";
        }
        return settings;
    }

    // Runs the batch into `out` (a folder name of the scratch folder) with `fault`
    // in force while it runs.
    TFaultyBatch Run(TBatchDirection direction, const TBatchSettings& settings,
                     const std::vector<TFileRow>& rows, const std::string& out,
                     const std::optional<TIoFault>& fault = std::nullopt) {
        TFaultyBatch batch;
        TRecordingObserver observer;
        TLogCapture log;
        if (fault) {
            SetIoFault(*fault);
        }
        try {
            batch.Outcome =
                RunBatch(direction, settings, rows, Real(out) + "/", kBatchPassword, batch.Stat, observer);
        } catch (const std::exception& error) {
            batch.Error = error.what();
        }
        ClearIoFault();
        batch.Rows = observer.Rows;
        batch.Log = log.Text();
        return batch;
    }

    TFileContents Contents(const std::string& name) const {
        TFileContents contents;
        const std::filesystem::path top = m_folder.Path() / name;
        if (!std::filesystem::exists(top)) {
            return contents;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
            if (!entry.is_directory()) {
                contents[std::filesystem::relative(entry.path(), top).string()] =
                    entry.is_regular_file() ? ReadFileBytes(entry.path())
                                            : std::string("<not a regular file>");
            }
        }
        return contents;
    }

    // The folder's files with their modification times, to show they were only read.
    TFileContents Facts(const std::string& name) const {
        TFileContents facts = Contents(name);
        for (auto& [file, bytes] : facts) {
            struct stat info {};
            ::stat((m_folder.Path() / name / file).c_str(), &info);
            bytes = std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + " " +
                    bytes;
        }
        return facts;
    }

    void Write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path file = m_folder.Path() / name;
        std::filesystem::create_directories(file.parent_path());
        WriteFileBytes(file, bytes);
    }

    TScratchFolder m_folder;
};

}  // namespace larkvault::test
