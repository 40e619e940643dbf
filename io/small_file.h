#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace larkvault {

// A small file that exists but cannot be read whole: its message is the reason
// alone ("it is not a regular file", the system's reason), for the caller to put
// beside the file's name in its own words.
class ESmallFileError : public std::runtime_error {
public:
    ESmallFileError(const std::string& reason, bool tooLarge)
        : std::runtime_error(reason), m_tooLarge(tooLarge) {}
    // The file holds more than the bytes the caller allows.
    bool TooLarge() const { return m_tooLarge; }

private:
    bool m_tooLarge;
};

// The bytes of a small file that the program reads whole (the settings, a rule
// file, a language file), or nothing when there is no such file. Opened without
// blocking and then checked to be a regular file, so that a pipe or device put in
// its place is refused instead of waiting for a writer that never comes or reading
// without end; never more than `maxBytes` are read, even from a file that grows
// meanwhile. Raises ESmallFileError for a folder, a pipe or device, an unreadable
// file or one larger than `maxBytes`.
std::optional<std::string> ReadSmallFile(const std::string& fileName, std::uint64_t maxBytes);

}  // namespace larkvault
