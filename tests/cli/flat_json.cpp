/*
 * Parses one line holding a JSON object of string and integer values, such as a --json line from
 * the CLI, and refuses anything a strict reader would refuse. Parser moves a single cursor, m_pos,
 * through the text. Object runs the key and value loop and calls String or Integer for each value;
 * String hands backslash escapes to Escape and bytes from 0x80 up to Utf8. Every refusal goes
 * through Fail, which throws std::runtime_error naming the position and the whole line. Parser
 * keeps only a reference to the text, so the text must outlive it; ParseFlatJson uses it as a
 * temporary, which guarantees that.
 */
#include "flat_json.h"

#include <cctype>
#include <stdexcept>

namespace larkvault::test {

namespace {

class Parser {
public:
    explicit Parser(const std::string& text) : m_text(text) {}

    // Keys must be strings. A value's first character picks its kind: a quote means a string,
    // anything else an integer, so true, null, nested objects and arrays all fail as "expected a
    // value".
    JsonObject Object() {
        JsonObject result;
        Expect('{');
        SkipBlanks();
        if (Peek() == '}') {
            ++m_pos;
            return Finish(result);
        }
        while (true) {
            SkipBlanks();
            std::string key = String();
            SkipBlanks();
            Expect(':');
            SkipBlanks();
            // For example, "n": -12 reads the integer -12, and "n": true stops at Integer because
            // 't' is neither '-' nor a digit.
            JsonValue value = Peek() == '"' ? JsonValue(String()) : JsonValue(Integer());
            // A std::map keeps the first of two equal keys and drops the second, so a duplicate is
            // refused here rather than lost.
            if (!result.emplace(std::move(key), std::move(value)).second) {
                Fail("duplicate key");
            }
            SkipBlanks();
            if (Peek() == ',') {
                ++m_pos;
                continue;
            }
            // After a value only ',' or '}' may follow. A trailing comma, as in {"a":1,}, fails in
            // String because it expects '"' where it finds '}'.
            Expect('}');
            return Finish(result);
        }
    }

private:
    // The message carries the cursor position and the full text, so a failing test shows exactly
    // where the line broke the rules.
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error(what + " at " + std::to_string(m_pos) + " in " + m_text);
    }
    // Returns '\0' past the end, so every loop and Expect stops at the end without its own bounds
    // check.
    char Peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
    void Expect(char c) {
        if (Peek() != c) {
            Fail(std::string("expected ") + c);
        }
        ++m_pos;
    }
    // Only the space character counts as a blank, so a tab or line break between tokens is
    // refused.
    void SkipBlanks() {
        while (Peek() == ' ') {
            ++m_pos;
        }
    }
    // Requires the closing brace to be the last character, so "{} x" fails. The object is moved
    // out of the caller's local.
    JsonObject Finish(JsonObject& result) {
        if (m_pos != m_text.size()) {
            Fail("text after the object");
        }
        return std::move(result);
    }

    std::int64_t Integer() {
        const std::size_t start = m_pos;
        if (Peek() == '-') {
            ++m_pos;
        }
        while (std::isdigit(static_cast<unsigned char>(Peek()))) {
            ++m_pos;
        }
        if (m_pos == start) {
            Fail("expected a value");
        }
        return std::stoll(m_text.substr(start, m_pos - start));
    }

    // Quotes, backslashes and control characters inside a name must arrive escaped; a raw byte
    // below 0x20, tab included, is refused.
    std::string String() {
        Expect('"');
        std::string result;
        while (true) {
            if (m_pos >= m_text.size()) {
                Fail("unterminated string");
            }
            const auto c = static_cast<unsigned char>(m_text[m_pos]);
            if (c == '"') {
                ++m_pos;
                return result;
            }
            if (c < 0x20) {
                Fail("raw control character");
            }
            if (c == '\\') {
                Escape(result);
            } else if (c < 0x80) {
                result += static_cast<char>(c);
                ++m_pos;
            } else {
                // Bytes from 0x80 up must form valid UTF-8 and are copied unchanged.
                Utf8(result);
            }
        }
    }

    // Steps past the backslash and the escape letter before the switch. A line ending right after
    // a backslash gives Peek's '\0', which falls to "bad escape".
    void Escape(std::string& result) {
        ++m_pos;
        const char kind = Peek();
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
                Fail("bad escape");
        }
        if (m_pos + 4 > m_text.size()) {
            Fail("short \\u escape");
        }
        const unsigned code = static_cast<unsigned>(std::stoul(m_text.substr(m_pos, 4), nullptr, 16));
        m_pos += 4;
        if (code < 0x80) {
            result += static_cast<char>(code);
        } else if (code < 0xA0) {
            // A C1 control, as UTF-8.
            result += static_cast<char>(0xC2);
            // For 0x80 to 0x9F the code already equals the UTF-8 continuation byte, so C2 followed
            // by the code is its encoding: 0x9B becomes C2 9B.
            result += static_cast<char>(code);
        } else if (code >= 0xDC80 && code <= 0xDCFF) {
            // A byte that was not UTF-8, given back as the byte (surrogateescape).
            result += static_cast<char>(code - 0xDC00);
        } else {
            Fail("only control, C1 and byte escapes are expected");
        }
    }

    // The lead ranges leave out C0 and C1, which could only start overlong two-byte forms, and F5
    // and above, which would go past U+10FFFF.
    void Utf8(std::string& result) {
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
            Fail("invalid UTF-8 lead byte");
        }
        if (m_pos + length > m_text.size()) {
            Fail("truncated UTF-8");
        }
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(m_text[m_pos + i]);
            if ((next & 0xC0u) != 0x80u) {
                Fail("invalid UTF-8 continuation");
            }
            // For example, E2 82 AC gives 0x2, then 0x82, then 0x20AC, the code point of the euro
            // sign.
            code = (code << 6) | (next & 0x3Fu);
        }
        // Three-byte forms below U+0800 and four-byte forms below U+10000 could have been written
        // shorter, so they are refused.
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            Fail("invalid UTF-8 code point");
        }
        // The bytes are validated but copied as written, so the result keeps the input's UTF-8.
        result.append(m_text, m_pos, length);
        m_pos += length;
    }

    const std::string& m_text;
    std::size_t m_pos = 0;
};

}  // namespace

// Any violation leaves this function as the std::runtime_error thrown by Fail.
JsonObject ParseFlatJson(const std::string& line) {
    return Parser(line).Object();
}

}  // namespace larkvault::test
