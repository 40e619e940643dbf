#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/batch/batch_observer.h"
#include "core/batch/file_row.h"
#include "core/data_module.h"
#include "file_test_support.h"
#include "log_capture.h"
#include "scratch_folder.h"

namespace larkvault::test {

constexpr const char* kBatchPassword = "correct horse";

// Writes down everything a batch tells its front end, and asks it to stop when
// told to.
class TRecordingObserver final : public TBatchObserver {
public:
    std::string Title;
    std::int32_t Style = -1;
    std::size_t Total = 0;
    std::vector<TRowResult> Rows;
    std::vector<std::string> TaskMsgs;
    std::vector<std::string> FileMsgs;
    std::vector<std::pair<std::int64_t, std::int64_t>> Progress;

    // Stop once this many rows are finished, or once a file's progress reaches
    // this position.
    std::optional<std::size_t> StopAfterRows;
    std::optional<std::int64_t> StopAtPosition;
    // What ShowsMessages answers.
    bool Messages = true;

    void BatchStarted(const std::string& title, std::int32_t style, std::size_t total) override {
        Title = title;
        Style = style;
        Total = total;
    }
    void RowFinished(const TRowResult& row) override { Rows.push_back(row); }
    void SetTaskMsg(const std::string& msg) override { TaskMsgs.push_back(msg); }
    void SetFileMsg(const std::string& msg) override { FileMsgs.push_back(msg); }
    void FileProgress(std::int64_t position, std::int64_t max) override {
        Progress.emplace_back(position, max);
        m_position = position;
    }
    bool ShowsMessages() const override { return Messages; }
    bool CancelRequested() override {
        return (StopAfterRows && Rows.size() >= *StopAfterRows) ||
               (StopAtPosition && m_position >= *StopAtPosition);
    }

private:
    std::int64_t m_position = 0;
};

// A scratch folder with sources below "src/", outputs below "out/", a rule file,
// a log of its own, and a data module set up as the settings file's defaults
// would set it.
class TBatchFixture : public ::testing::Test {
protected:
    TBatchFixture() {
        std::filesystem::create_directories(m_folder.Path() / "src");
        m_module.AppRuleFileName = m_folder.File("Rule.ini");
        m_module.EncSuffix = "_encpt";
        m_module.DecSuffix = "_decpt";
        m_module.KeyBitIdx = 0;
        m_module.ModeIdx = 1;
        m_module.KeyEncodingIdx = 1;
        m_module.PaddingModeIdx = 1;
        // One row after another: these tests follow a single file's progress and
        // stop. Rows run beside each other where a test says so.
        m_module.Jobs = 1;
    }

    // Every batch test ends by showing its sources were only read.
    void TearDown() override {
        m_sources.ExpectUnchanged();
        EXPECT_FALSE(HasTemporaryFiles(m_folder.Path()));
    }

    void Rules(const std::string& text) { WriteFileBytes(m_folder.File("Rule.ini"), text); }

    // A source below src/ (folders made as needed).
    std::string Source(const std::string& name, const std::string& content) {
        const std::filesystem::path file = m_folder.Path() / "src" / name;
        std::filesystem::create_directories(file.parent_path());
        WriteFileBytes(file, content);
        m_sources.Add(file.string());
        return file.string();
    }

    std::string Src(const std::string& name = {}) const { return (m_folder.Path() / "src" / name).string(); }
    std::string Out(const std::string& name = {}) const { return (m_folder.Path() / "out" / name).string(); }
    std::string At(const std::string& name) const { return m_folder.File(name); }

    // Rows added one by one (no base folder).
    static std::vector<TFileRow> SingleRows(const std::vector<std::string>& files) {
        std::vector<TFileRow> rows;
        for (const std::string& file : files) {
            rows.push_back({file, {}});
        }
        return rows;
    }

    // The batch's counts as the status bar shows them.
    std::vector<std::string> Encrypt(const std::vector<TFileRow>& rows, const std::string& rule,
                                     TBatchObserver* observer = nullptr, const TBatchOptions& options = {}) {
        TFileStat fileStat;
        m_module.EncryptFiles(rows, Out(), kBatchPassword, rule, fileStat, observer, options);
        return fileStat.Texts();
    }

    std::vector<std::string> Decrypt(const std::vector<TFileRow>& rows, const std::string& rule,
                                     TBatchObserver* observer = nullptr, const TBatchOptions& options = {}) {
        TFileStat fileStat;
        m_module.DecryptFiles(rows, Out(), kBatchPassword, rule, fileStat, observer, options);
        return fileStat.Texts();
    }

    // The status texts the observer received, one per finished row.
    static std::vector<std::string> Statuses(const TRecordingObserver& observer) {
        std::vector<std::string> statuses;
        for (const TRowResult& row : observer.Rows) {
            statuses.push_back(row.StatusText);
        }
        return statuses;
    }

    // The settings' cipher (CBC, 128 bit, UTF-8, PKCS7Padding) applied by hand, to
    // make inputs for decryption and to read outputs of encryption.
    std::string Sealed(const std::string& plain, bool fast = false) { return ByHand(plain, fast, true); }
    std::string Opened(const std::string& file, bool fast = false) {
        return ByHand(ReadFileBytes(file), fast, false);
    }

    TScratchFolder m_folder;
    TLogCapture m_log;
    TDMCommon m_module;
    TSourceGuard m_sources;

private:
    std::string ByHand(const std::string& content, bool fast, bool encrypt) {
        const std::string in = m_folder.File("by-hand.in");
        const std::string out = m_folder.File("by-hand.out");
        WriteFileBytes(in, content);
        const auto utf8 = TKeyEncoding::UTF8;
        const auto aes128 = TKeySize::AES128;
        const auto iv = TDMCommon::AESInitVector;
        const auto pkcs7 = TPaddingMode::PKCS7Padding;
        const auto cbc = TChainingMode::CBC;
        if (encrypt && fast) {
            TDMCommon::AESEncryptFileFast(in, out, kBatchPassword, utf8, aes128, iv, pkcs7, cbc);
        } else if (encrypt) {
            TDMCommon::AESEncryptFile(in, out, kBatchPassword, utf8, aes128, iv, pkcs7, cbc, nullptr);
        } else if (fast) {
            TDMCommon::AESDecryptFileFast(in, out, kBatchPassword, utf8, aes128, iv, pkcs7, cbc);
        } else {
            TDMCommon::AESDecryptFile(in, out, kBatchPassword, utf8, aes128, iv, pkcs7, cbc, nullptr);
        }
        std::string result = ReadFileBytes(out);
        std::filesystem::remove(in);
        std::filesystem::remove(out);
        return result;
    }
};

}  // namespace larkvault::test
