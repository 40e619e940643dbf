#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace larkvault {

// A write to an INI file that did not reach the disk. The message names the file.
class EIniFileException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An INI file read and written like the Windows profile-file functions: every
// call opens the file by name (nothing is cached), section and key names match
// without regard to case, a new key goes to the end of its section and a new
// section to the end of the file. Reads never fail: a missing file, section or
// key, or a value that is not a number, yields the default. Files in UTF-8
// (with or without byte order mark) and UTF-16 LE with byte order mark are
// read; the file is written as UTF-8 and replaced atomically on every write.
class TIniFile final {
public:
    // A value is read back up to this many characters (UTF-16 code units).
    static constexpr std::size_t MaxValueLength = 2047;

    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return m_fileName; }

    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& defaultValue) const;
    // Decimal, or hexadecimal after "0x"; a value outside 32 bits reads as the default.
    std::int32_t ReadInteger(const std::string& section, const std::string& ident,
                             std::int32_t defaultValue) const;
    // Read as an integer; any non-zero value is true.
    bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const;

    // Raise EIniFileException "Unable to write to <file>" when the file cannot be replaced.
    void WriteString(const std::string& section, const std::string& ident, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& ident, std::int32_t value);
    void WriteBool(const std::string& section, const std::string& ident, bool value);
    // Takes the key's line out of its section; a missing key changes nothing.
    // Raises as WriteString does.
    void DeleteKey(const std::string& section, const std::string& ident);

    // Every section name in file order, including sections that hold no key.
    std::vector<std::string> ReadSections() const;
    // A section counts as present only when it holds at least one key.
    bool SectionExists(const std::string& section) const;

private:
    std::string m_fileName;
};

}  // namespace larkvault
