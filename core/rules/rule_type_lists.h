#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larkvault {

// One entry of a rule's EncryptFileType: a file type with its leading dot and
// the extension its encrypted files receive (empty when they keep their own).
struct TFileTypeEntry {
    std::string FileType;
    std::string Replaced;

    bool operator==(const TFileTypeEntry&) const = default;
};

// Entries of EncryptFileType are separated by "|"; an entry is a type, or a
// type, ">" and the replacement (parts after the second are dropped). An empty
// entry ends the split: Entries holds those before it.
struct TEncryptTypeSplit {
    std::vector<TFileTypeEntry> Entries;
    bool StoppedAtEmptyEntry = false;
};
TEncryptTypeSplit SplitEncryptFileTypeUpToEmpty(std::string_view value);

// The entries of EncryptFileType; empty when the list holds an empty entry: such a
// rule cannot be run.
std::optional<std::vector<TFileTypeEntry>> SplitEncryptFileType(std::string_view value);

// Entries of IgnoreFileType are separated by "," or "|" alike; an empty entry
// stands for files without an extension.
std::vector<std::string> SplitIgnoreFileType(std::string_view value);

}  // namespace larkvault
