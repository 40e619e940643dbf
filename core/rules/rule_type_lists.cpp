/*
 * Splits a rule's raw type lists into entries on top of SplitDelimitedText. EncryptFileType is
 * split by "|" and each entry by ">" into type and replacement. The optional form rejects the
 * whole list at an empty entry, while the UpToEmpty form keeps the entries before it.
 */
#include "core/rules/rule_type_lists.h"

#include <utility>

#include "core/text/delimited_text.h"

namespace larkvault {

TEncryptTypeSplit SplitEncryptFileTypeUpToEmpty(std::string_view value) {
    TEncryptTypeSplit split;
    for (const std::string& entry : SplitDelimitedText(value, "|")) {
        std::vector<std::string> parts = SplitDelimitedText(entry, ">");
        // An empty entry splits into no parts: ".a||.b" stops with Entries holding ".a" alone.
        if (parts.empty()) {
            split.StoppedAtEmptyEntry = true;
            break;
        }
        split.Entries.push_back(
            {std::move(parts[0]), parts.size() > 1 ? std::move(parts[1]) : std::string()});
    }
    return split;
}

std::optional<std::vector<TFileTypeEntry>> SplitEncryptFileType(std::string_view value) {
    TEncryptTypeSplit split = SplitEncryptFileTypeUpToEmpty(value);
    if (split.StoppedAtEmptyEntry) {
        return std::nullopt;
    }
    return std::move(split.Entries);
}

std::vector<std::string> SplitIgnoreFileType(std::string_view value) {
    return SplitDelimitedText(value, ",|");
}

}  // namespace larkvault
