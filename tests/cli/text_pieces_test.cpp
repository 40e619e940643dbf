// The pieces of the command line's output that need no process: JSON strings,
// the progress line and the password text taken from a file.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "app/cli/batch_report.h"
#include "app/cli/json_writer.h"
#include "app/cli/password_source.h"
#include "app/cli/printable_stream.h"
#include "app/cli/progress_bar.h"
#include "core/batch/run_batch.h"
#include "flat_json.h"
#include "scratch_folder.h"

namespace larkvault {
namespace {

// Every text comes back exactly from the JSON, bytes that are not UTF-8 included.
TEST(JsonQuoteTest, EscapesTextSoThatItComesBackExactly) {
    const struct {
        std::string text;
        std::string quoted;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"\\now", "\"say \\\"hi\\\"\\\\now\""},
        {"tab\tline\nreturn\r", "\"tab\\tline\\nreturn\\r\""},
        {std::string("nul\0ctl\x01\x1f\x7f", 10), "\"nul\\u0000ctl\\u0001\\u001f\\u007f\""},
        {"wörd 中文 \xF0\x9F\x94\x92", "\"wörd 中文 \xF0\x9F\x94\x92\""},
        {"csi \xC2\x9B nbsp \xC2\xA0", "\"csi \\u009b nbsp \xC2\xA0\""},
        {"bad\xFF", "\"bad\\udcff\""},
        {"cut \xE4\xB8", "\"cut \\udce4\\udcb8\""},
        {"overlong \xC0\xAF", "\"overlong \\udcc0\\udcaf\""},
        {"surrogate \xED\xA0\x80", "\"surrogate \\udced\\udca0\\udc80\""},
        {"too high \xF4\x90\x80\x80", "\"too high \\udcf4\\udc90\\udc80\\udc80\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonQuote(c.text), c.quoted) << c.text;
        EXPECT_EQ(std::get<std::string>(test::ParseFlatJson("{\"k\": " + JsonQuote(c.text) + "}").at("k")),
                  c.text);
    }
}

TEST(JsonLineTest, KeepsTheKeysInOrder) {
    EXPECT_EQ(JsonLine().Add("ignored", 0).Add("encrypted", 12).Add("unencrypted", 3).str(),
              "{\"ignored\": 0, \"encrypted\": 12, \"unencrypted\": 3}");
}

// What the command line prints: a line break ending a write kept, one inside a
// write (a name's) and every other control escaped, and a character that arrives
// in pieces kept whole.
TEST(PrintableStreamTest, EscapesControlsAndKeepsLinesAndCharacters) {
    std::ostringstream target;
    {
        PrintableStreamBuf buffer(target.rdbuf());
        std::ostream out(&buffer);
        out << "error: " << std::string("evil\x1b[2J\rname\xC2\x9B.txt") << '\n';
        for (const char byte : std::string("中文")) {
            out.put(byte);
        }
        out << "\n" << std::string("a\nforged line.txt") << "\n";
        out << std::string("ends with a break\n") << std::string("forged") << '\n';
        out << "cut \xE4\xB8";
    }
    EXPECT_EQ(target.str(),
              "error: evil\\x1b[2J\\x0dname\\xc2\\x9b.txt\n中文\na\\x0aforged line.txt\n"
              "ends with a break\nforged\ncut \\xe4\\xb8");
}

TEST(ProgressLineTest, FitsTheTerminalAndShowsSpeedAndTimeLeft) {
    ProgressSnapshot snapshot;
    snapshot.doneBytes = 512ull << 20;
    snapshot.totalBytes = 1024ull << 20;
    snapshot.doneFiles = 3;
    snapshot.totalFiles = 10;
    snapshot.elapsedSeconds = 2.0;
    for (const int width : {120, 80, 40, 20}) {
        const std::string line = FormatProgressLine(snapshot, width);
        EXPECT_LT(line.size(), static_cast<std::size_t>(width)) << line;
    }
    const std::string line = FormatProgressLine(snapshot, 100);
    EXPECT_NE(line.find(" 50%"), std::string::npos) << line;
    EXPECT_NE(line.find("3/10 files"), std::string::npos) << line;
    EXPECT_NE(line.find("256.0 MiB/s"), std::string::npos) << line;
    EXPECT_NE(line.find("0:02 left"), std::string::npos) << line;
}

TEST(ProgressLineTest, EmptyFilesCountByNumber) {
    ProgressSnapshot snapshot;
    snapshot.doneFiles = 1;
    snapshot.totalFiles = 4;
    EXPECT_NE(FormatProgressLine(snapshot, 80).find(" 25%"), std::string::npos);
}

TEST(PasswordLineBreakTest, RemovesExactlyOne) {
    const struct {
        std::string text;
        std::string stripped;
    } cases[] = {{"pw", "pw"},       {"pw\n", "pw"},   {"pw\r\n", "pw"},
                 {"pw\n\n", "pw\n"}, {"pw\r", "pw\r"}, {"\n", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.text.substr(0, LengthWithoutOneLineBreak(c.text)), c.stripped);
    }
}

// With rows running beside each other the bar still counts the batch's bytes and
// files: what the batch reports, not one file's position.
TEST(BatchReportTest, TheBarCountsTheBytesOfRowsRunBesideEachOther) {
    test::TScratchFolder folder;
    const std::vector<TFileRow> rows{{folder.File("a.bin"), {}}, {folder.File("b.bin"), {}}};
    test::WriteFileBytes(rows[0].FileName, std::string(3 << 20, 'a'));
    test::WriteFileBytes(rows[1].FileName, std::string(1 << 20, 'b'));
    std::istringstream in;
    std::ostringstream out, err;
    CommandIo io{in, out, err, 2, &err};
    BatchReport report(io, rows, {false, false, "Unencrypt"});
    TBatchSettings settings;
    settings.Jobs = 2;
    TFileStat stat;
    ASSERT_EQ(
        RunBatch(TBatchDirection::Encrypt, settings, rows, folder.File("out") + "/", "pw", stat, report),
        TBatchOutcome::Completed);
    // The bar redraws ten times a second on its own thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    report.Finish();
    const std::string drawn = err.str();
    const std::size_t last = drawn.rfind(" files");
    ASSERT_NE(last, std::string::npos) << drawn;
    const std::string lastLine = drawn.substr(drawn.rfind('\r', last));
    EXPECT_NE(lastLine.find("100%  2/2 files"), std::string::npos) << lastLine;
}

}  // namespace
}  // namespace larkvault
