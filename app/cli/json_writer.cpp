#include "app/cli/json_writer.h"

#include <array>
#include <cstdio>

namespace larkvault {

namespace {

constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence that starts at `pos`, or 0 when the bytes
// there are not one (overlong forms, surrogates and code points past U+10FFFF
// included, as RFC 3629 demands).
std::size_t ValidSequenceLength(std::string_view text, std::size_t pos) {
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byteAt(pos);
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

void AppendEscapedAscii(std::string& out, char c) {
    switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
    }
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F) {
        std::array<char, 8> escaped{};
        std::snprintf(escaped.data(), escaped.size(), "\\u%04x", code);
        out += escaped.data();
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
        const std::size_t length = ValidSequenceLength(text, pos);
        if (length == 0) {
            out += kReplacementChar;
            ++pos;
            continue;
        }
        out.append(text.substr(pos, length));
        pos += length;
    }
    out += '"';
    return out;
}

void JsonLine::addKey(std::string_view key) {
    if (!m_body.empty()) {
        m_body += ", ";
    }
    m_body += JsonQuote(key);
    m_body += ": ";
}

JsonLine& JsonLine::add(std::string_view key, std::string_view value) {
    addKey(key);
    m_body += JsonQuote(value);
    return *this;
}

JsonLine& JsonLine::add(std::string_view key, std::int64_t value) {
    addKey(key);
    m_body += std::to_string(value);
    return *this;
}

JsonLine& JsonLine::addIfNonZero(std::string_view key, std::int64_t value) {
    return value == 0 ? *this : add(key, value);
}

std::string JsonLine::str() const {
    return "{" + m_body + "}";
}

}  // namespace larkvault
