/*
 * Tests FormatText, a printf-style formatter that takes a format string and a braced list of mixed
 * arguments, and FormatPlaceholders, which returns the conversion letters of a format in order.
 * Each parameterized case wraps its call in a lambda, so the call runs inside its own named test.
 * Success cases compare the resulting text. Mismatch cases only require an EFormatError, and one
 * separate test checks what the error message contains. The last argument of each
 * INSTANTIATE_TEST_SUITE_P turns the case's name into the test name, so names must be unique and
 * valid identifiers.
 */
#include "log/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace larkvault {
namespace {

// The call is held as a std::function and runs in the test body, so an unexpected throw fails only
// this case, not the suite setup.
struct FormatCase {
    const char* name;
    std::function<std::string()> format;
    std::string expected;
};

class FormatTextTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTextTest, FillsPlaceholders) {
    EXPECT_EQ(GetParam().format(), GetParam().expected);
}

// Kept at namespace scope so the OwnedText case passes a std::string object rather than a string
// literal.
const std::string kOwnedText = "owned";

// Width pads on the left unless '-' is given. Precision cuts text but pads integer digits with
// zeros after the sign: "%.3d" of -7 gives "-007". For "[%6.4X]" with 255, precision gives "00FF"
// and width 6 then adds two spaces. Text longer than the width is never cut by the width alone.
INSTANTIATE_TEST_SUITE_P(
    Specs, FormatTextTest,
    ::testing::Values(
        FormatCase{"PlainText", [] { return FormatText("plain", {}); }, "plain"},
        FormatCase{"TaskLine",
                   [] {
                       // The list is used in order: 3 fills the first %d and 10 the second.
                       return FormatText("Completed/Total: %d/%d", {3, 10});
                   },
                   "Completed/Total: 3/10"},
        FormatCase{"Text", [] { return FormatText("[%s]", {"abc"}); }, "[abc]"},
        FormatCase{"OwnedText", [] { return FormatText("%s", {kOwnedText}); }, "owned"},
        FormatCase{"TextWidth", [] { return FormatText("[%5s]", {"ab"}); }, "[   ab]"},
        FormatCase{"TextLeft", [] { return FormatText("[%-5s]", {"ab"}); }, "[ab   ]"},
        FormatCase{"TextPrecision", [] { return FormatText("[%.2s]", {"abcdef"}); }, "[ab]"},
        FormatCase{"TextWiderThanWidth", [] { return FormatText("[%2s]", {"abcd"}); }, "[abcd]"},
        // Widths and precisions count characters, never cutting one in half.
        FormatCase{"Utf8Width", [] { return FormatText("[%4s]", {"加密"}); }, "[  加密]"},
        FormatCase{"Utf8Precision", [] { return FormatText("[%.1s]", {"加密"}); }, "[加]"},
        FormatCase{"Negative", [] { return FormatText("%d", {-42}); }, "-42"},
        FormatCase{"IntWidth", [] { return FormatText("[%5d]", {42}); }, "[   42]"},
        FormatCase{"IntLeft", [] { return FormatText("[%-5d]", {42}); }, "[42   ]"},
        FormatCase{"IntDigits", [] { return FormatText("%.3d", {7}); }, "007"},
        FormatCase{"NegativeDigits", [] { return FormatText("%.3d", {-7}); }, "-007"},
        FormatCase{"Int64Min", [] { return FormatText("%d", {std::numeric_limits<std::int64_t>::min()}); },
                   "-9223372036854775808"},
        FormatCase{"Unsigned", [] { return FormatText("%u", {42U}); }, "42"},
        FormatCase{"UnsignedMax",
                   [] { return FormatText("%u", {std::numeric_limits<std::uint64_t>::max()}); },
                   "18446744073709551615"},
        FormatCase{"HexLower", [] { return FormatText("%x", {255}); }, "ff"},
        FormatCase{"HexUpper", [] { return FormatText("%X", {48879}); }, "BEEF"},
        FormatCase{"HexWidthDigits", [] { return FormatText("[%6.4X]", {255}); }, "[  00FF]"},
        FormatCase{"Float", [] { return FormatText("%f", {1.5}); }, "1.500000"},
        FormatCase{"FloatPrecision", [] { return FormatText("%.2f", {3.14159}); }, "3.14"},
        FormatCase{"FloatWidth", [] { return FormatText("[%8.2f]", {-3.14159}); }, "[   -3.14]"},
        FormatCase{"FloatLeft", [] { return FormatText("[%-6.1f]", {2.25}); }, "[2.2   ]"},
        FormatCase{"Percent", [] { return FormatText("100%% of %s", {"files"}); }, "100% of files"},
        FormatCase{"Mixed",
                   [] {
                       // One list may mix text, a negative int, an int given for %u and a double.
                       // The int literal 2048 is accepted for %u, while the IntegerForFloat case
                       // below shows an int is refused for %f.
                       return FormatText("%s: n=%d size=%u ratio=%.1f", {"Run", -1, 2048, 0.5});
                   },
                   "Run: n=-1 size=2048 ratio=0.5"}),
    [](const ::testing::TestParamInfo<FormatCase>& testCase) { return std::string(testCase.param.name); });

