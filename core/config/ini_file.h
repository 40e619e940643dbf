#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/config/ini_document.h"

namespace larkvault {

// A file that exists but cannot be read as an INI file: not a regular file, not
// readable, or too large. The message names the file and says why.
class EIniReadError : public EIniFileException {
public:
    using EIniFileException::EIniFileException;
};

// An INI file on disk, read and written like the Windows profile-file functions:
// every operation reads the file by name, once (nothing is cached). A missing file
// reads as empty. Files in UTF-8 (with or without byte order mark) and UTF-16 with
// byte order mark are read; the file is written as UTF-8 and replaced atomically.
class TIniFile final {
public:
    static constexpr std::size_t kMaxValueLength = TIniDocument::kMaxValueLength;
    // A settings or rule file is a few kilobytes; anything larger is refused
    // rather than read into memory.
    static constexpr std::uint64_t kMaxFileSize = 1024 * 1024;

    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return m_fileName; }

    // The file's text, read once. Raises EIniReadError "Cannot read <file>: <why>"
    // for a file that exists but is a folder, a device or pipe, unreadable, or
    // larger than MaxFileSize; it never waits on a pipe that nobody writes.
    TIniDocument Load() const;

    // Reads the file, lets `change` write to it, and replaces the file when
    // something changed, all under a lock on the file's folder, so that two
    // programs changing the file at once (the window and the command line) lose
    // none of each other's keys. Raises EIniReadError as Load does, the error of
    // `change`, or EIniFileException "Unable to write to <file>"; the file is then
    // left as it was.
    void Update(const std::function<void(TIniDocument&)>& change);

    // One key per call: each reads the file once (Load) ...
    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& defaultValue) const;
    std::int32_t ReadInteger(const std::string& section, const std::string& ident,
                             std::int32_t defaultValue) const;
    bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const;
    std::vector<std::string> ReadSections() const;
    bool SectionExists(const std::string& section) const;

    // ... or changes it once (Update).
    void WriteString(const std::string& section, const std::string& ident, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& ident, std::int32_t value);
    void WriteBool(const std::string& section, const std::string& ident, bool value);
    // Takes the key's line out of its section; a missing key changes nothing.
    // Raises as WriteString does.
    void DeleteKey(const std::string& section, const std::string& ident);

private:
    std::string m_fileName;
};

}  // namespace larkvault
