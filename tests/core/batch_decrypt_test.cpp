#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "batch_test_support.h"
#include "cipher/cipher_errors.h"
#include "core/batch/batch_stopped.h"
#include "core/batch/run_batch.h"
#include "core/text/messages.h"
#include "io/stream_errors.h"
#include "log_capture.h"

namespace larkvault {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TLogCapture;
using test::TRecordingObserver;
using test::WriteFileBytes;
using ::testing::HasSubstr;

const bool kUsesMemoryTempFolder = test::PreferMemoryTempFolder();

const std::string kText = "a text of some length, longer than a block";
// 31 bytes: padded with a single byte, so its encryption holds no random pad byte
// and whether a wrong password is seen does not vary between runs.
const std::string kTextWithoutRandomPad = "thirty-one bytes of plain text.";
const std::string kZipContent = std::string("PK\x03\x04", 4) + "the rest of a zip archive";

class BatchDecrypt : public test::TBatchFixture {};

// A batch encryption and a batch decryption under the same rule give the files
// back, both methods and both paddings (Fast with zero padding included).
TEST_F(BatchDecrypt, EncryptedBatchesComeBackUnderTheSameRule) {
    Rules("[Whole]\nEncryptMethod=0\n[Fast]\nEncryptMethod=1\n");
    const std::vector<std::string> contents{"", "x", std::string(16, 'y'), kText,
                                            std::string(70000, 'z') + "!"};
    std::vector<TFileRow> plainRows;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        plainRows.push_back({Source("f" + std::to_string(i) + ".txt", contents[i]), {}});
    }
    for (const int padding : {0, 1}) {
        for (const std::string rule : {"Whole", "Fast"}) {
            SCOPED_TRACE(rule + " padding " + std::to_string(padding));
            m_module.PaddingModeIdx = padding;
            fs::remove_all(Out());
            fs::remove_all(At("back"));
            fs::remove_all(At("sealed"));
            TFileStat fileStat;
            m_module.EncryptFiles(plainRows, At("sealed"), test::kBatchPassword, rule, fileStat);
            std::vector<TFileRow> sealedRows;
            for (std::size_t i = 0; i < contents.size(); ++i) {
                sealedRows.push_back({At("sealed/f" + std::to_string(i) + ".txt"), {}});
            }
            TRecordingObserver observer;
            m_module.DecryptFiles(sealedRows, At("back"), test::kBatchPassword, rule, fileStat, &observer);
            ASSERT_EQ(observer.Rows.size(), contents.size());
            const bool fastTooShort = rule == "Fast";
            for (std::size_t i = 0; i < contents.size(); ++i) {
                SCOPED_TRACE(contents[i].size());
                if (fastTooShort && contents[i].size() < 16) {
                    EXPECT_EQ(observer.Rows[i].StatusText, "Undecrypt");  // never encrypted: too short
                    continue;
                }
                EXPECT_EQ(observer.Rows[i].StatusText, "Decrypted");
                EXPECT_EQ(ReadFileBytes(At("back/f" + std::to_string(i) + ".txt")), contents[i]);
            }
        }
    }
}

