#include "core/config/ini_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/config/atomic_write.h"
#include "core/text/text_encoding.h"

namespace larkvault {

namespace {

// The file as lines without their line breaks, and the line break to write
// back (a file copied from Windows keeps its CR LF).
struct TIniText {
    std::vector<std::string> Lines;
    std::string Eol = "\n";
};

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
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#' || trimmed.front() == '[') {
        return std::nullopt;
    }
    const auto equals = trimmed.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view name = Trim(trimmed.substr(0, equals));
    if (name.empty()) {
        return std::nullopt;
    }
    return std::make_pair(name, Trim(trimmed.substr(equals + 1)));
}

TIniText SplitLines(const std::string& text) {
    TIniText result;
    if (text.find("\r\n") != std::string::npos) {
        result.Eol = "\r\n";
    }
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (line.ends_with('\r')) {
            line.pop_back();
        }
        result.Lines.push_back(std::move(line));
        start = end + 1;
    }
    return result;
}

// The whole file, or nothing when it is missing, is no regular file, or
// cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        bytes.emplace();
        char buffer[8192];
        for (;;) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count > 0) {
                bytes->append(buffer, static_cast<std::size_t>(count));
            } else if (count == 0) {
                break;
            } else if (errno != EINTR) {
                bytes.reset();
                break;
            }
        }
    }
    ::close(fd);
    return bytes;
}

// Reading never fails: a file that is missing or cannot be read has no lines.
TIniText LoadForReading(const std::string& fileName) {
    const auto bytes = ReadFileBytes(fileName);
    return bytes ? SplitLines(DecodeTextFile(*bytes)) : TIniText{};
}

EIniFileException WriteError(const std::string& fileName) {
    return EIniFileException("Unable to write to " + fileName);
}

// A file that exists but cannot be read is not replaced: writing it from
// nothing would lose every other key in it.
TIniText LoadForWriting(const std::string& fileName) {
    const auto bytes = ReadFileBytes(fileName);
    if (bytes) {
        return SplitLines(DecodeTextFile(*bytes));
    }
    std::error_code error;
    if (std::filesystem::exists(fileName, error) || error) {
        throw WriteError(fileName);
    }
    return {};
}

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
        if (magnitude > std::int64_t{INT32_MAX} + 1) {
            return false;
        }
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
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
        const auto digit = static_cast<std::uint64_t>(std::isdigit(static_cast<unsigned char>(c))
                                                          ? c - '0'
                                                          : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        result = result * 16 + digit;
        if (result > UINT32_MAX) {
            return false;
        }
    }
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(result));
    return true;
}

bool ParseIniInteger(std::string_view text, std::int32_t& value) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        return ParseHex(text.substr(2), value);
    }
    return ParseDecimal(text, value);
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : m_fileName(std::move(fileName)) {}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue) const {
    const TIniText text = LoadForReading(m_fileName);
    const auto range = FindSection(text.Lines, section);
    if (!range) {
        return defaultValue;
    }
    const auto line = FindKey(text.Lines, *range, ident);
    if (!line) {
        return defaultValue;
    }
    return std::string(TruncateToUtf16Units(KeyLine(text.Lines[*line])->second, MaxValueLength));
}

std::int32_t TIniFile::ReadInteger(const std::string& section, const std::string& ident,
                                   std::int32_t defaultValue) const {
    std::int32_t value = 0;
    return ParseIniInteger(ReadString(section, ident, {}), value) ? value : defaultValue;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const {
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

namespace {

void WriteLines(const std::string& fileName, const TIniText& text) {
    std::string content;
    for (const std::string& line : text.Lines) {
        content += line;
        content += text.Eol;
    }
    if (!ReplaceFileAtomically(fileName, content)) {
        throw WriteError(fileName);
    }
}

}  // namespace

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    TIniText text = LoadForWriting(m_fileName);
    std::vector<std::string>& lines = text.Lines;
    if (const auto range = FindSection(lines, section)) {
        if (const auto line = FindKey(lines, *range, ident)) {
            // Keep the name as the file spells it; only the value changes.
            lines[*line] = std::string(KeyLine(lines[*line])->first) + "=" + value;
        } else {
            std::size_t insertAt = range->End;
            while (insertAt > range->Header + 1 && IsBlank(lines[insertAt - 1])) {
                --insertAt;
            }
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), ident + "=" + value);
        }
    } else {
        if (!lines.empty() && !IsBlank(lines.back())) {
            lines.emplace_back();
        }
        lines.push_back("[" + section + "]");
        lines.push_back(ident + "=" + value);
    }
    WriteLines(m_fileName, text);
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    TIniText text = LoadForReading(m_fileName);
    const auto range = FindSection(text.Lines, section);
    const auto line = range ? FindKey(text.Lines, *range, ident) : std::nullopt;
    if (!line) {
        return;
    }
    text.Lines.erase(text.Lines.begin() + static_cast<std::ptrdiff_t>(*line));
    WriteLines(m_fileName, text);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, std::int32_t value) {
    WriteString(section, ident, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

std::vector<std::string> TIniFile::ReadSections() const {
    std::vector<std::string> sections;
    for (const std::string& line : LoadForReading(m_fileName).Lines) {
        if (const auto name = SectionHeaderName(line)) {
            sections.emplace_back(*name);
        }
    }
    return sections;
}

bool TIniFile::SectionExists(const std::string& section) const {
    const TIniText text = LoadForReading(m_fileName);
    const auto range = FindSection(text.Lines, section);
    if (!range) {
        return false;
    }
    return std::any_of(text.Lines.begin() + static_cast<std::ptrdiff_t>(range->Header + 1),
                       text.Lines.begin() + static_cast<std::ptrdiff_t>(range->End),
                       [](const std::string& line) { return KeyLine(line).has_value(); });
}

}  // namespace larkvault
