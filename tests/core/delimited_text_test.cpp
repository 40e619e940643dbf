/*
 * Checks how delimited text is split into entries: SplitDelimitedText with a given set of
 * separator characters, then the rule-list splitters for encrypt and ignore types.
 * SplitEncryptFileType pairs each type with its replacement and refuses a list holding an empty
 * entry. SplitEncryptFileTypeUpToEmpty instead returns the entries found before that empty one,
 * together with a flag. Each table row carries a name or its input, so a failing row can be told
 * apart from the others.
 */
#include "core/text/delimited_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/rules/rule_type_lists.h"

namespace larkvault {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Entries = std::vector<std::string>;

// One row of the split table: the name reported on failure, the input text and the entries
// expected, in order.
struct SplitCase {
    const char* Name;
    std::string Text;
    Entries Expected;
};

// The rows pin down the rules. A blank or a control character ends a plain entry. Each separator
// starts a new entry, so n separators give n+1 entries: "||" gives three empty ones. Inside
// quotes, blanks and separators are kept and "" stands for one quote. An unclosed quote runs to
// the end of the text.
TEST(SplitDelimitedText, FollowsTheTypeListRules) {
    const std::vector<SplitCase> cases = {
        {"empty value", "", {}},
        {"blanks only", "  \t ", {}},
        {"one entry", ".jpg", {".jpg"}},
        {"plain list", ".doc|.xls|.txt", {".doc", ".xls", ".txt"}},
        {"blanks around separators", "  .doc | .xls|\t.txt", {".doc", ".xls", ".txt"}},
        {"a blank ends an entry", ".doc .xls|.txt", {".doc", ".xls", ".txt"}},
        {"control characters end an entry", ".doc\x01.xls", {".doc", ".xls"}},
        {"two separators in a row", ".doc||.txt", {".doc", "", ".txt"}},
        {"separator at the start", "|.doc", {"", ".doc"}},
        {"separator at the end", ".doc|", {".doc", ""}},
        {"blank before a trailing separator", ".doc |", {".doc", ""}},
        {"separators only", "||", {"", "", ""}},
        {"quoted entry keeps blanks and separators", "\"my type|x\"|.txt", {"my type|x", ".txt"}},
        {"doubled quote inside quotes", "\"say \"\"hi\"\"\"|.a", {"say \"hi\"", ".a"}},
        {"empty quoted entry", "\"\"|.a", {"", ".a"}},
        {"unclosed quote runs to the end", "\"open |.a", {"open |.a"}},
        {"text right after a closing quote starts a new entry", "\"a b\"c|d", {"a b", "c", "d"}},
        {"quote inside a plain entry is kept", "a\"b|c", {"a\"b", "c"}},
        {"non-ASCII characters are kept", ".\xE6\x96\x87|.b", {".\xE6\x96\x87", ".b"}},
    };
    // EXPECT_THAT does not stop the loop, so every row is checked even after one fails.
    for (const SplitCase& c : cases) {
        EXPECT_THAT(SplitDelimitedText(c.Text, "|"), ElementsAreArray(c.Expected)) << c.Name;
    }
}

// The second argument is a set of characters, each a separator on its own: ",|" splits at both,
// and the blank between two commas counts as one empty entry. With "|" alone, ".a,.b" stays whole.
TEST(SplitDelimitedText, TreatsEverySeparatorCharacterAlike) {
    EXPECT_THAT(SplitDelimitedText(".a,.b|.c, ,.d", ",|"), ElementsAre(".a", ".b", ".c", "", ".d"));
    EXPECT_THAT(SplitDelimitedText(".a,.b", "|"), ElementsAre(".a,.b"));
}

}  // namespace

// Lets gmock print a TFileTypeEntry as {type, replacement} in failure messages. It lives in
// larkvault, outside the unnamed namespace, so argument-dependent lookup finds it beside the type.
void PrintTo(const TFileTypeEntry& entry, std::ostream* out) {
    *out << '{' << entry.FileType << ", " << entry.Replaced << '}';
}

