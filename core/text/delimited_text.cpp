/*
 * Splits a list value into entries by a set of separator characters, with double-quoted entries
 * that may hold blanks and separators. The scan reads one entry at a time, then skips blanks and
 * at most one separator, with any blanks after it, before the next.
 */
#include "core/text/delimited_text.h"

namespace larkvault {

namespace {

constexpr char kQuote = '"';

bool IsBlankOrControl(char c) {
    // Every byte up to and including the space counts as blank; bytes of 0x80 and up do not, so
    // UTF-8 names stay inside entries.
    return static_cast<unsigned char>(c) <= ' ';
}

// Reads a quoted entry starting at the opening quote; pos ends after the
// closing quote, or at the end of the text when the quote is never closed.
std::string ReadQuoted(std::string_view text, std::size_t& pos) {
    std::string entry;
    ++pos;
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c != kQuote) {
            entry += c;
        } else if (pos < text.size() && text[pos] == kQuote) {
            entry += kQuote;
            ++pos;
        } else {
            break;
        }
    }
    return entry;
}

}  // namespace

std::vector<std::string> SplitDelimitedText(std::string_view text, std::string_view separators) {
    const auto isSeparator = [&](char c) { return separators.find(c) != std::string_view::npos; };
    const auto skipBlanks = [&](std::size_t& pos) {
        while (pos < text.size() && IsBlankOrControl(text[pos])) {
            ++pos;
        }
    };

    std::vector<std::string> entries;
    std::size_t pos = 0;
    skipBlanks(pos);
    while (pos < text.size()) {
        if (text[pos] == kQuote) {
            entries.push_back(ReadQuoted(text, pos));
        } else {
            const std::size_t start = pos;
            while (pos < text.size() && !IsBlankOrControl(text[pos]) && !isSeparator(text[pos])) {
                ++pos;
            }
            entries.emplace_back(text.substr(start, pos - start));
        }
        skipBlanks(pos);
        if (pos < text.size() && isSeparator(text[pos])) {
            // A separator as the last character adds a trailing empty entry: "a|" gives "a" and
            // "".
            if (pos + 1 == text.size()) {
                entries.emplace_back();
            }
            ++pos;
            skipBlanks(pos);
        }
    }
    return entries;
}

}  // namespace larkvault
