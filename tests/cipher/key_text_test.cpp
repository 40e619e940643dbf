#include "cipher/key_text.h"

#include <gtest/gtest.h>

namespace larkvault {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(KeyText, LineBreaksBecomeCrLf) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"no breaks", "no breaks"},
        {"", ""},
        {"a\nb", "a\r\nb"},
        {"a\rb", "a\r\nb"},
        {"a\r\nb", "a\r\nb"},
        {"a\n\rb", "a\r\nb"},
        {"a\n\nb", "a\r\n\r\nb"},
        {"a\r\rb", "a\r\n\r\nb"},
        // CR LF CR: the first pass leaves LF CR, which the second pass merges into one break.
        {"a\r\n\rb", "a\r\nb"},
        {"a\n\r\nb", "a\r\n\r\nb"},
        {"\n", "\r\n"},
        {"end\r", "end\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormaliseLineBreaks(c.in), c.out) << "input with " << c.in.size() << " bytes";
    }
}

TEST(KeyText, Encodings) {
    auto bytes = [](std::string_view s) { return Bytes(s.begin(), s.end()); };
    struct Case {
        std::string text;
        Bytes ascii;
    };
    const Case cases[] = {
        {"plain ASCII ~\x7f", bytes("plain ASCII ~\x7f")},
        {"caf\xc3\xa9", bytes("caf?")},             // two-byte character: one '?'
        {"\xe4\xb8\xad\xe6\x96\x87", bytes("??")},  // two three-byte characters
        {"\xf0\x9f\x94\x91", bytes("??")},          // beyond U+FFFF: a surrogate pair
        {"a\xff"
         "b",
         bytes("a?b")},                  // a malformed byte
        {"\xc3", bytes("?")},            // a cut sequence
        {"\xed\xa0\x80", bytes("???")},  // an encoded surrogate is malformed
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeKeyText(c.text, TKeyEncoding::ASCII), c.ascii) << c.text;
        EXPECT_EQ(EncodeKeyText(c.text, TKeyEncoding::UTF8), bytes(c.text)) << c.text;
    }
}

TEST(KeyText, KeyAndIVBlocks) {
    auto makeKeyBlock = [](std::string_view text, TKeyEncoding encoding, TKeySize keySize) {
        const SecureBuffer<std::uint8_t> key = larkvault::MakeKeyBlock(text, encoding, keySize);
        return Bytes(key.data(), key.data() + key.size());
    };
    EXPECT_EQ(makeKeyBlock("", TKeyEncoding::UTF8, TKeySize::AES192), Bytes(24, 0));
    Bytes expected(32, 0);
    expected[0] = 'a';
    expected[1] = '\r';
    expected[2] = '\n';
    expected[3] = 'b';
    EXPECT_EQ(makeKeyBlock("a\nb", TKeyEncoding::UTF8, TKeySize::AES256), expected);
    const std::string longText(40, 'x');
    EXPECT_EQ(makeKeyBlock(longText, TKeyEncoding::ASCII, TKeySize::AES128), Bytes(16, 'x'));

    // What the password-length warning counts: key bytes after the line breaks
    // became CR LF and the text was encoded.
    EXPECT_EQ(KeyTextLength("a\nb", TKeyEncoding::UTF8), 4u);
    EXPECT_EQ(KeyTextLength("caf\xc3\xa9", TKeyEncoding::UTF8), 5u);
    EXPECT_EQ(KeyTextLength("caf\xc3\xa9", TKeyEncoding::ASCII), 4u);
    EXPECT_EQ(KeyBlockLength(TKeySize::AES192), 24u);

    TAESBlock iv{};
    iv[0] = 'I';
    iv[1] = 'V';
    EXPECT_EQ(MakeIVBlock("IV"), iv);
    iv.fill('z');
    EXPECT_EQ(MakeIVBlock(std::string(20, 'z')), iv);
}

}  // namespace
}  // namespace larkvault
