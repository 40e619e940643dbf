#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace larkvault::test {

using JsonValue = std::variant<std::string, std::int64_t>;
using JsonObject = std::map<std::string, JsonValue>;

// Parses one line holding a JSON object whose values are strings or integers,
// strictly: raw control characters, bad escapes and invalid UTF-8 are refused
// (std::runtime_error), as a strict JSON reader would refuse them. A \udcXX
// escape decodes to the byte XX, as Python's surrogateescape gives it back.
JsonObject ParseFlatJson(const std::string& line);

}  // namespace larkvault::test
