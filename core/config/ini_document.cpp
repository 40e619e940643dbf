/*
 * Keeps an INI text as a vector of lines and answers every read and write by scanning those lines
 * again, with no index. Small parsers (Trim, SectionHeaderName, KeyLine) classify a single line.
 * FindSection and FindKey build on them to locate the first section of a name and the first key in
 * it, ignoring case. Writes change lines in place, insert new ones or append a section, and set
 * m_changed so that a caller knows whether saving is needed. Text joins the lines back with the
 * line break the input used.
 */
#include "core/config/ini_document.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "core/text/text_encoding.h"

namespace larkvault {

namespace {

// Lines [Header + 1, End) belong to the section whose header is line Header.
struct TSectionRange {
    std::size_t Header;
    std::size_t End;
};

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A line is a header when, after blanks, it starts with "["; the name is the trimmed text before
// the first "]", or the rest of the line when none follows, so "[ Main ] ;x" and "[Main" both give
// "Main".
std::optional<std::string_view> SectionHeaderName(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    if (!trimmed.starts_with('[')) {
        return std::nullopt;
    }
    const std::string_view inner = trimmed.substr(1);
    return Trim(inner.substr(0, inner.find(']')));
}

// A key line is "name=value"; comment lines (";" or "#") and lines without
// "=" hold no key.
std::optional<std::pair<std::string_view, std::string_view>> KeyLine(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    // A line starting with "[" is never a key even if it holds "="; only the first "=" splits, so
    // "a=b=c" has name "a" and value "b=c".
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#' || trimmed.front() == '[') {
        return std::nullopt;
    }
    const auto equals = trimmed.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view name = Trim(trimmed.substr(0, equals));
    // A line such as "=x" has an empty name and therefore holds no key.
    if (name.empty()) {
        return std::nullopt;
    }
    return std::make_pair(name, Trim(trimmed.substr(equals + 1)));
}

// Returns only the first section with a matching name; its range stops at the next header of any
// name, so a later section with the same name is never reached here.
std::optional<TSectionRange> FindSection(const std::vector<std::string>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionHeaderName(lines[i]);
        if (name && SameTextIgnoringCase(*name, section)) {
            std::size_t end = i + 1;
            while (end < lines.size() && !SectionHeaderName(lines[end])) {
                ++end;
            }
            return TSectionRange{i, end};
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<std::string>& lines, const TSectionRange& range,
                                   std::string_view ident) {
    // Only the lines between the header and End are searched, and when a key is repeated the first
    // one wins.
    for (std::size_t i = range.Header + 1; i < range.End; ++i) {
        const auto key = KeyLine(lines[i]);
        if (key && SameTextIgnoringCase(key->first, ident)) {
            return i;
        }
    }
    return std::nullopt;
}

bool IsBlank(const std::string& line) {
    return Trim(line).empty();
}

// The sign is optional; "", "+", "-" and any non-digit such as in "1 2" or "0x" fail.
bool ParseDecimal(std::string_view text, std::int32_t& value) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    std::int64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        magnitude = magnitude * 10 + (c - '0');
        // Checked after every digit, so magnitude cannot overflow however long the digit run is;
        // 2147483648 is allowed through so that "-2147483648" parses.
        if (magnitude > std::int64_t{INT32_MAX} + 1) {
            return false;
        }
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    // Only the positive side can leave the range here, since magnitude at most 2^31 keeps
    // -magnitude at or above INT32_MIN; "2147483648" fails here.
    if (signedValue > INT32_MAX) {
        return false;
    }
    value = static_cast<std::int32_t>(signedValue);
    return true;
}

// "0x" numbers take all 32 bits, so 0xFFFFFFFF reads as -1, as on Windows.
bool ParseHex(std::string_view digits, std::int32_t& value) {
    if (digits.empty()) {
        return false;
    }
    std::uint64_t result = 0;
    for (const char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
        // isxdigit has already passed, so any non-decimal character is a to f in either case: 'F'
        // becomes 'f', which gives 15.
        const auto digit =
            static_cast<std::uint64_t>(std::isdigit(static_cast<unsigned char>(c))
                                           ? c - '0'
                                           : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        result = result * 16 + digit;
        // Fails on the first digit that goes past 32 bits, so nine digits "100000000" fail while
        // "FFFFFFFF" gives 4294967295, which the cast below turns into -1.
        if (result > UINT32_MAX) {
            return false;
        }
    }
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(result));
    return true;
}

enum class TWrittenText { SectionName, KeyName, Value };

// What would make a name or value read back as something else: a line break ends
// the line; "=", "[" and "]" split it elsewhere; the reader drops the blanks around
// a name, so a name with blanks there would never be found again; and a key line
// that begins with ";" or "#" is a comment.
std::optional<std::string_view> Unwritable(std::string_view text, TWrittenText kind) {
    // Values need only this check: KeyLine splits at the first "=", so a value may hold "=", "["
    // or "]" and still read back whole.
    if (text.find_first_of("\r\n") != std::string_view::npos) {
        return "holds a line break";
    }
    if (kind == TWrittenText::Value) {
        return std::nullopt;
    }
    // Only key names are refused for a leading ";" or "#"; a section name sits after "[", so its
    // line still reads as a header.
    const bool comment = kind == TWrittenText::KeyName && !text.empty() && (text[0] == ';' || text[0] == '#');
    if (text.empty() || text.find_first_of("=[]") != std::string_view::npos || Trim(text) != text ||
        comment) {
        return "is not a usable name";
    }
    return std::nullopt;
}

}  // namespace

