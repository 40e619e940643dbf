#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace larkvault::test {

// A reader of RFC 4180 text, strict about what a writer must do: every line ends
// with CR LF, a field with a comma, quote or line break is quoted, and a quote
// inside one is doubled.
inline std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> fields;
    std::string field;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == '"') {
            for (++pos;; ++pos) {
                if (pos >= text.size()) {
                    throw std::runtime_error("unclosed quote");
                }
                if (text[pos] == '"') {
                    if (pos + 1 < text.size() && text[pos + 1] == '"') {
                        field += '"';
                        ++pos;
                        continue;
                    }
                    ++pos;
                    break;
                }
                field += text[pos];
            }
        } else {
            while (pos < text.size() && text[pos] != ',' && text[pos] != '\r') {
                if (text[pos] == '"' || text[pos] == '\n') {
                    throw std::runtime_error("quote or line break in an unquoted field");
                }
                field += text[pos++];
            }
        }
        fields.push_back(std::move(field));
        field.clear();
        if (pos < text.size() && text[pos] == ',') {
            ++pos;
            continue;
        }
        if (text.compare(pos, 2, "\r\n") != 0) {
            throw std::runtime_error("a line that does not end with CR LF");
        }
        pos += 2;
        lines.push_back(std::move(fields));
        fields.clear();
    }
    return lines;
}

// The bytes of a name back from its report text: one leading "'" (the mark that
// keeps a spreadsheet from taking the field for a formula) dropped, \udcXX is the
// byte XX, "\\" a backslash.
inline std::string UnescapeName(const std::string& text) {
    std::string bytes;
    for (std::size_t pos = text.starts_with('\'') ? 1 : 0; pos < text.size(); ++pos) {
        if (text[pos] != '\\') {
            bytes += text[pos];
        } else if (text.compare(pos, 2, "\\\\") == 0) {
            bytes += '\\';
            ++pos;
        } else if (text.compare(pos, 4, "\\udc") == 0) {
            bytes += static_cast<char>(std::stoi(text.substr(pos + 4, 2), nullptr, 16));
            pos += 5;
        } else {
            throw std::runtime_error("a lone backslash");
        }
    }
    return bytes;
}

}  // namespace larkvault::test
