// Folders named on the command line: what their walk passes over is named and
// counted, an entry that cannot be read fails the run but not the other files, and
// the run's own output folder and unfinished outputs are never taken as sources.
#include <sys/stat.h>

#include <filesystem>

#include "cli_fixture.h"
#include "flat_json.h"
#include "too_deep_tree.h"

namespace larkvault::test {
namespace {

namespace fs = std::filesystem;

class SourceFoldersTest : public CliTest {
protected:
    // Lists the regular files under a scratch folder recursively, as paths relative to that
    // folder, sorted so that tests can compare whole trees.
    std::vector<std::string> Outputs(const std::string& relative) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(Path(relative))) {
            if (entry.is_regular_file()) {
                names.push_back(fs::relative(entry.path(), Path(relative)).string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(SourceFoldersTest, SpecialFilesAreNamedAsSkippedAndCounted) {
    WriteFile("src/a.txt", "a file");
    ASSERT_EQ(::mkfifo(Path("src/pipe").c_str(), 0600), 0);
    // A symbolic link that points to itself, so it can never be resolved.
    fs::create_symlink(Path("src/loop"), Path("src/loop"));

    // Runs once as plain text and once with --json inserted right after "encrypt", each into its
    // own output folder so the second run sees none of the first run's files.
    for (const bool json : {false, true}) {
        std::vector<std::string> arguments{"encrypt", "-o", Path(json ? "out-json" : "out"),
                                           "--password-stdin", Path("src")};
        if (json) {
            arguments.insert(arguments.begin() + 1, "--json");
        }
        const ProcessResult result = Cli(arguments, "pw");
        EXPECT_EQ(result.status, 0) << result.err;
        // Standard error holds exactly the two skip lines, the link before the pipe, and nothing
        // else.
        EXPECT_EQ(Lines(result.err),
                  (std::vector<std::string>{"skipped: " + Path("src/loop") + ": symbolic link loop",
                                            "skipped: " + Path("src/pipe") + ": FIFO"}));
        // The summary is the last line of standard output.
        const std::string summary = Lines(result.out).back();
        if (json) {
            const JsonObject counts = ParseFlatJson(summary);
            EXPECT_EQ(std::get<std::int64_t>(counts.at("skipped")), 2) << summary;
            // When nothing is unreadable, the JSON summary has no "unreadable" key at all.
            EXPECT_EQ(counts.count("unreadable"), 0u) << summary;
        } else {
            EXPECT_NE(summary.find("Encrypted 1, Unencrypted 0; skipped 2; output in"), std::string::npos)
                << summary;
        }
        EXPECT_EQ(Outputs(json ? "out-json" : "out"), std::vector<std::string>{"a.txt"});
    }
    // The log records the kind of each file that was skipped.
    EXPECT_NE(Logs().find("skipped, file=" + Path("src/pipe") + " kind=FIFO"), std::string::npos);
}

TEST_F(SourceFoldersTest, UnreadableEntryIsNamedAndTheRestIsStillDone) {
    WriteFile("src/a.txt", "before");
    // TooDeepTree builds under src/m a path that the system refuses with "File name too long";
    // a.txt and z.txt are written before and after it.
    const test::TooDeepTree deep(Path("src"), "m");
    WriteFile("src/z.txt", "after");

    const ProcessResult result = Cli({"encrypt", "-o", Path("out"), "--password-stdin", Path("src")}, "pw");

    // The one unreadable entry makes the exit status 1, while both readable files are still
    // encrypted.
    EXPECT_EQ(result.status, 1) << result.err;
    const std::vector<std::string> errors = Lines(result.err);
    // Exactly one error line, for the deep entry and nothing else.
    ASSERT_EQ(errors.size(), 1u) << result.err;
    EXPECT_TRUE(errors[0].starts_with("error: " + Path("src/m/"))) << errors[0];
    EXPECT_TRUE(errors[0].ends_with(": File name too long")) << errors[0];
    EXPECT_NE(result.out.find("Encrypted 2, Unencrypted 0; unreadable 1; output in"), std::string::npos)
        << result.out;
    EXPECT_EQ(Outputs("out"), (std::vector<std::string>{"a.txt", "z.txt"}));
}

TEST_F(SourceFoldersTest, PathArgumentThatIsNoFileNorFolderIsAUsageError) {
    WriteFile("src/a.txt", "a file");
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);

    const ProcessResult result =
        Cli({"encrypt", "-o", Path("out"), "--password-stdin", Path("src"), Path("pipe")}, "pw");

    // The pipe argument is refused with status 2 before any work starts: not even the output
    // folder is made, although the src folder comes first.
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("is neither a file nor a folder"), std::string::npos) << result.err;
    EXPECT_FALSE(Exists("out"));
}

TEST_F(SourceFoldersTest, SecondRunNeverTakesTheFirstRunsOutputsAsSources) {
    WriteFile("src/a.txt", "first");
    WriteFile("src/sub/b.txt", "second");
    // What an interrupted run of the program leaves while it writes.
    WriteFile("src/.c.txt.0123456789abcdef.lvtmp", "half an output");

    // The output folder src/enc lies inside the folder being walked; each run must encrypt exactly
    // a.txt and sub/b.txt, passing over src/enc and the .lvtmp file.
    for (int run = 0; run < 2; ++run) {
        const ProcessResult result =
            Cli({"encrypt", "-o", Path("src/enc"), "--password-stdin", Path("src")}, "pw");
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find("Encrypted 2,"), std::string::npos) << result.out;
    }
    // There is no enc/ inside enc/ and no output for the .lvtmp file.
    EXPECT_EQ(Outputs("src/enc"), (std::vector<std::string>{"a.txt", "sub/b.txt"}));

    // The settings' own output folder, given without -o, is left out the same way.
    fs::remove_all(Path("src/enc"));
    // OutputIndex=2 with CustomPath chooses the settings' output folder, here also inside src, and
    // no -o is given.
    WriteSettings("[Configure]\nOutputIndex=2\nCustomPath=" + Path("src/custom") + "\n");
    for (int run = 0; run < 2; ++run) {
        const ProcessResult result = Cli({"encrypt", "--password-stdin", Path("src")}, "pw");
        ASSERT_EQ(result.status, 0) << result.err;
    }
    EXPECT_EQ(Outputs("src/custom"), (std::vector<std::string>{"a.txt", "sub/b.txt"}));
}

}  // namespace
}  // namespace larkvault::test
