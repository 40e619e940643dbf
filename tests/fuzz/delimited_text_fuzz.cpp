// The split of the rule file's type lists. The first byte gives how many of the
// following bytes (0 to 3) are the separators; the rest is the value. The value is
// also split as the two type lists of a rule are.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/rules/rule_type_lists.h"
#include "core/text/delimited_text.h"
#include "fuzz_check.h"

namespace larkvault::fuzz {
namespace {

constexpr char kQuote = '"';

std::string Quoted(std::string_view entry) {
    std::string quoted(1, kQuote);
    for (const char c : entry) {
        quoted += c;
        if (c == kQuote) {
            quoted += kQuote;
        }
    }
    quoted += kQuote;
    return quoted;
}

// Entries written back quoted, joined by a separator, split into the same entries:
// what the split gives can always be written so that it reads back.
void CheckQuotedEntriesReadBack(const std::vector<std::string>& entries, std::string_view separators) {
    const char separator = separators.front();
    if (separator == kQuote || static_cast<unsigned char>(separator) <= ' ' || entries.empty()) {
        return;
    }
    std::string joined;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) {
            joined += separator;
        }
        joined += Quoted(entries[i]);
    }
    Check(SplitDelimitedText(joined, separators) == entries, "quoted entries split back into themselves");
}

}  // namespace
}  // namespace larkvault::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace larkvault;
    using namespace larkvault::fuzz;
    if (size == 0) {
        return 0;
    }
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t separatorCount = std::min<std::size_t>(data[0] % 4, input.size());
    const std::string_view separators = input.substr(0, separatorCount);
    const std::string_view value = input.substr(separatorCount);

    const std::vector<std::string> entries = SplitDelimitedText(value, separators);
    Check(!value.empty() || entries.empty(), "an empty value gives no entries");
    for (const std::string& entry : entries) {
        Check(entry.size() <= value.size(), "no entry is longer than the value");
    }
    if (!separators.empty()) {
        CheckQuotedEntriesReadBack(entries, separators);
    }

    const TEncryptTypeSplit split = SplitEncryptFileTypeUpToEmpty(value);
    const auto encryptTypes = SplitEncryptFileType(value);
    Check(encryptTypes.has_value() != split.StoppedAtEmptyEntry,
          "a type list is refused exactly when it holds an empty entry");
    SplitIgnoreFileType(value);
    return 0;
}