namespace {

// One rule value and the type and replacement pairs it must give.
struct EncryptListCase {
    const char* Value;
    std::vector<TFileTypeEntry> Expected;
};

// The rows fit a split at "|" followed by a second split of each entry at ">" by the same rules.
// The text before ">" is the type and the text after it is the replacement. A second ">" and
// whatever follows it are dropped. A missing side stays empty. For "\"my ext\">.dat", the blank
// splits "my ext" into a type and a replacement, while ">.dat" becomes an entry of its own.
TEST(SplitEncryptFileType, PairsTypesWithTheirReplacements) {
    const std::vector<EncryptListCase> cases = {
        {"", {}},
        {".doc>.dox|.jpg", {{".doc", ".dox"}, {".jpg", ""}}},
        {".doc>.dox | .jpg", {{".doc", ".dox"}, {".jpg", ""}}},
        // A blank ends an entry, so blanks around ">" cut the pair apart.
        {".doc > .dox", {{".doc", ""}, {"", ""}, {".dox", ""}}},
        {".zip>.dat>.bin", {{".zip", ".dat"}}},
        {".zip>", {{".zip", ""}}},
        {">.dat", {{"", ".dat"}}},
        {"\"my ext\">.dat", {{"my", "ext"}, {"", ".dat"}}},
        {"\"\"\"my ext\"\">.dat\"", {{"my ext", ".dat"}}},
    };
    for (const EncryptListCase& c : cases) {
        const auto entries = SplitEncryptFileType(c.Value);
        // An ASSERT failure here ends the whole test, so the rows after it go unchecked.
        ASSERT_TRUE(entries.has_value()) << c.Value;
        EXPECT_THAT(*entries, ElementsAreArray(c.Expected)) << c.Value;
    }
}

// The rule viewer shows what comes before the empty entry.
TEST(SplitEncryptFileType, RefusesAListWithAnEmptyEntryAndStopsThere) {
    // Expected holds only the entries before the first empty one. A trailing "|" makes an empty
    // last entry, and a quoted "" counts as empty too.
    const std::vector<EncryptListCase> cases = {
        {".doc>.dat||.txt", {{".doc", ".dat"}}},
        {".doc|.xls|", {{".doc", ""}, {".xls", ""}}},
        {"|.doc", {}},
        {"|", {}},
        {"\"\"", {}},
    };
    for (const EncryptListCase& c : cases) {
        EXPECT_FALSE(SplitEncryptFileType(c.Value).has_value()) << c.Value;
        const TEncryptTypeSplit split = SplitEncryptFileTypeUpToEmpty(c.Value);
        EXPECT_TRUE(split.StoppedAtEmptyEntry) << c.Value;
        EXPECT_THAT(split.Entries, ElementsAreArray(c.Expected)) << c.Value;
    }
    // A list with no empty entry leaves the flag false.
    EXPECT_FALSE(SplitEncryptFileTypeUpToEmpty(".doc>.dat|.xls").StoppedAtEmptyEntry);
}

// Ignore lists take both "," and "|" as separators. Unlike encrypt lists, an empty entry between
// two commas is kept rather than refused, and an empty value gives no entries at all.
TEST(SplitIgnoreFileType, AcceptsCommasAndBarsAlike) {
    EXPECT_THAT(SplitIgnoreFileType(".jpg,.png"), ElementsAre(".jpg", ".png"));
    EXPECT_THAT(SplitIgnoreFileType(".jpg|.png"), ElementsAre(".jpg", ".png"));
    EXPECT_THAT(SplitIgnoreFileType(".jpg, .png | .gif"), ElementsAre(".jpg", ".png", ".gif"));
    EXPECT_THAT(SplitIgnoreFileType(".jpg,,.png"), ElementsAre(".jpg", "", ".png"));
    EXPECT_THAT(SplitIgnoreFileType(""), ElementsAre());
}

}  // namespace
}  // namespace larkvault