bool ParseIniInteger(std::string_view text, std::int32_t& value) {
    // "0x" needs at least one digit after it; "0x" alone goes to ParseDecimal, which refuses the
    // "x".
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        return ParseHex(text.substr(2), value);
    }
    return ParseDecimal(text, value);
}

TIniDocument::TIniDocument(const std::string& text) {
    // A single CR LF anywhere makes every line written back end in CR LF; otherwise "\n" stays.
    if (text.find("\r\n") != std::string::npos) {
        m_eol = "\r\n";
    }
    std::size_t start = 0;
    // The text is split on "\n" and one trailing "\r" is dropped per line. A final line break adds
    // no empty last line, because start then equals the size, and empty text gives no lines.
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (line.ends_with('\r')) {
            line.pop_back();
        }
        m_lines.push_back(std::move(line));
        start = end + 1;
    }
}

std::string TIniDocument::ReadString(std::string_view section, std::string_view ident,
                                     const std::string& defaultValue) const {
    return ReadValue(section, ident).value_or(defaultValue);
}

std::optional<std::string> TIniDocument::ReadValue(std::string_view section, std::string_view ident) const {
    const auto range = FindSection(m_lines, section);
    if (!range) {
        return std::nullopt;
    }
    const auto line = FindKey(m_lines, *range, ident);
    if (!line) {
        return std::nullopt;
    }
    // The value is cut to kMaxValueLength UTF-16 code units, as counted by TruncateToUtf16Units.
    return std::string(TruncateToUtf16Units(KeyLine(m_lines[*line])->second, kMaxValueLength));
}

std::int32_t TIniDocument::ReadInteger(std::string_view section, std::string_view ident,
                                       std::int32_t defaultValue) const {
    std::int32_t value = 0;
    // The empty default sends a missing key and a non-number down the same path: parsing fails and
    // defaultValue is returned.
    return ParseIniInteger(ReadString(section, ident, {}), value) ? value : defaultValue;
}