// There is no expected text because only the throw matters here.
struct MismatchCase {
    const char* name;
    std::function<std::string()> format;
};

class FormatMismatchTest : public ::testing::TestWithParam<MismatchCase> {};

TEST_P(FormatMismatchTest, RaisesFormatError) {
    // Both a different exception type and no exception at all fail the case.
    EXPECT_THROW(GetParam().format(), EFormatError);
}

// Argument count must match the placeholders in both directions. Each conversion checks the
// argument's kind. Only known conversion letters without length modifiers are allowed. A lone
// trailing '%', a placeholder with no letter, and oversized widths or precisions all raise the
// same error.
INSTANTIATE_TEST_SUITE_P(
    Mismatches, FormatMismatchTest,
    ::testing::Values(MismatchCase{"TooFewArguments", [] { return FormatText("%s and %s", {"one"}); }},
                      MismatchCase{"NoArguments", [] { return FormatText("%d", {}); }},
                      MismatchCase{"TooManyArguments",
                                   [] {
                                       // One placeholder with two arguments is an error; the extra
                                       // argument is not ignored.
                                       return FormatText("%d", {1, 2});
                                   }},
                      MismatchCase{"ArgumentsWithoutPlaceholder", [] { return FormatText("plain", {"x"}); }},
                      MismatchCase{"IntegerForText", [] { return FormatText("%s", {5}); }},
                      MismatchCase{"TextForInteger", [] { return FormatText("%d", {"5"}); }},
                      MismatchCase{"FloatForInteger", [] { return FormatText("%x", {1.5}); }},
                      MismatchCase{"IntegerForFloat", [] { return FormatText("%f", {1}); }},
                      MismatchCase{"TextForUnsigned", [] { return FormatText("%u", {"5"}); }},
                      MismatchCase{"UnknownConversion", [] { return FormatText("%n", {1}); }},
                      MismatchCase{"LengthModifier", [] { return FormatText("%ld", {1}); }},
                      MismatchCase{"PercentAtEnd", [] { return FormatText("100%", {}); }},
                      MismatchCase{"UnfinishedPlaceholder", [] { return FormatText("%5", {1}); }},
                      MismatchCase{"HugeWidth", [] { return FormatText("%99999999999999999999d", {1}); }},
                      MismatchCase{"HugePrecision", [] { return FormatText("%.100000f", {1.0}); }}),
    [](const ::testing::TestParamInfo<MismatchCase>& testCase) { return std::string(testCase.param.name); });

// The message must quote the whole format string and name the failing argument by its 1-based
// position. "Docs" fits %s, but "many" cannot fill %d, so the message says "argument 2".
TEST(FormatTextErrorTest, NamesTheFormatTextAndTheArgument) {
    try {
        FormatText("Rule %s has %d files", {"Docs", "many"});
        // Reached only if FormatText returned normally.
        FAIL() << "no error raised";
    } catch (const EFormatError& error) {
        const std::string what = error.what();
        EXPECT_NE(what.find("Rule %s has %d files"), std::string::npos) << what;
        EXPECT_NE(what.find("argument 2"), std::string::npos) << what;
    }
}

// The expected field holds the conversion letters joined with nothing between them, and is empty
// for no placeholders.
struct PlaceholderCase {
    const char* name;
    const char* format;
    const char* expected;
};

class FormatPlaceholdersTest : public ::testing::TestWithParam<PlaceholderCase> {};

TEST_P(FormatPlaceholdersTest, ListsTheConversionsInOrder) {
    EXPECT_EQ(FormatPlaceholders(GetParam().format), GetParam().expected);
}

// For "%-8s|%5.2f|%04x" the result is "sfx": flags, widths and precisions are dropped. "%%" adds
// nothing, and non-ASCII text around placeholders does not shift the result.
INSTANTIATE_TEST_SUITE_P(
    Texts, FormatPlaceholdersTest,
    ::testing::Values(PlaceholderCase{"None", "plain", ""},
                      PlaceholderCase{"TwoIntegers", "Completed/Total: %d/%d", "dd"},
                      PlaceholderCase{"OrderKept", "%d output file(s) in %s", "ds"},
                      PlaceholderCase{"WidthAndPrecisionIgnored", "%-8s|%5.2f|%04x", "sfx"},
                      PlaceholderCase{"EscapedPercentIsNone", "100%% of %s", "s"},
                      PlaceholderCase{"Chinese", "\u5df2\u5b8c\u6210/\u603b\u6570\uff1a%d/%d", "dd"}),
    [](const ::testing::TestParamInfo<PlaceholderCase>& testCase) {
        return std::string(testCase.param.name);
    });

TEST(FormatPlaceholdersTest, IncompletePlaceholderRaises) {
    // A trailing lone '%' raises here too, as it does for FormatText in the PercentAtEnd case.
    EXPECT_THROW(FormatPlaceholders("100%"), EFormatError);
}

}  // namespace
}  // namespace larkvault