// Every-file variant: a file that cannot be decrypted shows "Undecrypt", is
// logged, and leaves no output; the batch goes on.
TEST_F(BatchDecrypt, TheEveryFileVariantReportsFilesThatDoNotDecrypt) {
    WriteFileBytes(At("other-password.plain"), kTextWithoutRandomPad);
    TDMCommon::AESEncryptFile(At("other-password.plain"), At("other-password.sealed"), "another password",
                              TKeyEncoding::UTF8, TKeySize::AES128, TDMCommon::AESInitVector,
                              TPaddingMode::PKCS7Padding, TChainingMode::CBC, nullptr);
    auto rows = SingleRows({Source("twenty.txt", std::string(20, 't')),
                            Source("wrong.txt", ReadFileBytes(At("other-password.sealed"))),
                            Source("good.txt", Sealed(kText))});
    TLogCapture log;
    TRecordingObserver observer;
    EXPECT_EQ(Decrypt(rows, "", &observer), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_THAT(Statuses(observer), ::testing::ElementsAre("Undecrypt", "Undecrypt", "Decrypted"));
    EXPECT_EQ(observer.Rows[0].Error, "Invalid buffer size for decryption");
    EXPECT_EQ(observer.Rows[1].Error, "Wrong password or cipher settings");
    EXPECT_FALSE(fs::exists(Out("twenty.txt")));
    EXPECT_FALSE(fs::exists(Out("wrong.txt")));
    EXPECT_EQ(ReadFileBytes(Out("good.txt")), kText);
    EXPECT_THAT(log.Text(), HasSubstr("DecryptFilesAll: " + Src("twenty.txt")));
    EXPECT_THAT(log.Text(), HasSubstr("DecryptFilesAll: " + Src("wrong.txt")));
}

// List variants stop at a wrong password, with nothing of that file left; the
// row tells why in the current language, in both kinds of variant.
TEST_F(BatchDecrypt, AWrongPasswordIsReportedInTheCurrentLanguage) {
    RegisterLanguageStrings();
    SetMessageText(SCnLangErrWrongPassword, "密码或加密设置错误");
    Rules("[Docs]\nEncryptFileSW=1\nEncryptFileType=.txt\n");
    const auto rows =
        SingleRows({Source("a.txt", Sealed(kTextWithoutRandomPad)), Source("b.txt", Sealed(kText))});
    for (const std::string rule : {"Docs", ""}) {
        SCOPED_TRACE(rule);
        TRecordingObserver observer;
        TFileStat fileStat{7, 8, 9};
        try {
            m_module.DecryptFiles(rows, Out(), "not the password", rule, fileStat, &observer);
            EXPECT_EQ(rule, "") << "the list variant raised nothing";
        } catch (const EAESWrongPassword& e) {
            EXPECT_STREQ(e.what(), "Wrong password or cipher settings");
            EXPECT_EQ(fileStat, (TFileStat{7, 8, 9}));
            EXPECT_EQ(observer.Rows.size(), 1u);
        }
        ASSERT_FALSE(observer.Rows.empty());
        EXPECT_EQ(observer.Rows[0].Error, "密码或加密设置错误");
        EXPECT_FALSE(fs::exists(Out("a.txt")));
    }
    ResetMessageTexts();
}

// The encrypt list's replacement is undone by the decrypted content's signature:
// a zip comes back as .zip, content of no listed type is passed on still
// encrypted under its own name.
TEST_F(BatchDecrypt, AReplacedExtensionIsRestoredBySignature) {
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast" : "whole");
        const std::string tag = fast ? "fast-" : "whole-";
        Rules(std::string("[Zip]\nEncryptFileSW=1\nEncryptFileType=.zip>.dat|.txt\nEncryptMethod=") +
              (fast ? "1" : "0") + "\n");
        auto rows = SingleRows(
            {Source(tag + "a.dat", Sealed(kZipContent, fast)), Source(tag + "b.dat", Sealed(kText, fast)),
             Source(tag + "c.txt", Sealed(kText, fast)), Source(tag + "d.png", "a picture, not encrypted")});
        TRecordingObserver observer;
        EXPECT_EQ(Decrypt(rows, "Zip", &observer), (std::vector<std::string>{"2", "2", "0"}));
        EXPECT_THAT(Statuses(observer),
                    ::testing::ElementsAre("Decrypted", "Ignored", "Decrypted", "Ignored"));
        EXPECT_EQ(observer.Rows[0].Output, Out(tag + "a.zip"));
        EXPECT_EQ(ReadFileBytes(Out(tag + "a.zip")), kZipContent);
        EXPECT_FALSE(fs::exists(Out(tag + "a.dat")));
        EXPECT_EQ(ReadFileBytes(Out(tag + "b.dat")), ReadFileBytes(Src(tag + "b.dat")));
        EXPECT_EQ(ReadFileBytes(Out(tag + "c.txt")), kText);
        EXPECT_EQ(ReadFileBytes(Out(tag + "d.png")), "a picture, not encrypted");
    }
}

