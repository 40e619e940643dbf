// A device that fails at any step of a file's reading or writing, under RunBatch:
// the row fails with the system's reason, the log says why, no output or temporary
// file is left, an older output of that name survives byte for byte and the
// source is unchanged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core_fault_fixture.h"
#include "fault_sweep.h"

namespace larkvault::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string kOlderOutput = "an older output of the same name, which must survive";

class DeviceFault : public TFaultFixture, public ::testing::WithParamInterface<TFaultKind> {
protected:
    void Sweep(TFaultKind kind);
};

void DeviceFault::Sweep(TFaultKind kind) {
    const TFaultSweep sweep = SweepOf(kind);
    const std::string name = sweep.Copy ? "file.bin" : "file.txt";
    Write("plain/" + name, RandomBytes(sweep.PlainSize, 11));
    const TBatchSettings settings = Settings(sweep.Fast, sweep.Copy, 1);
    std::string folder = "plain";
    if (sweep.Decrypt) {
        const TFaultyBatch sealed =
            Run(TBatchDirection::Encrypt, settings, {{Real("plain") + "/" + name, {}}}, "sealed");
        ASSERT_EQ(sealed.Stat.Done, 1) << sealed.Log;
        folder = "sealed";
    }
    const std::string source = Real(folder) + "/" + name;
    ASSERT_EQ(fs::file_size(source), sweep.ReadSize);
    const TFileContents sourceFacts = Facts(folder);
    const TBatchDirection direction = sweep.Decrypt ? TBatchDirection::Decrypt : TBatchDirection::Encrypt;

    for (const bool onWrite : {false, true}) {
        const std::vector<std::uint64_t> points = FaultPoints(onWrite ? sweep.WriteSize : sweep.ReadSize,
                                                              onWrite ? sweep.WriteSteps : sweep.ReadSteps);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const TIoFault fault{onWrite ? FilesBelow("out") : FilesBelow(folder),
                                 onWrite,
                                 points[i],
                                 FaultErrorAt(onWrite, i),
                                 sweep.RefuseKernelCopy,
                                 false};
            const std::string reason = std::strerror(fault.Error);
            SCOPED_TRACE((onWrite ? "writing fails after " : "reading fails after ") +
                         std::to_string(points[i]) + " bytes: " + reason);
            fs::remove_all(m_folder.Path() / "out");
            Write("out/" + name, kOlderOutput);

            const TFaultyBatch batch = Run(direction, settings, {{source, {}}}, "out", fault);

            EXPECT_EQ(batch.Outcome, TBatchOutcome::Completed);
            EXPECT_EQ(batch.Error, "");
            ASSERT_EQ(batch.Rows.size(), 1u);
            EXPECT_EQ(batch.Rows[0].StatusText, sweep.Decrypt ? "Undecrypt" : "Unencrypt");
            EXPECT_EQ(batch.Rows[0].Output, "");
            EXPECT_THAT(batch.Rows[0].Error, HasSubstr(reason));
            EXPECT_THAT(batch.Rows[0].Error, HasSubstr(onWrite ? Real("out") + "/" + name : source));
            EXPECT_EQ(batch.Stat, (TFileStat{0, 0, 1}));
            EXPECT_THAT(batch.Log, HasSubstr(reason));
            EXPECT_THAT(batch.Log, HasSubstr(source));
            EXPECT_EQ(Contents("out"), (TFileContents{{name, kOlderOutput}}));
            EXPECT_EQ(Facts(folder), sourceFacts);
        }
    }
}

