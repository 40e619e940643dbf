// The pieces of the command line's output that need no process: JSON strings,
// the progress line and the password text taken from a file.
#include <gtest/gtest.h>

#include "flat_json.h"
#include "app/cli/json_writer.h"
#include "app/cli/password_source.h"
#include "app/cli/progress_bar.h"

namespace larkvault {
namespace {

TEST(JsonQuoteTest, EscapesAndRepairsText) {
    const struct {
        std::string text;
        std::string quoted;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"\\now", "\"say \\\"hi\\\"\\\\now\""},
        {"tab\tline\nreturn\r", "\"tab\\tline\\nreturn\\r\""},
        {std::string("nul\0ctl\x01\x1f\x7f", 10), "\"nul\\u0000ctl\\u0001\\u001f\\u007f\""},
        {"wörd 中文 \xF0\x9F\x94\x92", "\"wörd 中文 \xF0\x9F\x94\x92\""},
        {"bad\xFF", "\"bad\xEF\xBF\xBD\""},
        {"cut \xE4\xB8", "\"cut \xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"overlong \xC0\xAF", "\"overlong \xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"surrogate \xED\xA0\x80", "\"surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"too high \xF4\x90\x80\x80", "\"too high \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonQuote(c.text), c.quoted) << c.text;
        EXPECT_NO_THROW(test::ParseFlatJson("{\"k\": " + JsonQuote(c.text) + "}")) << c.text;
    }
}

TEST(JsonLineTest, KeepsTheKeysInOrder) {
    EXPECT_EQ(JsonLine().add("ignored", 0).add("encrypted", 12).add("unencrypted", 3).str(),
              "{\"ignored\": 0, \"encrypted\": 12, \"unencrypted\": 3}");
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
    } cases[] = {{"pw", "pw"}, {"pw\n", "pw"}, {"pw\r\n", "pw"}, {"pw\n\n", "pw\n"}, {"pw\r", "pw\r"}, {"\n", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.text.substr(0, LengthWithoutOneLineBreak(c.text)), c.stripped);
    }
}

}  // namespace
}  // namespace larkvault
