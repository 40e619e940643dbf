#include "core/rules/rule_type_lists.h"

#include <utility>

#include "core/text/delimited_text.h"

namespace larkvault {

std::optional<std::vector<TFileTypeEntry>> SplitEncryptFileType(std::string_view value) {
    std::vector<TFileTypeEntry> entries;
    for (const std::string& entry : SplitDelimitedText(value, "|")) {
        std::vector<std::string> parts = SplitDelimitedText(entry, ">");
        if (parts.empty()) {
            return std::nullopt;
        }
        entries.push_back({std::move(parts[0]), parts.size() > 1 ? std::move(parts[1]) : std::string()});
    }
    return entries;
}

std::vector<std::string> SplitIgnoreFileType(std::string_view value) {
    return SplitDelimitedText(value, ",|");
}

}  // namespace larkvault