TEST_P(DeviceFault, FailsOnlyItsRowAtEveryStep) {
    Sweep(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeviceFault, ::testing::ValuesIn(kFaultKinds),
                         [](const ::testing::TestParamInfo<TFaultKind>& kind) {
                             return FaultKindName(kind.param);
                         });

// A type list that restores an extension reads the decrypted output back for its
// signature. A read that fails there stops the batch with its reason, whether the
// output is long enough for every signature or too short for some (which alone
// passes the file on as it is).
TEST_F(DeviceFault, ReadingBackARestoredOutputStopsTheBatch) {
    TBatchSettings restore = Settings(false, false, 1);
    restore.RuleSection = "Archives";
    restore.Rule.EncryptFileSW = true;
    restore.Rule.EncryptFileType = ".zip>.dat";
    for (const std::string& content :
         {std::string("PK\x03", 3), std::string("PK\x03\x04 and an archive's body")}) {
        SCOPED_TRACE(std::to_string(content.size()) + " bytes");
        for (const std::string folder : {"plain", "sealed", "out"}) {
            fs::remove_all(m_folder.Path() / folder);
        }
        Write("plain/a.dat", content);
        const TFaultyBatch sealed = Run(TBatchDirection::Encrypt, Settings(false, false, 1),
                                        {{Real("plain") + "/a.dat", {}}}, "sealed");
        ASSERT_EQ(sealed.Stat.Done, 1) << sealed.Log;
        const TIoFault fault{FilesBelow("out"), false, 0, EIO, false, false};

        const TFaultyBatch batch =
            Run(TBatchDirection::Decrypt, restore, {{Real("sealed") + "/a.dat", {}}}, "out", fault);

        EXPECT_THAT(batch.Error, HasSubstr(std::strerror(EIO)));
        ASSERT_EQ(batch.Rows.size(), 1u);
        EXPECT_EQ(batch.Rows[0].Error, batch.Error);
        EXPECT_EQ(Contents("out"), TFileContents{});
    }
}

// Zero padding is taken off by reading the end of the decrypted output back; a
// read that fails there fails the row with its reason and leaves nothing.
TEST_F(DeviceFault, ReadingBackAZeroPaddedOutputFailsTheRow) {
    const TBatchSettings settings = Settings(false, false, 1, TPaddingMode::ZeroPadding);
    Write("plain/a.txt", RandomBytes(kCipherChunk + 5, 5) + std::string(20, '\0'));
    const TFaultyBatch sealed =
        Run(TBatchDirection::Encrypt, settings, {{Real("plain") + "/a.txt", {}}}, "sealed");
    ASSERT_EQ(sealed.Stat.Done, 1) << sealed.Log;
    const TIoFault fault{FilesBelow("out"), false, 0, EIO, false, false};

    const TFaultyBatch batch =
        Run(TBatchDirection::Decrypt, settings, {{Real("sealed") + "/a.txt", {}}}, "out", fault);

    ASSERT_EQ(batch.Rows.size(), 1u);
    EXPECT_EQ(batch.Rows[0].StatusText, "Undecrypt");
    EXPECT_THAT(batch.Rows[0].Error, HasSubstr(std::strerror(EIO)));
    EXPECT_THAT(batch.Rows[0].Error, HasSubstr(Real("out") + "/a.txt"));
    EXPECT_EQ(Contents("out"), TFileContents{});
}

// A file system may report a write it refused only when the file is closed. That
// output is not kept, whether it was to take a new name or replace an older file,
// which survives; the row fails with the reason. Copies are committed the same way.
TEST_F(DeviceFault, AnOutputWhoseCloseFailsIsNotKept) {
    for (const std::string name : {"a.txt", "a.bin"}) {
        Write("plain/" + name, RandomBytes(5000, 3));
        for (const bool older : {false, true}) {
            SCOPED_TRACE(name + (older ? " replacing an older output" : " under a new name"));
            fs::remove_all(m_folder.Path() / "out");
            if (older) {
                Write("out/" + name, kOlderOutput);
            }
            const TIoFault fault{FilesBelow("out"), false, 0, EIO, false, true};

            const bool copied = name.ends_with(".bin");
            const TFaultyBatch batch = Run(TBatchDirection::Encrypt, Settings(false, copied, 1),
                                           {{Real("plain") + "/" + name, {}}}, "out", fault);

            ASSERT_EQ(batch.Rows.size(), 1u);
            EXPECT_EQ(batch.Rows[0].StatusText, "Unencrypt");
            EXPECT_THAT(batch.Rows[0].Error, HasSubstr(std::strerror(EIO)));
            EXPECT_THAT(batch.Rows[0].Error, HasSubstr(Real("out") + "/" + name));
            EXPECT_EQ(batch.Rows[0].Output, "");
            const TFileContents expected = older ? TFileContents{{name, kOlderOutput}} : TFileContents{};
            EXPECT_EQ(Contents("out"), expected);
        }
    }
}

}  // namespace
}  // namespace larkvault::test