// Under an encrypt list with an entry that names no replacement, a file without
// extension is copied by encryption and copied back by decryption: the whole
// batch comes back under the rule that made it.
TEST_F(BatchDecrypt, FilesWithoutExtensionComeBackUnderAnEncryptList) {
    Rules("[Docs]\nEncryptFileSW=1\nEncryptFileType=.zip>.dat|.txt\n");
    const std::vector<std::pair<std::string, std::string>> files{
        {"a.zip", kZipContent}, {"notes.txt", kText}, {"Makefile", "all:\n\techo 21 bytes\n"}};
    std::vector<std::string> sources;
    for (const auto& [name, content] : files) {
        sources.push_back(Source(name, content));
    }
    auto rows = SingleRows(sources);
    EXPECT_EQ(Encrypt(rows, "Docs"), (std::vector<std::string>{"0", "2", "1"}));
    auto sealedRows = SingleRows({Out("a.dat"), Out("notes.txt"), Out("Makefile")});
    TFileStat fileStat;
    TRecordingObserver observer;
    m_module.DecryptFiles(sealedRows, At("back"), test::kBatchPassword, "Docs", fileStat, &observer);
    EXPECT_EQ(fileStat, (TFileStat{1, 2, 0}));
    EXPECT_EQ(observer.Rows.at(2).StatusText, "Ignored");
    for (const auto& [name, content] : files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadFileBytes(At("back/" + name)), content);
    }
}

// A zip that encrypt-list encryption named .dat, with the output beside it:
// the decrypted name takes DecSuffix, and so does the restored one.
TEST_F(BatchDecrypt, RestoredNamesBesideTheirSourcesTakeTheDecryptionSuffix) {
    Rules("[Zip]\nEncryptFileSW=1\nEncryptFileType=.zip>.dat\n");
    auto rows = SingleRows(
        {Source("a.dat", Sealed(kZipContent)), Source("a.zip", Sealed("another zip, never renamed"))});
    TFileStat fileStat;
    m_module.DecryptFiles(rows, Src(), test::kBatchPassword, "Zip", fileStat);
    EXPECT_EQ(ReadFileBytes(Src("a_decpt.zip")), kZipContent);
    EXPECT_EQ(ReadFileBytes(Src("a_decpt_2.zip")), "another zip, never renamed");
}

// A signature that gives back the extension the file has keeps its name, in the
// output folder and beside the source alike, rather than a numbered one.
TEST_F(BatchDecrypt, ARestoredExtensionThatItAlreadyHasKeepsTheName) {
    Rules("[Zip]\nEncryptFileSW=1\nEncryptFileType=.zip|.txt>.zip\n");
    const auto rows = SingleRows({Source("a.zip", Sealed(kZipContent))});
    TRecordingObserver observer;
    EXPECT_EQ(Decrypt(rows, "Zip", &observer), (std::vector<std::string>{"0", "1", "0"}));
    ASSERT_EQ(observer.Rows.size(), 1U);
    EXPECT_EQ(observer.Rows[0].Output, Out("a.zip"));
    EXPECT_EQ(ReadFileBytes(Out("a.zip")), kZipContent);

    TFileStat fileStat;
    TRecordingObserver beside;
    m_module.DecryptFiles(rows, Src(), test::kBatchPassword, "Zip", fileStat, &beside);
    ASSERT_EQ(beside.Rows.size(), 1U);
    EXPECT_EQ(beside.Rows[0].Output, Src("a_decpt.zip"));
    EXPECT_EQ(ReadFileBytes(Src("a_decpt.zip")), kZipContent);
}

