#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace larkvault {

// Builds one JSON object on one line, as `--json` prints it: keys in the order
// they are added. File names on Linux are bytes, not text; see JsonQuote for how
// one that is not valid UTF-8 stays exact.
class JsonLine final {
public:
    JsonLine& Add(std::string_view key, std::string_view value);
    JsonLine& Add(std::string_view key, std::int64_t value);
    // A count that is seldom anything but 0 is left out when it is 0.
    JsonLine& AddIfNonZero(std::string_view key, std::int64_t value);
    std::string str() const;

private:
    void AddKey(std::string_view key);
    std::string m_body;
};

// `text` as a quoted JSON string: quotes, backslashes and control characters (C1
// included) escaped, and every byte XX that does not begin a valid UTF-8 sequence
// written as the lone surrogate \udcXX. Valid UTF-8 never holds such a surrogate,
// so the bytes come back exactly: in Python,
// json.loads(line)["source"].encode("utf-8", "surrogateescape").
std::string JsonQuote(std::string_view text);

}  // namespace larkvault
