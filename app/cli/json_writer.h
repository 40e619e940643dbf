#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/escaped_text.h"

namespace larkvault {

// Builds one JSON object on one line, as `--json` prints it: keys in the order
// they are added. File names on Linux are bytes, not text; see JsonQuote
// (core/text/escaped_text.h) for how one that is not valid UTF-8 stays exact.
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

}  // namespace larkvault
