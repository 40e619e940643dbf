/*
 * Tests batch encryption: each test writes source files, runs the module's EncryptFiles directly
 * or through the fixture's Encrypt helper, and checks the rows a recording observer received, the
 * output files, the log and the three file counts. RunCase drives the table-driven test, turning
 * each TVariantCase into rows, running one batch and comparing every row's status, output name and
 * content, with encrypted outputs opened again through Opened. The other tests cover how failures
 * are handled in the every-file and list variants, rule checks that run before anything is
 * touched, method and cipher options, log lines, failed copies, output naming and a write error in
 * the middle of a file. Rules set through Rules() and the module's index fields are fixture state,
 * so each test sets the values it relies on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "batch_test_support.h"
#include "log_capture.h"

namespace larkvault {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TLogCapture;
using test::TRecordingObserver;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Evaluated during static initialization, so the call is made before any test in this file runs.
const bool kUsesMemoryTempFolder = test::PreferMemoryTempFolder();

// Tells RunCase how to check an output: Whole and Fast outputs are decrypted through Opened, with
// the Fast flag set only for Fast; Copy must match the source byte for byte; Nothing adds no
// content check beyond the status and output name.
enum class Made { Whole, Fast, Copy, Nothing };

// One source file and what its row should report; source and output are relative names that are
// turned into paths through Source and Out.
struct TRowExpect {
    std::string source;  // below src/
    std::string content;
    std::string status;
    std::string output;  // below out/
    Made made;
};

// One batch for RunCase: name labels the trace, rules is the settings text given to Rules, rule is
// the section the batch runs under, and fileStat holds the expected counts as strings in the order
// ignored, encrypted, not encrypted, as in {"0", "2", "1"} for two encrypted files and one copied
// file.
struct TVariantCase {
    const char* name;
    std::string rules;
    std::string rule;
    std::vector<TRowExpect> rows;
    std::vector<std::string> fileStat;
};

// Fixture for encryption tests, adding only the table runner below.
class BatchEncrypt : public test::TBatchFixture {
protected:
    // Runs the case's batch and checks every row: status in the row and in the
    // observer, output name, and what the output holds.
    void RunCase(const TVariantCase& c) {
        Rules(c.rules);
        std::vector<TFileRow> rows;
        for (const TRowExpect& row : c.rows) {
            // Every row is added with an empty base folder, so outputs land directly under the
            // output folder.
            rows.push_back({Source(row.source, row.content), {}});
        }
        TRecordingObserver observer;
        EXPECT_EQ(Encrypt(rows, c.rule, &observer), c.fileStat);
        // Asserting the size first stops the loop from indexing past the observer's rows.
        ASSERT_EQ(observer.Rows.size(), c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const TRowExpect& expect = c.rows[i];
            SCOPED_TRACE(expect.source);
            EXPECT_EQ(observer.Rows[i].StatusText, expect.status);
            EXPECT_EQ(observer.Rows[i].Error, "");
            EXPECT_EQ(observer.Rows[i].Output, Out(expect.output));
            const std::string output = ReadFileBytes(Out(expect.output));
            switch (expect.made) {
                case Made::Copy:
                    EXPECT_EQ(output, expect.content);
                    break;
                case Made::Whole:
                case Made::Fast:
                    // The first 16 bytes must differ from the plain text, so a plain copy cannot
                    // pass as encrypted; Opened must then give the content back.
                    EXPECT_NE(output.substr(0, 16), expect.content.substr(0, 16));
                    EXPECT_EQ(Opened(Out(expect.output), expect.made == Made::Fast), expect.content);
                    break;
                case Made::Nothing:
                    break;
            }
        }
    }
};

const std::string kText = "a text of some length, longer than a block";
const std::string kOther = "another text, also longer than a block";

TEST_F(BatchEncrypt, RulesChooseWhatIsEncryptedAndHow) {
    // In the "Docs" case, report.doc becomes report.dat through ".doc>.dat", notes.TXT matches
    // ".txt" regardless of case, and image.png is not listed, so it is copied as "Unencrypt",
    // giving {"0", "2", "1"}. In an ignore list "||" leaves an empty entry that matches files
    // without an extension, so Makefile is ignored, while the same text in EncryptFileType is
    // rejected, as a later test shows.
    const TVariantCase cases[] = {
        {"no rule: every file whole",
         "",
         "",
         {{"a.txt", kText, "Encrypted", "a.txt", Made::Whole},
          {"b.bin", kOther, "Encrypted", "b.bin", Made::Whole}},
         {"0", "2", "0"}},
        {"a rule the file does not hold: every file whole",
         "[Other]\nEncryptMethod=1\n",
         "Missing",
         {{"a.txt", kText, "Encrypted", "a.txt", Made::Whole}},
         {"0", "1", "0"}},
        {"encrypt list with a replacement",
         "[Docs]\nEncryptFileSW=1\nEncryptFileType=.doc>.dat|.txt\n",
         "Docs",
         {{"report.doc", kText, "Encrypted", "report.dat", Made::Whole},
          {"notes.TXT", kOther, "Encrypted", "notes.TXT", Made::Whole},
          {"image.png", kText, "Unencrypt", "image.png", Made::Copy}},
         {"0", "2", "1"}},
        {"both switches: the encrypt list alone counts",
         "[Both]\nEncryptFileSW=1\nIgnoreFileSW=1\nEncryptFileType=.txt\nIgnoreFileType=.txt\n",
         "Both",
         {{"a.txt", kText, "Encrypted", "a.txt", Made::Whole},
          {"b.png", kOther, "Unencrypt", "b.png", Made::Copy}},
         {"0", "1", "1"}},
        {"ignore list with commas",
         "[Media]\nIgnoreFileSW=1\nIgnoreFileType=.jpg, .png\n",
         "Media",
         {{"PHOTO.JPG", kText, "Ignored", "PHOTO.JPG", Made::Copy},
          {"a.txt", kOther, "Encrypted", "a.txt", Made::Whole}},
         {"1", "1", "0"}},
        {"ignore list with bars, and files without extension",
         "[Media]\nIgnoreFileSW=1\nIgnoreFileType=.png||.jpg\n",
         "Media",
         {{"b.png", kText, "Ignored", "b.png", Made::Copy},
          {"Makefile", kOther, "Ignored", "Makefile", Made::Copy},
          {"a.txt", kOther, "Encrypted", "a.txt", Made::Whole}},
         {"2", "1", "0"}},
        {"fast, every file",
         "[Fast]\nEncryptMethod=1\n",
         "Fast",
         {{"a.txt", kText, "Encrypted", "a.txt", Made::Fast}},
         {"0", "1", "0"}},
        {"fast encrypt list with a replacement",
         "[Zip]\nEncryptMethod=1\nEncryptFileSW=1\nEncryptFileType=.zip>.dat\n",
         "Zip",
         {{"a.zip", kText, "Encrypted", "a.dat", Made::Fast},
          {"b.txt", kOther, "Unencrypt", "b.txt", Made::Copy}},
         {"0", "1", "1"}},
    };
    for (const TVariantCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from empty source and output folders and an emptied m_sources, so
        // outputs left by an earlier case cannot be read as this case's outputs.
        fs::remove_all(Src());
        fs::remove_all(Out());
        m_sources = {};
        RunCase(c);
    }
}

// Even with no rows the observer gets the progress title and one task message counting 0 of 0.
TEST_F(BatchEncrypt, AnEmptyListCountsNothing) {
    std::vector<TFileRow> rows;
    TRecordingObserver observer;
    EXPECT_EQ(Encrypt(rows, "", &observer), (std::vector<std::string>{"0", "0", "0"}));
    EXPECT_EQ(observer.Title, "Encrypt Progress");
    EXPECT_THAT(observer.TaskMsgs, ElementsAre("Completed/Total: 0/0"));
}

// Every-file variant: a failing file is reported in its row, logged, leaves no
// output, and the batch goes on.
TEST_F(BatchEncrypt, TheEveryFileVariantReportsAFailingFileAndGoesOn) {
    Rules("[Fast]\nEncryptMethod=1\n");
    // The ten-byte file is shorter than a Fast run reads, so its read fails, while the 42-byte
    // kText succeeds, giving the counts {"0", "1", "1"}.
    auto rows = SingleRows({Source("short.txt", "ten bytes!"), Source("long.txt", kText)});
    TLogCapture log;
    TRecordingObserver observer;
    EXPECT_EQ(Encrypt(rows, "Fast", &observer), (std::vector<std::string>{"0", "1", "1"}));
    EXPECT_THAT(Statuses(observer), ElementsAre("Unencrypt", "Encrypted"));
    EXPECT_EQ(observer.Rows[0].Error, "Stream read error");
    // A failed row reports no output path.
    EXPECT_EQ(observer.Rows[0].Output, "");
    EXPECT_FALSE(fs::exists(Out("short.txt")));
    EXPECT_THAT(log.Text(), HasSubstr("EncryptFilesAll: " + Src("short.txt")));
    EXPECT_THAT(log.Text(), HasSubstr("Stream read error"));
}

// List variants: a failing file ends the batch; later rows are not touched and
// FileStat receives nothing.
TEST_F(BatchEncrypt, TheListVariantsStopAtAFailingFile) {
    const std::pair<const char*, std::string> rules[] = {
        {"encrypt list", "[Rule]\nEncryptMethod=1\nEncryptFileSW=1\nEncryptFileType=.txt\n"},
        {"ignore list", "[Rule]\nEncryptMethod=1\nIgnoreFileSW=1\nIgnoreFileType=.png\n"},
    };
    // short.txt is second, so a.txt is finished before the batch stops and c.txt is never reached.
    const auto sources =
        std::vector{Source("a.txt", kText), Source("short.txt", "ten bytes!"), Source("c.txt", kOther)};
    for (const auto& [name, text] : rules) {
        SCOPED_TRACE(name);
        fs::remove_all(Out());
        Rules(text);
        const auto rows = SingleRows(sources);
        TRecordingObserver observer;
        // The counts start at 7, 8, 9, which shows that a stopped batch writes nothing into
        // FileStat.
        TFileStat fileStat{7, 8, 9};
        try {
            m_module.EncryptFiles(rows, Out(), test::kBatchPassword, "Rule", fileStat, &observer);
            ADD_FAILURE() << "no error raised";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Stream read error");
        }
        EXPECT_EQ(fileStat, (TFileStat{7, 8, 9}));
        ASSERT_EQ(observer.Rows.size(), 2u);
        EXPECT_EQ(observer.Rows[0].StatusText, "Encrypted");
        // The row that stopped the batch keeps the None status even though it carries the error
        // text.
        EXPECT_EQ(observer.Rows[1].Status, TRowStatus::None);
        EXPECT_EQ(observer.Rows[1].Error, "Stream read error");
        EXPECT_TRUE(fs::exists(Out("a.txt")));
        EXPECT_FALSE(fs::exists(Out("short.txt")));
        EXPECT_FALSE(fs::exists(Out("c.txt")));
    }
}

// Rules with an empty type entry (from "||" or a trailing "|") or with an EncryptMethod other than
// 0 or 1 are rejected with a message that names the rule.
TEST_F(BatchEncrypt, ARuleThatCannotBeRunStopsBeforeAnythingIsTouched) {
    const struct {
        std::string rules;
        std::optional<std::int32_t> method;
        std::string message;
    } cases[] = {
        {"[Broken]\nEncryptFileSW=1\nEncryptFileType=.doc||.txt\n",
         {},
         "Rule \"Broken\": empty entry in EncryptFileType"},
        {"[Broken]\nEncryptFileSW=1\nEncryptFileType=.doc|\n",
         {},
         "Rule \"Broken\": empty entry in EncryptFileType"},
        {"[Broken]\nEncryptMethod=2\n", {}, "Rule \"Broken\": EncryptMethod must be 0 (Whole) or 1 (Fast)"},
        {"[Broken]\nEncryptMethod=-1\n", {}, "Rule \"Broken\": EncryptMethod must be 0 (Whole) or 1 (Fast)"},
    };
    auto rows = SingleRows({Source("a.txt", kText)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rules);
        Rules(c.rules);
        TRecordingObserver observer;
        TFileStat fileStat{7, 8, 9};
        // Encryption and decryption both reject the same rule with the same message.
        for (const bool encrypt : {true, false}) {
            try {
                encrypt ? m_module.EncryptFiles(rows, Out(), "pw", "Broken", fileStat, &observer)
                        : m_module.DecryptFiles(rows, Out(), "pw", "Broken", fileStat, &observer);
                ADD_FAILURE() << "no error raised";
            } catch (const ERuleError& e) {
                EXPECT_EQ(e.what(), c.message);
            }
        }
        // Building the settings alone already raises the rule error.
        EXPECT_THROW(MakeBatchSettings(m_module, "Broken"), ERuleError);
        EXPECT_EQ(fileStat, (TFileStat{7, 8, 9}));
        // No task message and no output folder: the check ran before the batch began.
        EXPECT_TRUE(observer.TaskMsgs.empty());
        EXPECT_FALSE(fs::exists(Out()));
    }
}

// --method replaces the rule's method, so it also runs a rule whose own method
// is not runnable.
TEST_F(BatchEncrypt, TheMethodOptionReplacesTheRulesMethod) {
    // EncryptMethod=5 cannot run by itself, so the Odd batch succeeds only because the option
    // replaces it.
    Rules("[Odd]\nEncryptMethod=5\n[Whole]\nEncryptMethod=0\n");
    auto rows = SingleRows({Source("a.txt", kText)});
    TBatchOptions fast;
    fast.EncryptMethod = kEncryptMethodFast;
    EXPECT_EQ(Encrypt(rows, "Odd", nullptr, fast), (std::vector<std::string>{"0", "1", "0"}));
    EXPECT_EQ(Opened(Out("a.txt"), true), kText);
    EXPECT_EQ(Encrypt(rows, "Whole", nullptr, fast), (std::vector<std::string>{"0", "1", "0"}));
    // The Whole rule is run as Fast here because of the option; its output is 42 + 16 = 58 bytes
    // for kText.
    EXPECT_EQ(ReadFileBytes(Out("a.txt")).size(), kText.size() + 16);

    TBatchOptions bad;
    // The option's value is checked too, so 2 is rejected like a rule's method of 2.
    bad.EncryptMethod = 2;
    EXPECT_THROW(Encrypt(rows, "Whole", nullptr, bad), ERuleError);
}

// The cipher parameters come from the settings fields, out-of-range values
// falling back as the settings file's readers expect.
TEST_F(BatchEncrypt, CipherParametersComeFromTheSettings) {
    // Each row gives the four index fields and the parameters they must select; the last row's
    // out-of-range indices 7, 9, 9, 9 fall back to AES128, ECB, UTF8 and ZeroPadding.
    const struct {
        int keyBit, mode, keyEncoding, padding;
        TKeySize keySize;
        TChainingMode chaining;
        TKeyEncoding encoding;
        TPaddingMode paddingMode;
    } cases[] = {
        {0, 0, 0, 0, TKeySize::AES128, TChainingMode::ECB, TKeyEncoding::ASCII, TPaddingMode::ZeroPadding},
        {1, 1, 1, 1, TKeySize::AES192, TChainingMode::CBC, TKeyEncoding::UTF8, TPaddingMode::PKCS7Padding},
        {2, 1, 0, 0, TKeySize::AES256, TChainingMode::CBC, TKeyEncoding::ASCII, TPaddingMode::ZeroPadding},
        {7, 9, 9, 9, TKeySize::AES128, TChainingMode::ECB, TKeyEncoding::UTF8, TPaddingMode::ZeroPadding},
    };
    const std::string source = Source("a.txt", kText);
    // The password holds non-ASCII letters, so its ASCII and UTF-8 encodings differ and the
    // encoding in use affects the key.
    const std::string password = "pässwort, lang genug für jeden Schlüssel";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyBit);
        m_module.KeyBitIdx = c.keyBit;
        m_module.ModeIdx = c.mode;
        m_module.KeyEncodingIdx = c.keyEncoding;
        m_module.PaddingModeIdx = c.padding;
        auto rows = SingleRows({source});
        TFileStat fileStat;
        m_module.EncryptFiles(rows, Out(), password, "", fileStat);
        // Decrypting with the expected parameters, independently of the module, proves which
        // parameters the batch used.
        ASSERT_TRUE(TDMCommon::AESDecryptFile(Out("a.txt"), At("back"), password, c.encoding, c.keySize,
                                              TDMCommon::AESInitVector, c.paddingMode, c.chaining, nullptr));
        EXPECT_EQ(ReadFileBytes(At("back")), kText);
    }
}

// The command line's cipher options replace the fields for one batch only; a
// field without an option keeps the settings' value.
TEST_F(BatchEncrypt, CipherOptionsReplaceTheSettingsForOneBatch) {
    m_module.KeyBitIdx = 0;
    m_module.ModeIdx = 0;
    m_module.KeyEncodingIdx = 0;
    m_module.PaddingModeIdx = 0;
    // KeyEncodingIdx is left out of the options, so the field's 0 still chooses ASCII.
    TBatchOptions options;
    options.KeyBitIdx = 2;
    options.ModeIdx = 1;
    options.PaddingModeIdx = 1;
    const TBatchSettings settings = MakeBatchSettings(m_module, "", options);
    EXPECT_EQ(settings.KeySize, TKeySize::AES256);
    EXPECT_EQ(settings.Mode, TChainingMode::CBC);
    EXPECT_EQ(settings.KeyEncoding, TKeyEncoding::ASCII);
    EXPECT_EQ(settings.Padding, TPaddingMode::PKCS7Padding);

    const auto rows = SingleRows({Source("a.txt", kText)});
    EXPECT_EQ(Encrypt(rows, "", nullptr, options), (std::vector<std::string>{"0", "1", "0"}));
    ASSERT_TRUE(TDMCommon::AESDecryptFile(Out("a.txt"), At("back"), test::kBatchPassword, TKeyEncoding::ASCII,
                                          TKeySize::AES256, TDMCommon::AESInitVector,
                                          TPaddingMode::PKCS7Padding, TChainingMode::CBC, nullptr));
    EXPECT_EQ(ReadFileBytes(At("back")), kText);
    // After the batch the module's fields still hold 0: the options did not write back into them.
    EXPECT_EQ(m_module.KeyBitIdx, 0);
    EXPECT_EQ(m_module.ModeIdx, 0);
    EXPECT_EQ(m_module.PaddingModeIdx, 0);
}

TEST_F(BatchEncrypt, LogLines) {
    Rules("[Media]\nIgnoreFileSW=1\nIgnoreFileType=.png\n");
    // Debug level is needed for the per-file lines checked below.
    TLogCapture log(TLogLevel::llDebug);
    auto all = SingleRows({Source("a.txt", kText)});
    Encrypt(all, "");
    auto media = SingleRows({Source("b.png", kText)});
    Encrypt(media, "Media");
    const auto messages = log.Messages();
    // Contains compares whole messages, so each line must match exactly, dest path included.
    const auto has = [&](const std::string& line) { EXPECT_THAT(messages, ::testing::Contains(line)); };
    has("EncryptFiles: rule= method=0 encList=False ignList=False files=1 dest=" + Out());
    has("EncryptFilesAll: [1/1] " + Src("a.txt") + " -> " + Out("a.txt"));
    has("EncryptFiles: rule=Media method=0 encList=False ignList=True files=1 dest=" + Out());
    has("EncryptFilesIgnList: skip & copy " + Src("b.png"));
}

// A copy the rule asks for keeps its status when it fails (the row was not to be
// encrypted), but the front end learns why and the log has the warning.
TEST_F(BatchEncrypt, AFailedCopyIsReportedWithoutChangingTheStatus) {
    Rules("[Media]\nIgnoreFileSW=1\nIgnoreFileType=.png\n");
    // A folder already at the copy's target makes the copy fail while the rest of the batch runs.
    fs::create_directories(Out("b.png"));  // a folder where the copy should go
    auto rows = SingleRows({Source("b.png", kText), Source("a.txt", kOther)});
    TLogCapture log;
    TRecordingObserver observer;
    // The failed copy still counts as ignored, giving {"1", "1", "0"}.
    EXPECT_EQ(Encrypt(rows, "Media", &observer), (std::vector<std::string>{"1", "1", "0"}));
    EXPECT_EQ(observer.Rows[0].StatusText, "Ignored");
    EXPECT_THAT(observer.Rows[0].Error, HasSubstr(Out("b.png")));
    // Nothing was written, so the row reports no output path.
    EXPECT_EQ(observer.Rows[0].Output, "");
    EXPECT_THAT(log.Text(), HasSubstr("EncryptFilesIgnList: copy failed, file=" + Src("b.png") + " code=21"));
}

// Each row keeps the tree below the folder it was added under; equal names from
// different places are numbered instead of overwriting each other.
TEST_F(BatchEncrypt, RowsKeepTheirOwnBaseFolders) {
    // The first two rows keep the path below their base folder (sub/a.txt); the last two have no
    // base folder and land by file name at the output root.
    std::vector<TFileRow> rows{
        {Source("one/sub/a.txt", kText), Src("one")},
        {Source("two/sub/a.txt", kOther), Src("two")},
        {Source("x/b.txt", kText), {}},
        {Source("y/b.txt", kOther), {}},
    };
    TRecordingObserver observer;
    Encrypt(rows, "", &observer);
    ASSERT_EQ(observer.Rows.size(), 4u);
    EXPECT_EQ(observer.Rows[0].Output, Out("sub/a.txt"));
    // The second sub/a.txt is numbered _encpt_2 instead of replacing the first.
    EXPECT_EQ(observer.Rows[1].Output, Out("sub/a_encpt_2.txt"));
    EXPECT_EQ(observer.Rows[2].Output, Out("b.txt"));
    EXPECT_EQ(observer.Rows[3].Output, Out("b_encpt_2.txt"));
    EXPECT_EQ(Opened(Out("sub/a.txt")), kText);
    EXPECT_EQ(Opened(Out("sub/a_encpt_2.txt")), kOther);
}

TEST_F(BatchEncrypt, OutputsBesideTheirSourcesTakeTheSuffix) {
    // The destination is the source's own base folder, so the output sits beside its source and
    // takes the _encpt suffix.
    std::vector<TFileRow> rows{{Source("sub/a.txt", kText), Src()}};
    TFileStat fileStat;
    m_module.EncryptFiles(rows, Src(), test::kBatchPassword, "", fileStat);
    EXPECT_EQ(Opened(Src("sub/a_encpt.txt")), kText);
}

// An I/O error in the middle of a file (the file-size limit, with SIGXFSZ
// ignored) reaches the row with its text; nothing is left of that output.
TEST_F(BatchEncrypt, AWriteErrorMidFileFailsThatRowOnly) {
    auto rows = SingleRows({Source("big.bin", std::string(300000, 'b')), Source("small.txt", kText)});
    // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the test
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
    // The 100000-byte limit falls inside the 300000-byte file but above the small file, so only
    // the first row fails.
    limited.rlim_cur = 100000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    TRecordingObserver observer;
    const auto fileStat = Encrypt(rows, "", &observer);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(fileStat, (std::vector<std::string>{"0", "1", "1"}));
    EXPECT_EQ(observer.Rows[0].StatusText, "Unencrypt");
    EXPECT_THAT(observer.Rows[0].Error, HasSubstr("File too large"));
    EXPECT_FALSE(fs::exists(Out("big.bin")));
    EXPECT_EQ(Opened(Out("small.txt")), kText);
}

}  // namespace
}  // namespace larkvault
