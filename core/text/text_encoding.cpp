/*
 * Turns the bytes of a text file into UTF-8 text and back, and measures UTF-8 text in UTF-16
 * units. DecodeTextFile sends input that starts with a UTF-16 mark through Utf16ToUtf8. That
 * function rebuilds each code point and emits it through AppendUtf8, and afterwards every leading
 * UTF-8 mark is stripped. EncodeTextFile adds a mark only where decoding would otherwise misread
 * the text. TruncateToUtf16Units steps through characters with CharLength.
 */
#include "core/text/text_encoding.h"

#include <algorithm>
#include <cstdint>

namespace larkvault {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr char32_t kReplacementChar = 0xFFFD;

// Example: cp 0xE9 is below 0x800, so it becomes 0xC0|0x03 = 0xC3 and then 0x80|0x29 = 0xA9.
// Unpaired surrogates never arrive here, because the caller replaces them first.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    // An odd trailing byte is left out by the integer division.
    const std::size_t unitCount = bytes.size() / 2;
    // The index of each unit's low-order byte within its two bytes.
    const std::size_t low = bigEndian ? 1 : 0;
    const auto unitAt = [&](std::size_t i) {
        return static_cast<char16_t>(static_cast<std::uint8_t>(bytes[2 * i + low]) |
                                     (static_cast<std::uint8_t>(bytes[2 * i + 1 - low]) << 8));
    };
    for (std::size_t i = 0; i < unitCount; ++i) {
        const char16_t unit = unitAt(i);
        const bool isHigh = unit >= 0xD800 && unit <= 0xDBFF;
        const bool isLow = unit >= 0xDC00 && unit <= 0xDFFF;
        // Example: 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and
        // the loop then skips the low unit.
        if (isHigh && i + 1 < unitCount && unitAt(i + 1) >= 0xDC00 && unitAt(i + 1) <= 0xDFFF) {
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                (static_cast<char32_t>(unitAt(i + 1)) - 0xDC00);
            AppendUtf8(out, cp);
            ++i;
        } else if (isHigh || isLow) {
            // An unpaired surrogate becomes the replacement character, so the output is still
            // valid UTF-8.
            AppendUtf8(out, kReplacementChar);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

// Length in bytes of the UTF-8 character at pos; a byte that does not start a
// well-formed sequence (text from a legacy code page) counts as one on its own.
std::size_t CharLength(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<std::uint8_t>(text[pos]);
    std::size_t length = 1;
    // Continuation bytes and any other lead byte keep the length of 1.
    if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    }
    // A sequence cut off by the end of the text counts as a single byte.
    if (pos + length > text.size()) {
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<std::uint8_t>(text[pos + i]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return length;
}

}  // namespace

std::string DecodeTextFile(std::string_view bytes) {
    std::string text;
    if (bytes.starts_with(kUtf16LeBom)) {
        text = Utf16ToUtf8(bytes.substr(kUtf16LeBom.size()), false);
    } else if (bytes.starts_with(kUtf16BeBom)) {
        text = Utf16ToUtf8(bytes.substr(kUtf16BeBom.size()), true);
    } else {
        // Taken as it stands, without checking that it is valid UTF-8.
        text = bytes;
    }
    // Every mark at the start goes, as an editor that adds one to a file that has one
    // leaves two: one left in would hide the first line from an INI reader, and the
    // text written back in UTF-8 would then lose it and read otherwise.
    std::size_t marks = 0;
    while (std::string_view(text).substr(marks).starts_with(kUtf8Bom)) {
        marks += kUtf8Bom.size();
    }
    text.erase(0, marks);
    return text;
}

std::string EncodeTextFile(std::string_view text) {
    // Text that begins with these bytes would be read back as UTF-16. With a UTF-8 mark in front,
    // DecodeTextFile keeps it as UTF-8 and strips only that mark.
    if (text.starts_with(kUtf16LeBom) || text.starts_with(kUtf16BeBom)) {
        std::string bytes(kUtf8Bom);
        bytes.append(text);
        return bytes;
    }
    return std::string(text);
}

std::string_view TruncateToUtf16Units(std::string_view utf8, std::size_t maxUnits) {
    std::size_t pos = 0;
    std::size_t units = 0;
    while (pos < utf8.size()) {
        const std::size_t length = CharLength(utf8, pos);
        // Only a four-byte sequence (at or above U+10000) needs a surrogate pair. Example: with
        // maxUnits 3, "a", a four-byte emoji and "b" reach 1 and then 3 units, "b" would make 4,
        // so the first 5 bytes are returned.
        const std::size_t charUnits = length == 4 ? 2 : 1;
        if (units + charUnits > maxUnits) {
            break;
        }
        units += charUnits;
        pos += length;
    }
    return utf8.substr(0, pos);
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    // Only ASCII letters are folded, so the bytes of multibyte characters must match exactly.
    // Texts of different lengths are never equal.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace larkvault
