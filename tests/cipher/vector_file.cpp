/*
 * Parses line-based hex test-vector files into CipherVector records and converts between hex text
 * and bytes. ReadVectorFile trims each line and tracks the current section header. It opens a
 * record at each Key line and fills IV, In and Out into the latest record. Any structural error
 * throws with the file name and line.
 */
#include "vector_file.h"

#include <fstream>
#include <stdexcept>

namespace larkvault::test {
namespace {

// Accepts both letter cases; -1 marks anything else so that FromHex can reject it.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string Trim(const std::string& text) {
    // Carriage returns are stripped too, so files with CRLF line ends parse the same way. A line
    // of only blanks becomes empty.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::vector<std::uint8_t> FromHex(const std::string& hex) {
    // An empty string gives an empty vector. Each pair becomes high * 16 + low, so "a5" gives 165.
    if (hex.size() % 2 != 0) {
        throw std::runtime_error("odd number of hex digits: " + hex);
    }
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]);
        const int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) {
            throw std::runtime_error("not a hex digit in: " + hex);
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

std::string ToHex(const std::vector<std::uint8_t>& bytes) {
    // Output is always lowercase, so ToHex(FromHex("A5")) gives "a5".
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const auto byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0f];
    }
    return hex;
}

std::vector<CipherVector> ReadVectorFile(const std::string& fileName) {
    std::ifstream file(fileName);
    if (!file) {
        throw std::runtime_error("cannot open vector file " + fileName);
    }
    std::vector<CipherVector> vectors;
    std::string section;
    std::string rawLine;
    // Counts every line, blank and comment lines included, so an error points at the real line in
    // the file.
    int lineNumber = 0;
    auto fail = [&](const std::string& what) {
        throw std::runtime_error(fileName + ":" + std::to_string(lineNumber) + ": " + what);
    };
    while (std::getline(file, rawLine)) {
        ++lineNumber;
        const std::string line = Trim(rawLine);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // A header of "[]" leaves the section empty, which makes the next Key fail as a record
        // before the first section.
        if (line.front() == '[') {
            if (line.back() != ']') {
                fail("unterminated section header");
            }
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            fail("expected Name = hex");
        }
        const std::string name = Trim(line.substr(0, equals));
        const std::vector<std::uint8_t> value = FromHex(Trim(line.substr(equals + 1)));
        if (name == "Key") {
            if (section.empty()) {
                fail("record before the first section");
            }
            // The record keeps the line number of its Key line. Its section stays in force for
            // later records until the next header.
            vectors.push_back(CipherVector{section, lineNumber, value, {}, {}, {}});
            continue;
        }
        if (vectors.empty()) {
            fail(name + " before the first Key");
        }
        // A repeated field overwrites the earlier value, and a field that is never given stays
        // empty.
        CipherVector& current = vectors.back();
        if (name == "IV") {
            current.iv = value;
        } else if (name == "In") {
            current.in = value;
        } else if (name == "Out") {
            current.out = value;
        } else {
            fail("unknown field " + name);
        }
    }
    return vectors;
}

}  // namespace larkvault::test
