// What a run leaves behind for the user: which rows failed, and the report of
// every row as CSV.
#include "core/batch/run_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/batch/failed_rows.h"
#include "file_test_support.h"
#include "io/utf8_sequence.h"
#include "report_csv.h"
#include "scratch_folder.h"

namespace larkvault {
namespace {

using test::ParseCsv;
using test::ReadFileBytes;
using test::TScratchFolder;
using test::UnescapeName;
using test::WriteFileBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// One row of the failure table: the row's status and error text, the batch variant it ran under,
// and whether IsFailedRow should call it failed.
struct TFailedCase {
    const char* name;
    TRowStatus status;
    const char* error;
    TBatchVariant variant;
    bool failed;
};

TEST(FailedRowsTest, EachVariantFailsItsOwnStatuses) {
    using enum TRowStatus;
    using enum TBatchVariant;
    // A row without a status always fails, whether the batch stopped at it or never reached it.
    // Encrypted and Decrypted never fail, and Undecrypt always does. Ignored fails only with an
    // error. Unencrypt with an error always fails; without one it passes only under the
    // encrypt-list variant, where it is a copy.
    const TFailedCase cases[] = {
        {"encrypted", Encrypted, "", All, false},
        {"decrypted", Decrypted, "", All, false},
        {"decrypted under a list", Decrypted, "", EncList, false},
        {"ignored", Ignored, "", IgnList, false},
        {"ignored when decrypting every file", Ignored, "", All, false},
        {"a failed encryption", Unencrypt, "wrong head", All, true},
        {"a failed encryption that gave no reason", Unencrypt, "", All, true},
        {"copied: not on the encrypt list", Unencrypt, "", EncList, false},
        {"a failed decryption", Undecrypt, "wrong password", All, true},
        {"a failed decryption that gave no reason", Undecrypt, "", All, true},
        {"a copy that could not be made", Ignored, "disk full", IgnList, true},
        {"a copy off the encrypt list that could not be made", Unencrypt, "disk full", EncList, true},
        {"the row a list batch stopped at", None, "too short", EncList, true},
        {"the row an ignore-list batch stopped at", None, "too short", IgnList, true},
        {"a row never reached", None, "", IgnList, true},
        {"a row never reached in the every-file variant", None, "", All, true},
    };
    for (const TFailedCase& c : cases) {
        TRowResult row;
        row.Status = c.status;
        row.Error = c.error;
        EXPECT_EQ(IsFailedRow(row, c.variant), c.failed) << c.name;
    }
}

TEST(FailedRowsTest, AStopInAListBatchFailsItsRowAndEveryRowAfterIt) {
    // Default rows have no status and no error, so rows 3 and 4 stand for rows never reached.
    std::vector<TRowResult> results(5);
    results[0].Status = TRowStatus::Encrypted;
    results[1].Status = TRowStatus::Unencrypt;  // copied: not on the list
    results[2].Error = "too short";             // stopped here
    // Under the encrypt list the copied row 1 is not failed, while under the every-file variant
    // the same Unencrypt row is.
    EXPECT_THAT(FailedRows(results, TBatchVariant::EncList), ElementsAre(2, 3, 4));
    EXPECT_THAT(FailedRows(results, TBatchVariant::All), ElementsAre(1, 2, 3, 4));
    EXPECT_THAT(FailedRows({}, TBatchVariant::All), ElementsAre());
}

// The test's own UTF-8 check: ASCII bytes step by one, and any other byte must start a sequence
// that Utf8SequenceLength accepts, since it returns 0 for a bad one.
bool IsValidUtf8(const std::string& text) {
    for (std::size_t pos = 0; pos < text.size();) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(text, pos);
        if (length == 0) {
            return false;
        }
        pos += length;
    }
    return true;
}

// Builds a row with Status left None and the given text in the field after it, which the report
// prints in its status column.
TRowResult Row(std::size_t index, const std::string& source, const std::string& output, const char* status,
               const char* error = "", const char* note = "") {
    return {index, source, output, TRowStatus::None, status, error, note};
}

TEST(RunReportTest, EveryNameComesBackExactlyFromTheReport) {
    // The names cover CSV separators, quotes and line breaks, and a literal backslash text that
    // looks like an escape. They also cover bytes that are not UTF-8, including a cut-off
    // sequence, an empty name, and names beginning like spreadsheet formulas. Each must parse back
    // to one field that unescapes to the exact bytes.
    const std::vector<std::string> names = {
        "plain.txt",
        "a, b.txt",
        "say \"hi\".txt",
        "two\nlines.txt",
        "return\r.txt",
        "back\\slash \\udc41.txt",
        "中文 wörd.txt",
        "latin1 \xE9t\xE9.txt",
        "cut \xE4\xB8",
        "",
        "=cmd|' -C calc'!A0.csv",
        "+1.txt",
        "-rf.txt",
        "@SUM(1).txt",
        "\ttab.txt",
        "\rcr.txt",
        "'quoted'.txt",
        "''two.txt",
    };
    std::vector<TReportRow> rows;
    for (std::size_t i = 0; i < names.size(); ++i) {
        rows.push_back({Row(i, "/src/" + names[i], "/out/" + names[i], "Encrypted", "", "a note, \"quoted\""),
                        std::uint64_t{1000} + i});
    }
    const std::string csv = RunReportCsv(rows);
    // Bytes that are not UTF-8 are written as escapes, so the report as a whole must be valid
    // UTF-8.
    EXPECT_TRUE(IsValidUtf8(csv));

    const auto lines = ParseCsv(csv);
    ASSERT_EQ(lines.size(), names.size() + 1);
    EXPECT_THAT(lines[0], ElementsAre("name", "status", "reason", "source", "output", "size"));
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const auto& line = lines[i + 1];
        ASSERT_EQ(line.size(), 6U);
        // The name column is the source's file name, so row i gives names[i] back.
        EXPECT_EQ(UnescapeName(line[0]), names[i]);
        EXPECT_EQ(line[1], "Encrypted");
        // The row has no error, so the reason column carries the note, with its comma and quotes
        // intact.
        EXPECT_EQ(line[2], "a note, \"quoted\"");
        EXPECT_EQ(UnescapeName(line[3]), "/src/" + names[i]);
        EXPECT_EQ(UnescapeName(line[4]), "/out/" + names[i]);
        EXPECT_EQ(line[5], std::to_string(1000 + i));
    }
}

