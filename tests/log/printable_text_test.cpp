/*
 * Table test for PrintableText(text, keep). Controls become lowercase \xNN per byte: C0, DEL, and
 * C1 controls stored as two bytes. So do bytes that are not valid UTF-8, including bad leads, cut
 * sequences, overlong forms and surrogates. Valid multi-byte characters, U+00A0 and backslashes
 * pass unchanged, and characters listed in keep are left as they are.
 */
#include "log/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace larkvault {
namespace {

TEST(PrintableTextTest, EscapesControlsAndBytesThatAreNotUtf8) {
    const struct {
        std::string text;
        std::string keep;
        std::string printable;
    } cases[] = {
        {"plain path/with spaces.txt", "", "plain path/with spaces.txt"},
        {"wörd 中文 \xF0\x9F\x94\x92 back\\slash", "", "wörd 中文 \xF0\x9F\x94\x92 back\\slash"},
        {"line\nbreak\r\ttab", "", "line\\x0abreak\\x0d\\x09tab"},
        {"clear \x1b[2J bell \x07 del \x7f", "", "clear \\x1b[2J bell \\x07 del \\x7f"},
        {std::string("nul\0end", 7), "", "nul\\x00end"},
        // C1 controls: U+009B is an escape on some terminals; U+00A0 is no control.
        {"csi \xC2\x9B"
         "2J nbsp \xC2\xA0",
         "", "csi \\xc2\\x9b2J nbsp \xC2\xA0"},
        {"bad \xFF\xFE", "", "bad \\xff\\xfe"},
        {"cut \xE4\xB8", "", "cut \\xe4\\xb8"},
        {"overlong \xC0\xAF", "", "overlong \\xc0\\xaf"},
        {"surrogate \xED\xA0\x80", "", "surrogate \\xed\\xa0\\x80"},
        {"lines\nkept\x1b", "\n", "lines\nkept\\x1b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrintableText(c.text, c.keep), c.printable) << c.text;
    }
}

}  // namespace
}  // namespace larkvault
