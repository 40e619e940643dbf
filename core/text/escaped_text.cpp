#include "core/text/escaped_text.h"

#include <array>
#include <cstdio>

#include "io/utf8_sequence.h"

namespace larkvault {

namespace {

void AppendUnicodeEscape(std::string& out, unsigned code) {
    std::array<char, 8> escaped{};
    std::snprintf(escaped.data(), escaped.size(), "\\u%04x", code);
    out += escaped.data();
}

void AppendJsonAscii(std::string& out, char c) {
    switch (c) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '\b':
            out += "\\b";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
    }
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F) {
        AppendUnicodeEscape(out, code);
        return;
    }
    out += c;
}

enum class TEscapes { Json, BytesOnly };

void AppendEscaped(std::string& out, std::string_view text, TEscapes escapes) {
    const bool json = escapes == TEscapes::Json;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            if (json) {
                AppendJsonAscii(out, text[pos]);
            } else if (text[pos] == '\\') {
                out += "\\\\";
            } else {
                out += text[pos];
            }
            ++pos;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(text, pos);
        if (length == 0) {
            AppendUnicodeEscape(out, 0xDC00 + static_cast<unsigned char>(text[pos]));
            ++pos;
            continue;
        }
        const auto second = static_cast<unsigned char>(text[pos + 1]);
        if (json && length == 2 && static_cast<unsigned char>(text[pos]) == 0xC2 && second < 0xA0) {
            // C1 controls are valid JSON as they are, but not on a terminal.
            AppendUnicodeEscape(out, second);
            pos += 2;
            continue;
        }
        out.append(text.substr(pos, length));
        pos += length;
    }
}

}  // namespace

std::string JsonQuote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    AppendEscaped(out, text, TEscapes::Json);
    out += '"';
    return out;
}

std::string EscapeNonUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendEscaped(out, text, TEscapes::BytesOnly);
    return out;
}

}  // namespace larkvault
