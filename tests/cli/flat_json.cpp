#include "flat_json.h"

#include <cctype>
#include <stdexcept>

namespace larkvault::test {

namespace {

class Parser {
public:
    explicit Parser(const std::string& text) : m_text(text) {}

    JsonObject object() {
        JsonObject result;
        expect('{');
        skipBlanks();
        if (peek() == '}') {
            ++m_pos;
            return finish(result);
        }
        while (true) {
            skipBlanks();
            std::string key = string();
            skipBlanks();
            expect(':');
            skipBlanks();
            JsonValue value = peek() == '"' ? JsonValue(string()) : JsonValue(integer());
            if (!result.emplace(std::move(key), std::move(value)).second) {
                fail("duplicate key");
            }
            skipBlanks();
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            expect('}');
            return finish(result);
        }
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(what + " at " + std::to_string(m_pos) + " in " + m_text);
    }
    char peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
    void expect(char c) {
        if (peek() != c) {
            fail(std::string("expected ") + c);
        }
        ++m_pos;
    }
    void skipBlanks() {
        while (peek() == ' ') {
            ++m_pos;
        }
    }
    JsonObject finish(JsonObject& result) {
        if (m_pos != m_text.size()) {
            fail("text after the object");
        }
        return std::move(result);
    }

    std::int64_t integer() {
        const std::size_t start = m_pos;
        if (peek() == '-') {
            ++m_pos;
        }
        while (std::isdigit(static_cast<unsigned char>(peek()))) {
            ++m_pos;
        }
        if (m_pos == start) {
            fail("expected a value");
        }
        return std::stoll(m_text.substr(start, m_pos - start));
    }

    std::string string() {
        expect('"');
        std::string result;
        while (true) {
            if (m_pos >= m_text.size()) {
                fail("unterminated string");
            }
            const auto c = static_cast<unsigned char>(m_text[m_pos]);
            if (c == '"') {
                ++m_pos;
                return result;
            }
            if (c < 0x20) {
                fail("raw control character");
            }
            if (c == '\\') {
                escape(result);
            } else if (c < 0x80) {
                result += static_cast<char>(c);
                ++m_pos;
            } else {
                utf8(result);
            }
        }
    }

    void escape(std::string& result) {
        ++m_pos;
        const char kind = peek();
        ++m_pos;
        switch (kind) {
            case '"':
                result += '"';
                return;
            case '\\':
                result += '\\';
                return;
            case '/':
                result += '/';
                return;
            case 'b':
                result += '\b';
                return;
            case 'f':
                result += '\f';
                return;
            case 'n':
                result += '\n';
                return;
            case 'r':
                result += '\r';
                return;
            case 't':
                result += '\t';
                return;
            case 'u':
                break;
            default:
                fail("bad escape");
        }
        if (m_pos + 4 > m_text.size()) {
            fail("short \\u escape");
        }
        const unsigned code = static_cast<unsigned>(std::stoul(m_text.substr(m_pos, 4), nullptr, 16));
        m_pos += 4;
        if (code < 0x80) {
            result += static_cast<char>(code);
        } else if (code < 0xA0) {
            // A C1 control, as UTF-8.
            result += static_cast<char>(0xC2);
            result += static_cast<char>(code);
        } else if (code >= 0xDC80 && code <= 0xDCFF) {
            // A byte that was not UTF-8, given back as the byte (surrogateescape).
            result += static_cast<char>(code - 0xDC00);
        } else {
            fail("only control, C1 and byte escapes are expected");
        }
    }

    void utf8(std::string& result) {
        const auto lead = static_cast<unsigned char>(m_text[m_pos]);
        std::size_t length = 0;
        unsigned code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07u;
        } else {
            fail("invalid UTF-8 lead byte");
        }
        if (m_pos + length > m_text.size()) {
            fail("truncated UTF-8");
        }
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(m_text[m_pos + i]);
            if ((next & 0xC0u) != 0x80u) {
                fail("invalid UTF-8 continuation");
            }
            code = (code << 6) | (next & 0x3Fu);
        }
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            fail("invalid UTF-8 code point");
        }
        result.append(m_text, m_pos, length);
        m_pos += length;
    }

    const std::string& m_text;
    std::size_t m_pos = 0;
};

}  // namespace

JsonObject ParseFlatJson(const std::string& line) {
    return Parser(line).object();
}

}  // namespace larkvault::test