// A name found only by the signature replaces a file of that name as the command
// line has always done, unless the batch is asked to keep existing files: then
// the restored file takes a numbered name and its row says which file was kept.
TEST_F(BatchDecrypt, ARestoredNameKeepsAnExistingFileWhenAsked) {
    Rules("[Zip]\nEncryptFileSW=1\nEncryptFileType=.zip>.dat|.txt\n");
    const std::string newer = "a newer archive of the same name";
    const auto rows =
        SingleRows({Source("arch.dat", Sealed(kZipContent)), Source("notes.txt", Sealed(kText))});
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keep" : "replace");
        fs::remove_all(Out());
        fs::create_directories(Out());
        WriteFileBytes(Out("arch.zip"), newer);
        WriteFileBytes(Out("notes.txt"), "an older text");
        TBatchOptions options;
        options.KeepExistingOnRestore = keep;
        TRecordingObserver observer;
        EXPECT_EQ(Decrypt(rows, "Zip", &observer, options), (std::vector<std::string>{"0", "2", "0"}));
        ASSERT_EQ(observer.Rows.size(), 2U);
        // A name the rule gives without looking at the content replaces either way.
        EXPECT_EQ(ReadFileBytes(Out("notes.txt")), kText);
        EXPECT_EQ(observer.Rows[1].Note, "");
        if (keep) {
            EXPECT_EQ(ReadFileBytes(Out("arch.zip")), newer);
            EXPECT_EQ(observer.Rows[0].Output, Out("arch_decpt_2.zip"));
            EXPECT_EQ(ReadFileBytes(Out("arch_decpt_2.zip")), kZipContent);
            EXPECT_EQ(observer.Rows[0].Note, Out("arch.zip") +
                                                 " exists already and was kept; the restored file is " +
                                                 Out("arch_decpt_2.zip"));
        } else {
            EXPECT_EQ(observer.Rows[0].Output, Out("arch.zip"));
            EXPECT_EQ(ReadFileBytes(Out("arch.zip")), kZipContent);
            EXPECT_EQ(observer.Rows[0].Note, "");
        }
        EXPECT_EQ(observer.Rows[0].StatusText, "Decrypted");
    }
}

// Restore by signature meets files it cannot decrypt into anything with a
// signature: never encrypted (not whole blocks, a padding that does not check, or
// shorter than the head a Fast run takes), or decrypted into fewer bytes than a
// signature. None of them has a signature, so each is passed on still encrypted as
// "Ignored", and the batch goes on, under either method.
TEST_F(BatchDecrypt, FilesWithoutSignatureArePassedOnAndTheBatchGoesOn) {
    const std::string types = "EncryptFileSW=1\nEncryptFileType=.zip>.dat|.rar>.dat|.7z>.dat|.gz>.dat\n";
    Rules("[Whole]\nEncryptMethod=0\n" + types + "[Fast]\nEncryptMethod=1\n" + types);
    for (const bool fast : {false, true}) {
        const std::string rule = fast ? "Fast" : "Whole";
        SCOPED_TRACE(rule);
        std::vector<std::pair<std::string, std::string>> cases = {
            {"three.dat", "abc"},                      // not whole blocks; shorter than a Fast head
            {"thirty-one.dat", std::string(31, 't')},  // not whole blocks; shorter than a Fast head
            {"sixty-four.dat", std::string(64, 'k')},  // whole blocks, a padding that does not check
            {"one-fifty.dat", std::string(150, 'f')},  // not whole blocks; a Fast head that does not check
        };
        if (!fast) {
            cases.push_back({"short-plain.dat", Sealed("ab")});  // decrypts into two bytes
        }
        std::vector<std::string> sources;
        for (auto& [name, content] : cases) {
            name = rule + "-" + name;
            sources.push_back(Source(name, content));
        }
        sources.push_back(Source(rule + "-z.dat", Sealed(kZipContent, fast)));
        auto rows = SingleRows(sources);

        TRecordingObserver observer;
        EXPECT_EQ(Decrypt(rows, rule, &observer),
                  (std::vector<std::string>{std::to_string(cases.size()), "1", "0"}));

        const std::vector<std::string> statuses = Statuses(observer);
        ASSERT_EQ(statuses.size(), cases.size() + 1);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].first);
            EXPECT_EQ(statuses[i], "Ignored");
            EXPECT_EQ(ReadFileBytes(Out(cases[i].first)), cases[i].second);
        }
        EXPECT_EQ(statuses.back(), "Decrypted");
        EXPECT_EQ(ReadFileBytes(Out(rule + "-z.zip")), kZipContent);
    }
}

