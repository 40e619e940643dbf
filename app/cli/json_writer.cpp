#include "app/cli/json_writer.h"

#include <array>
#include <cstdio>

#include "log/printable_text.h"

namespace larkvault {

namespace {

void AppendUnicodeEscape(std::string& out, unsigned code) {
    std::array<char, 8> escaped{};
    std::snprintf(escaped.data(), escaped.size(), "\\u%04x", code);
    out += escaped.data();
}

void AppendEscapedAscii(std::string& out, char c) {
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

}  // namespace

std::string JsonQuote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            AppendEscapedAscii(out, text[pos]);
            ++pos;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(text, pos);
        if (length == 0) {
            // A lone low surrogate that no valid UTF-8 text can hold, so a reader
            // gets the byte back exactly (Python: surrogateescape).
            AppendUnicodeEscape(out, 0xDC00 + static_cast<unsigned char>(text[pos]));
            ++pos;
            continue;
        }
        const auto second = static_cast<unsigned char>(text[pos + 1]);
        if (length == 2 && static_cast<unsigned char>(text[pos]) == 0xC2 && second < 0xA0) {
            // C1 controls are valid JSON as they are, but not on a terminal.
            AppendUnicodeEscape(out, second);
            pos += 2;
            continue;
        }
        out.append(text.substr(pos, length));
        pos += length;
    }
    out += '"';
    return out;
}

void JsonLine::AddKey(std::string_view key) {
    if (!m_body.empty()) {
        m_body += ", ";
    }
    m_body += JsonQuote(key);
    m_body += ": ";
}

JsonLine& JsonLine::Add(std::string_view key, std::string_view value) {
    AddKey(key);
    m_body += JsonQuote(value);
    return *this;
}

JsonLine& JsonLine::Add(std::string_view key, std::int64_t value) {
    AddKey(key);
    m_body += std::to_string(value);
    return *this;
}

JsonLine& JsonLine::AddIfNonZero(std::string_view key, std::int64_t value) {
    return value == 0 ? *this : Add(key, value);
}

std::string JsonLine::str() const {
    return "{" + m_body + "}";
}

}  // namespace larkvault
