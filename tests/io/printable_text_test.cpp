#include "io/printable_text.h"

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
        {"beyond unicode \xF4\x90\x80\x80", "", "beyond unicode \\xf4\\x90\\x80\\x80"},
        {"lines\nkept\x1b", "\n", "lines\nkept\\x1b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrintableText(c.text, c.keep), c.printable) << c.text;
    }
}

// A name can turn the text after it around ("invoice<U+202E>fdp.exe" shows as
// "invoiceexe.pdf") or hide a character between two letters; such characters are
// shown as escapes, their neighbours and the joiners that scripts need are not.
TEST(PrintableTextTest, EscapesCharactersThatReorderOrHideTheText) {
    const struct {
        std::string text;
        std::string printable;
    } cases[] = {
        {"invoice\xE2\x80\xAE"
         "fdp.exe",
         "invoice\\u202efdp.exe"},
        {"\xE2\x80\xAA"
         "a\xE2\x80\xAB"
         "b\xE2\x80\xAC"
         "c\xE2\x80\xAD"
         "d",
         "\\u202aa\\u202bb\\u202cc\\u202dd"},
        {"\xE2\x81\xA6"
         "a\xE2\x81\xA7"
         "b\xE2\x81\xA8"
         "c\xE2\x81\xA9"
         "d",
         "\\u2066a\\u2067b\\u2068c\\u2069d"},
        {"zero\xE2\x80\x8Bwidth word\xE2\x81\xA0joiner \xEF\xBB\xBFmark",
         "zero\\u200bwidth word\\u2060joiner \\ufeffmark"},
        // Neighbours of the ranges: U+200A, U+2029, U+202F, U+2065, U+206A, U+FEFE.
        {"\xE2\x80\x8A \xE2\x80\xA9 \xE2\x80\xAF \xE2\x81\xA5 \xE2\x81\xAA \xEF\xBB\xBE",
         "\xE2\x80\x8A \xE2\x80\xA9 \xE2\x80\xAF \xE2\x81\xA5 \xE2\x81\xAA \xEF\xBB\xBE"},
        // Persian with a zero-width non-joiner, an emoji held together by a zero-width joiner.
        {"\xD9\x85\xDB\x8C\xE2\x80\x8C\xD8\xAE\xD9\x88\xD8\xA7\xD9\x87\xD9\x85 "
         "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB",
         "\xD9\x85\xDB\x8C\xE2\x80\x8C\xD8\xAE\xD9\x88\xD8\xA7\xD9\x87\xD9\x85 "
         "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrintableText(c.text), c.printable) << c.text;
    }
}

}  // namespace
}  // namespace larkvault