// A list batch stops with one error for every front end: the stopping row's
// source, the key of its message and that message in the current language, and
// the error itself, which the data module's batches raise as such.
TEST_F(BatchDecrypt, AListBatchStopsWithTheRowsSourceAndMessageKey) {
    RegisterLanguageStrings();
    SetMessageText(SCnLangErrWrongPassword, "密码或加密设置错误");
    Rules("[Docs]\nEncryptFileSW=1\nEncryptFileType=.txt\n");
    struct Case {
        std::string name;
        std::string source;
        std::string key;
        std::string message;
        std::string shown;
    };
    const std::string sealed = Source("a.txt", Sealed(kTextWithoutRandomPad));
    const std::string missing = Src("gone.txt");
    const std::string missingError = "Cannot open file \"" + missing + "\". No such file or directory";
    const std::vector<Case> cases{
        {"wrong password", sealed, std::string(SCnLangErrWrongPassword), "密码或加密设置错误",
         sealed + ": 密码或加密设置错误"},
        {"missing source", missing, "", missingError, missingError},
    };
    const std::string notReached = Source("b.txt", Sealed(kText));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TFileRow> rows{{c.source, {}}, {notReached, {}}};
        TRecordingObserver observer;
        TFileStat fileStat;
        try {
            RunBatch(TBatchDirection::Decrypt, MakeBatchSettings(m_module, "Docs"), rows, Out(),
                     "not the password", fileStat, observer);
            ADD_FAILURE() << "the list batch did not stop";
        } catch (const EBatchStopped& stopped) {
            EXPECT_EQ(stopped.Source(), c.source);
            EXPECT_EQ(stopped.MessageKey(), c.key);
            EXPECT_EQ(stopped.Message(), c.message);
            EXPECT_EQ(stopped.MessageWithSource(), c.shown);
            ASSERT_EQ(observer.Rows.size(), 1u);
            EXPECT_EQ(observer.Rows[0].Error, c.message);
        }
        TFileStat moduleStat;
        try {
            m_module.DecryptFiles(rows, Out(), "not the password", "Docs", moduleStat);
            ADD_FAILURE() << "the data module's batch did not stop";
        } catch (const EBatchStopped&) {
            ADD_FAILURE() << "the data module's batch raised the batch's error, not the file's";
        } catch (const EAESWrongPassword&) {
            EXPECT_EQ(c.key, SCnLangErrWrongPassword);
        } catch (const EFOpenError&) {
            EXPECT_EQ(c.key, "");
        }
    }
    SetMessageText(SCnLangErrWrongPassword, "Wrong password or cipher settings");
}

// A source that cannot be read still stops the list batch: only content that
// cannot be ours is passed on.
TEST_F(BatchDecrypt, UnreadableSourceStillStopsARestoreBySignature) {
    Rules("[Zip]\nEncryptFileSW=1\nEncryptFileType=.zip>.dat\n");
    auto rows = SingleRows({Src("vanished.dat"), Source("z.dat", Sealed(kZipContent))});
    TFileStat fileStat;
    EXPECT_THROW(m_module.DecryptFiles(rows, Out(), test::kBatchPassword, "Zip", fileStat), EFOpenError);
    EXPECT_FALSE(fs::exists(Out("z.zip")));
}

TEST_F(BatchDecrypt, TheIgnoreListCopiesWithoutLogging) {
    Rules("[Media]\nIgnoreFileSW=1\nIgnoreFileType=.png\n");
    auto rows = SingleRows({Source("b.png", "a picture"), Source("a.txt", Sealed(kText))});
    TLogCapture log(TLogLevel::llDebug);
    EXPECT_EQ(Decrypt(rows, "Media"), (std::vector<std::string>{"1", "1", "0"}));
    EXPECT_EQ(ReadFileBytes(Out("b.png")), "a picture");
    EXPECT_EQ(ReadFileBytes(Out("a.txt")), kText);
    EXPECT_THAT(log.Text(), ::testing::Not(HasSubstr("IgnList")));
    EXPECT_THAT(
        log.Text(),
        HasSubstr("DecryptFiles: rule=Media method=0 encList=False ignList=True files=2 dest=" + Out()));
}

}  // namespace
}  // namespace larkvault