bool TIniDocument::ReadBool(std::string_view section, std::string_view ident, bool defaultValue) const {
    // The default goes in as 1 or 0, so a missing or unparsable key yields it; "0x0" and "-0" read
    // false and "2" reads true.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

std::vector<std::string> TIniDocument::ReadSections() const {
    std::vector<std::string> sections;
    for (const std::string& line : m_lines) {
        // Every header line counts, so a name that heads two sections is listed twice.
        if (const auto name = SectionHeaderName(line)) {
            sections.emplace_back(*name);
        }
    }
    return sections;
}

bool TIniDocument::SectionExists(std::string_view section) const {
    const auto range = FindSection(m_lines, section);
    if (!range) {
        return false;
    }
    // Only the first section of the name is checked; one holding just blanks or comments counts as
    // absent.
    return std::any_of(m_lines.begin() + static_cast<std::ptrdiff_t>(range->Header + 1),
                       m_lines.begin() + static_cast<std::ptrdiff_t>(range->End),
                       [](const std::string& line) { return KeyLine(line).has_value(); });
}

// headersSeen counts the headers up to and including the current line, so lines are copied from
// the wanted header up to the next header. Lines before the first header are never copied. For
// "[a] x=1 [b] y=2 [c]" with place 1, "[b]" and "y=2" are copied and the loop stops at "[c]". The
// copy's m_changed stays false.
TIniDocument TIniDocument::SectionAt(std::size_t place) const {
    TIniDocument section;
    section.m_eol = m_eol;
    std::size_t headersSeen = 0;
    for (const std::string& line : m_lines) {
        if (SectionHeaderName(line)) {
            ++headersSeen;
            if (headersSeen > place + 1) {
                break;
            }
        }
        if (headersSeen == place + 1) {
            section.m_lines.push_back(line);
        }
    }
    return section;
}

void TIniDocument::WriteString(std::string_view section, std::string_view ident, std::string_view value,
                               const std::string& fileName) {
    std::string where = "[";
    where.append(section).append("] ").append(ident);
    // All three checks run before any line changes, so a throw leaves the document as it was.
    if (const auto problem = Unwritable(section, TWrittenText::SectionName)) {
        throw EIniFileException("Cannot write " + where + " to " + fileName + ": the section name " +
                                std::string(*problem));
    }
    if (const auto problem = Unwritable(ident, TWrittenText::KeyName)) {
        throw EIniFileException("Cannot write " + where + " to " + fileName + ": the key name " +
                                std::string(*problem));
    }
    if (const auto problem = Unwritable(value, TWrittenText::Value)) {
        throw EIniFileException("Cannot write " + where + " to " + fileName + ": the value " +
                                std::string(*problem) + ", and a value must be one line");
    }
    const std::string keyLine = std::string(ident) + "=" + std::string(value);
    if (const auto range = FindSection(m_lines, section)) {
        if (const auto line = FindKey(m_lines, *range, ident)) {
            // Keep the name as the file spells it; only the value changes.
            std::string changed = std::string(KeyLine(m_lines[*line])->first) + "=" + std::string(value);
            // Writing the value a key already has leaves m_changed false, so TIniFile::Update does
            // not rewrite the file for it.
            if (changed != m_lines[*line]) {
                m_lines[*line] = std::move(changed);
                m_changed = true;
            }
            return;
        }
        // The new key goes after the section's last non-blank line, so blank lines that separate
        // it from the next section stay below the new key.
        std::size_t insertAt = range->End;
        while (insertAt > range->Header + 1 && IsBlank(m_lines[insertAt - 1])) {
            --insertAt;
        }
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), keyLine);
    } else {
        // A new section is set apart from the text above by one blank line, unless the text is
        // empty or already ends in a blank line.
        if (!m_lines.empty() && !IsBlank(m_lines.back())) {
            m_lines.emplace_back();
        }
        std::string header = "[";
        header.append(section).append("]");
        m_lines.push_back(std::move(header));
        m_lines.push_back(keyLine);
    }
    m_changed = true;
}

// Every line, the last included, gets the line break, so text read without a final break is
// written back with one.
std::string TIniDocument::Text() const {
    std::string content;
    for (const std::string& line : m_lines) {
        content += line;
        content += m_eol;
    }
    return content;
}

// Only the first matching line in the first section of the name goes; repeats stay, and
// DeleteKeyInEverySection is the call that removes them.
void TIniDocument::DeleteKey(std::string_view section, std::string_view ident) {
    const auto range = FindSection(m_lines, section);
    const auto line = range ? FindKey(m_lines, *range, ident) : std::nullopt;
    if (line) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*line));
        m_changed = true;
    }
}

// Both walk every line, as FindSection stops at the first section of the name.
bool TIniDocument::KeyInAnySection(std::string_view section, std::string_view ident) const {
    // inSection follows the most recent header, so keys above the first header never match.
    bool inSection = false;
    for (const std::string& line : m_lines) {
        if (const auto name = SectionHeaderName(line)) {
            inSection = SameTextIgnoringCase(*name, section);
        } else if (const auto key = inSection ? KeyLine(line) : std::nullopt;
                   key && SameTextIgnoringCase(key->first, ident)) {
            return true;
        }
    }
    return false;
}

void TIniDocument::DeleteKeyInEverySection(std::string_view section, std::string_view ident) {
    std::vector<std::string> kept;
    kept.reserve(m_lines.size());
    bool inSection = false;
    // Lines are moved into kept and m_lines is replaced at the end; headers, comments and other
    // keys keep their order.
    for (std::string& line : m_lines) {
        if (const auto name = SectionHeaderName(line)) {
            inSection = SameTextIgnoringCase(*name, section);
        } else if (const auto key = inSection ? KeyLine(line) : std::nullopt;
                   key && SameTextIgnoringCase(key->first, ident)) {
            m_changed = true;
            continue;
        }
        kept.push_back(std::move(line));
    }
    m_lines = std::move(kept);
}

}  // namespace larkvault
