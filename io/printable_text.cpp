#include "io/printable_text.h"

#include "io/utf8_sequence.h"

namespace larkvault {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHexEscape(std::string& out, unsigned char byte) {
    out += "\\x";
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
}

void AppendUnicodeEscape(std::string& out, char32_t code) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += kHexDigits[(code >> shift) & 0x0F];
    }
}

// The code point of a valid three-byte sequence.
char32_t ThreeByteCode(std::string_view sequence) {
    const auto byteAt = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(sequence[i]));
    };
    return ((byteAt(0) & 0x0F) << 12) | ((byteAt(1) & 0x3F) << 6) | (byteAt(2) & 0x3F);
}

// Embeddings, overrides and isolates turn the text around them ("gpj.exe" shown as
// "exe.jpg"); the zero-width space, the word joiner and the byte order mark hide
// between letters, so that two different names look alike.
bool ReordersOrHides(char32_t code) {
    return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) || code == 0x200B ||
           code == 0x2060 || code == 0xFEFF;
}

}  // namespace

std::string PrintableText(std::string_view text, std::string_view keep) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        const std::size_t length = Utf8SequenceLength(text, pos);
        const bool control = byte < 0x20 || byte == 0x7F;
        // U+0080..U+009F: C2 80..C2 9F; a terminal may take U+009B for an escape.
        const bool c1Control =
            length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[pos + 1]) < 0xA0;
        if (control && keep.find(text[pos]) != std::string_view::npos) {
            out += text[pos];
            ++pos;
        } else if (length == 0 || control || c1Control) {
            const std::size_t escaped = length == 0 ? 1 : length;
            for (std::size_t i = 0; i < escaped; ++i) {
                AppendHexEscape(out, static_cast<unsigned char>(text[pos + i]));
            }
            pos += escaped;
        } else if (length == 3 && ReordersOrHides(ThreeByteCode(text.substr(pos, 3)))) {
            AppendUnicodeEscape(out, ThreeByteCode(text.substr(pos, 3)));
            pos += length;
        } else {
            out.append(text, pos, length);
            pos += length;
        }
    }
    return out;
}

}  // namespace larkvault
