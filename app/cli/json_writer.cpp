/*
 * Appends key-value pairs to one text body in the order they are added; str wraps that body in
 * braces, so pairs can still be added after it is called.
 */
#include "app/cli/json_writer.h"

#include "core/text/escaped_text.h"

namespace larkvault {

void JsonLine::AddKey(std::string_view key) {
    // The body is empty only before the first key, so each later pair is preceded by a comma.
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
