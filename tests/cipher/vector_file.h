#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace larkvault::test {

std::vector<std::uint8_t> FromHex(const std::string& hex);
std::string ToHex(const std::vector<std::uint8_t>& bytes);

// One record of a vector file: its section ("AES-128", ...) and its fields.
struct CipherVector {
    std::string section;
    int line = 0;
    std::vector<std::uint8_t> key;
    std::vector<std::uint8_t> iv;
    std::vector<std::uint8_t> in;
    std::vector<std::uint8_t> out;
};

// Reads a vector file: "# comment" lines, "[section]" headers and "Name = hex" lines,
// a record starting at each "Key". Any other name or a malformed line raises
// std::runtime_error naming the file and line, so a typo cannot silently drop a vector.
std::vector<CipherVector> ReadVectorFile(const std::string& fileName);

}  // namespace larkvault::test
