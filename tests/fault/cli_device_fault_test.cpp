// A device that fails at every step of a file's reading or writing, under
// larkvault-cli: the row fails with the system's reason, the log says why, no
// output or temporary file is left, an older output of that name survives byte
// for byte and the source is unchanged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "cli_fault_fixture.h"
#include "fault_sweep.h"

namespace larkvault::test {
namespace {

namespace fs = std::filesystem;
using larkvault::test::FaultErrorAt;
using larkvault::test::FaultKindName;
using larkvault::test::kFaultKinds;
using larkvault::test::StepPoints;
using larkvault::test::SweepOf;
using larkvault::test::TFaultKind;
using larkvault::test::TFaultSweep;
using larkvault::test::TIoFault;
using ::testing::HasSubstr;

// Planted at the output's name before every run; afterwards it must be the only file there, byte
// for byte.
const std::string kOlderOutput = "an older output of the same name, which must survive";

class CliDeviceFault : public CliFaultTest, public ::testing::WithParamInterface<TFaultKind> {
protected:
    void Sweep(TFaultKind kind);
};

// Builds one source for the kind, sealing it first for decrypt sweeps. It then fails the run after
// each step point, first while reading and then while writing.
void CliDeviceFault::Sweep(TFaultKind kind) {
    const TFaultSweep sweep = SweepOf(kind);
    // Copy sweeps pair a .bin name with the "Text only" rule; the others pair a .txt name with
    // "Everything".
    const std::string name = sweep.Copy ? "file.bin" : "file.txt";
    WriteFile("plain/" + name, larkvault::test::RandomBytes(sweep.PlainSize, 7));
    std::vector<std::string> options{"-r", sweep.Copy ? "Text only" : "Everything"};
    if (sweep.Fast) {
        options.insert(options.end(), {"--method", "fast"});
    }
    std::string folder = "plain";
    if (sweep.Decrypt) {
        std::vector<std::string> seal = options;
        seal.insert(seal.end(), {"-o", Path("sealed"), Path("plain/" + name)});
        // The sealing run has no fault in force, so it must succeed; its output then becomes the
        // source.
        const ProcessResult sealed = Cli(RunArguments(false, seal));
        ASSERT_EQ(sealed.status, 0) << sealed.err;
        folder = "sealed";
    }
    const std::string source = Path(folder + "/" + name);
    // The step points are computed from sweep.ReadSize, so the actual file must have exactly that
    // size.
    ASSERT_EQ(fs::file_size(source), sweep.ReadSize);
    const FileContents sourceFacts = Facts(folder);
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"-o", Path("out"), source});
    arguments = RunArguments(sweep.Decrypt, arguments);
    const std::string failedStatus = sweep.Decrypt ? "Undecrypt" : "Unencrypt";

    for (const bool onWrite : {false, true}) {
        // StepPoints spreads the fault points over the bytes to be read or written; each point is
        // the byte count after which the device fails.
        const std::vector<std::uint64_t> points = StepPoints(onWrite ? sweep.WriteSize : sweep.ReadSize,
                                                             onWrite ? sweep.WriteSteps : sweep.ReadSteps);
        for (std::size_t i = 0; i < points.size(); ++i) {
            // The pattern matches the files the step touches. FaultErrorAt varies the errno by
            // index, and the final false means the close does not fail.
            const TIoFault fault{onWrite ? FilesBelow("out") : FilesBelow(folder),
                                 onWrite,
                                 points[i],
                                 FaultErrorAt(onWrite, i),
                                 sweep.RefuseKernelCopy,
                                 false};
            const std::string reason = std::strerror(fault.Error);
            SCOPED_TRACE((onWrite ? "writing fails after " : "reading fails after ") +
                         std::to_string(points[i]) + " bytes: " + reason);
            // Each point starts from an output folder that holds only the older file.
            fs::remove_all(Path("out"));
            WriteFile("out/" + name, kOlderOutput);
            // Taking the log's length first lets LogSince show only this run's lines.
            const std::size_t logBefore = Logs().size();

            const ProcessResult result = FaultyCli(arguments, fault);

            EXPECT_EQ(result.status, 1) << result.err;
            const std::vector<JsonObject> lines = JsonLines(result.out);
            // One JSON line for the file's row and one for the counts.
            ASSERT_EQ(lines.size(), 2u) << result.out << result.err;
            EXPECT_EQ(Text(lines[0], "status"), failedStatus);
            EXPECT_EQ(Text(lines[0], "output"), "");
            EXPECT_THAT(Text(lines[0], "error"), HasSubstr(reason));
            // The error names the file the device failed on: the output on writing, the source on
            // reading.
            EXPECT_THAT(Text(lines[0], "error"), HasSubstr(onWrite ? Path("out/" + name) : source));
            EXPECT_EQ(Number(lines[1], sweep.Decrypt ? "undecrypted" : "unencrypted"), 1) << result.out;
            EXPECT_EQ(Number(lines[1], sweep.Decrypt ? "decrypted" : "encrypted"), 0) << result.out;
            EXPECT_THAT(LogSince(logBefore), HasSubstr(reason));
            EXPECT_EQ(Contents("out"), (FileContents{{name, kOlderOutput}}));
            EXPECT_EQ(Facts(folder), sourceFacts);
        }
    }
}

TEST_P(CliDeviceFault, FailsOnlyItsRowAtEveryStep) {
    Sweep(GetParam());
}

// One suite instance per fault kind, named by FaultKindName for readable test names.
INSTANTIATE_TEST_SUITE_P(Kinds, CliDeviceFault, ::testing::ValuesIn(kFaultKinds),
                         [](const ::testing::TestParamInfo<TFaultKind>& kind) {
                             return FaultKindName(kind.param);
                         });

}  // namespace
}  // namespace larkvault::test