TEST(RunReportTest, FieldsAreQuotedOnlyWhenTheyMustBe) {
    const std::vector<TReportRow> rows = {
        {Row(0, "/s/a,b", "", "Undecrypt", "Cannot open file \"/s/a,b\"."), std::nullopt},
        {Row(1, "/s/\xFF", "/o/x", "Ignored"), 7},
    };
    EXPECT_EQ(RunReportCsv(rows),
              "name,status,reason,source,output,size\r\n"
              "\"a,b\",Undecrypt,\"Cannot open file \"\"/s/a,b\"\".\",\"/s/a,b\",,\r\n"
              "\\udcff,Ignored,,/s/\\udcff,/o/x,7\r\n");
}

// Spreadsheets run a field that begins like a formula; one "'" in front makes it text.
TEST(RunReportTest, FieldsThatBeginLikeAFormulaGetOneQuoteMarkInFront) {
    // A field already starting with ' gets one more, like any other formula start. A field holding
    // a carriage return or line feed is also quoted, around the added mark.
    const struct {
        std::string Text;
        std::string Written;
    } cases[] = {
        {"=1+2", "'=1+2"},
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"+1", "'+1"},
        {"-2", "'-2"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},
        {"'x", "''x"},
        {"''", "'''"},
        // Only the first character counts, and an escaped first byte begins with "\".
        {"a=b", "a=b"},
        {" =1", " =1"},
        {"\n=1", "\"\n=1\""},
        {"\xFF=1", "\\udcff=1"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const std::string csv = RunReportCsv({{Row(0, "/s/a", "/o/a", "Encrypted", c.Text.c_str()), 1}});
        // Only the data row is compared: everything up to the header's CRLF is cut off.
        EXPECT_EQ(csv.substr(csv.find("\r\n") + 2), "a,Encrypted," + c.Written + ",/s/a,/o/a,1\r\n")
            << c.Text;
    }
}

TEST(RunReportTest, WrittenReportsHoldTheRowsWithTheirSourcesMeasured) {
    TScratchFolder folder;
    const std::string source = folder.File("a b.txt");
    WriteFileBytes(source, "twelve bytes");
    const std::string report = folder.File("report.csv");
    // The older, longer content must be replaced whole, or its tail would show up as extra lines.
    WriteFileBytes(report, "an older report that is longer than the new one, which replaces it whole");

    WriteRunReport(report, {Row(0, source, folder.File("out.txt"), "Encrypted"),
                            Row(1, folder.File("gone.txt"), "", "")});

    const auto lines = ParseCsv(ReadFileBytes(report));
    ASSERT_EQ(lines.size(), 3U);
    // The size is measured from the file on disk, and "twelve bytes" is 12 bytes.
    EXPECT_THAT(lines[1], ElementsAre("a b.txt", "Encrypted", "", source, folder.File("out.txt"), "12"));
    // A source that does not exist gets an empty size, and an empty status text gives an empty
    // status field.
    EXPECT_THAT(lines[2], ElementsAre("gone.txt", "", "", folder.File("gone.txt"), "", ""));
}

TEST(RunReportTest, AReportThatCannotBeWrittenNamesItsFile) {
    TScratchFolder folder;
    // The folder "missing" is never made, so the report file cannot be created.
    const std::string report = folder.File("missing/report.csv");
    try {
        WriteRunReport(report, {});
        ADD_FAILURE() << "nothing raised";
    } catch (const std::exception& error) {
        EXPECT_THAT(error.what(), HasSubstr(report));
    }
}

}  // namespace
}  // namespace larkvault
