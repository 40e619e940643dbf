/*
 * Turns arbitrary bytes into text that cannot break a log line or forge a new one. Well-formed
 * UTF-8 passes through whole. C0 controls, DEL, the C1 range and any byte that starts no valid
 * sequence become \xNN escapes, unless the control is listed in keep.
 */
#include "log/printable_text.h"

namespace larkvault {

namespace {

// Writes one byte as four characters, high nibble first, so 0x1B becomes \x1b.
void AppendHexEscape(std::string& out, unsigned char byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byteAt(pos);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char secondMin = 0x80;
    unsigned char secondMax = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            secondMin = 0xA0;
        } else if (lead == 0xED) {
            secondMax = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            secondMin = 0x90;
        } else if (lead == 0xF4) {
            secondMax = 0x8F;
        }
    } else {
        return 0;
    }
    // pos must lie inside text, because the lead byte is read before this length check.
    if (pos + length > text.size()) {
        return 0;
    }
    const unsigned char second = byteAt(pos + 1);
    if (second < secondMin || second > secondMax) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        const unsigned char next = byteAt(pos + i);
        if (next < 0x80 || next > 0xBF) {
            return 0;
        }
    }
    return length;
}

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
        // keep is consulted only for control bytes, so listing a printable byte in it changes
        // nothing; a kept control is copied as it is.
        if (control && keep.find(text[pos]) != std::string_view::npos) {
            out += text[pos];
            ++pos;
        } else if (length == 0 || control || c1Control) {
            // A byte that starts no valid sequence is escaped alone and the scan resumes at the
            // next byte, so C3 followed by '(' gives \xc3 and then '('. A valid control or C1
            // sequence is escaped byte by byte, so U+0085 gives \xc2\x85.
            const std::size_t escaped = length == 0 ? 1 : length;
            for (std::size_t i = 0; i < escaped; ++i) {
                AppendHexEscape(out, static_cast<unsigned char>(text[pos + i]));
            }
            pos += escaped;
        } else {
            out.append(text, pos, length);
            pos += length;
        }
    }
    return out;
}

}  // namespace larkvault
