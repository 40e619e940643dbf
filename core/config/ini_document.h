#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace larkvault {

// An INI file that cannot be read or written as asked. The message names the file.
class EIniFileException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text of an INI file held in memory, read and changed with the semantics of
// the Windows profile-file functions: section and key names match without regard
// to case, a new key goes to the end of its section and a new section to the end
// of the text. Reads never fail: a missing section or key, or a value that is not
// a number, yields the default.
class TIniDocument final {
public:
    // A value is read back up to this many characters (UTF-16 code units).
    static constexpr std::size_t kMaxValueLength = 2047;

    TIniDocument() = default;
    // The text of a file in UTF-8; a file copied from Windows keeps its CR LF.
    explicit TIniDocument(const std::string& text);

    std::string ReadString(std::string_view section, std::string_view ident,
                           const std::string& defaultValue) const;
    // The value as ReadString reads it, or nothing when the key is missing.
    std::optional<std::string> ReadValue(std::string_view section, std::string_view ident) const;
    // Decimal, or hexadecimal after "0x"; a value outside 32 bits reads as the default.
    std::int32_t ReadInteger(std::string_view section, std::string_view ident,
                             std::int32_t defaultValue) const;
    // Read as an integer; any non-zero value is true.
    bool ReadBool(std::string_view section, std::string_view ident, bool defaultValue) const;
    // Every section name in order, including sections that hold no key.
    std::vector<std::string> ReadSections() const;
    // A section counts as present only when it holds at least one key.
    bool SectionExists(std::string_view section) const;
    // The section at `place` among all the sections, as ReadSections lists them,
    // alone in a document of its own (so that a section whose name an earlier one
    // also holds can be read); an empty document when there are fewer sections.
    TIniDocument SectionAt(std::size_t place) const;

    // A name or value holding a line break, or a name that the reader would take
    // apart or not find again (one with "=", "[" or "]", blanks around it, or a key
    // name beginning with ";" or "#"), raises EIniFileException naming `fileName`,
    // and nothing changes: written as it is, it would end the line and add keys of
    // its own, or be written again beside itself at every save.
    void WriteString(std::string_view section, std::string_view ident, std::string_view value,
                     const std::string& fileName);

    // Takes the key's line out of its section; a missing key changes nothing.
    void DeleteKey(std::string_view section, std::string_view ident);
    // Whether any section of that name, not only the first that reads see, holds the key.
    bool KeyInAnySection(std::string_view section, std::string_view ident) const;
    // Takes every line of the key out of every section of that name.
    void DeleteKeyInEverySection(std::string_view section, std::string_view ident);
    // Whether a write changed the text since it was read.
    bool Changed() const { return m_changed; }
    // The whole text, every line ended with the document's line break.
    std::string Text() const;

private:
    std::vector<std::string> m_lines;
    std::string m_eol = "\n";
    bool m_changed = false;
};

// Decimal, or hexadecimal after "0x" (all 32 bits, so 0xFFFFFFFF is -1); false for
// any other text and for a value outside 32 bits.
bool ParseIniInteger(std::string_view text, std::int32_t& value);

}  // namespace larkvault
