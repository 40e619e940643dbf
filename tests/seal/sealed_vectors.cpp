/*
 * Helpers for the known-answer tests of the sealed format: finding vector files in a folder,
 * reading them as bytes, parsing their flat JSON descriptions into a map of strings, turning hex
 * into bytes, and building the plaintext the vectors use. Two salt sources feed a writer: one
 * hands out scripted salts in order, the other fills each salt with one counting byte value.
 */
#include "sealed_vectors.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace larkvault {

namespace {

void AppendUtf8(std::string& out, unsigned codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Parses one JSON object without nesting whose values are strings or integers; every value is kept
// as text, and a repeated key keeps its last value.
class TFlatJsonReader {
public:
    explicit TFlatJsonReader(std::string text) : m_text(std::move(text)) {}

    TVectorFields Read() {
        TVectorFields fields;
        Expect('{');
        while (Peek() != '}') {
            std::string key = ReadString();
            Expect(':');
            fields[key] = Peek() == '"' ? ReadString() : ReadNumber();
            // A comma after a value is skipped when present, so a missing comma, or one just
            // before '}', is let through.
            if (Peek() == ',') {
                ++m_at;
            }
        }
        return fields;
    }

private:
    // Skips whitespace first, so each step sees the next significant character; running out of
    // text throws instead of reading past the end.
    char Peek() {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at]))) {
            ++m_at;
        }
        if (m_at >= m_text.size()) {
            throw std::runtime_error("a vector's JSON ends early");
        }
        return m_text[m_at];
    }
    void Expect(char c) {
        if (Peek() != c) {
            throw std::runtime_error(std::string("a vector's JSON lacks '") + c + "'");
        }
        ++m_at;
    }
    std::string ReadString() {
        Expect('"');
        std::string out;
        // at() throws std::out_of_range when the closing quote never comes.
        while (m_text.at(m_at) != '"') {
            char c = m_text[m_at++];
            if (c != '\\') {
                out += c;
                continue;
            }
            c = m_text.at(m_at++);
            if (c == 'u') {
                AppendUtf8(out, static_cast<unsigned>(std::stoul(m_text.substr(m_at, 4), nullptr, 16)));
                m_at += 4;
            } else {
                // Apart from n and t, an escaped character stands for itself, so an escaped quote
                // gives a quote and an escaped backslash a backslash.
                out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
            }
        }
        ++m_at;
        return out;
    }
    std::string ReadNumber() {
        const std::size_t from = m_at;
        // Takes only digits and minus signs, so "-12" is read whole while a decimal point ends the
        // number.
        while (m_at < m_text.size() &&
               (std::isdigit(static_cast<unsigned char>(m_text[m_at])) || m_text[m_at] == '-')) {
            ++m_at;
        }
        return m_text.substr(from, m_at - from);
    }

    std::string m_text;
    std::size_t m_at = 0;
};

}  // namespace

std::string SealedVectorsDir() {
    return LARKVAULT_SEALED_VECTORS_DIR;
}

std::vector<std::string> SealedVectorNames(const std::string& folder) {
    std::vector<std::string> names;
    // With the error_code overload, a missing folder yields no names instead of throwing.
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) {
        if (entry.path().extension() == ".json") {
            names.push_back(entry.path().stem().string());
        }
    }
    // Sorted so the parameterised tests come in the same order each run; stem() has dropped the
    // extension, so a.json gives a.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::uint8_t> ReadBinaryFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open " + path);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TVectorFields ReadVectorFields(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadBinaryFile(path);
    return TFlatJsonReader(std::string(bytes.begin(), bytes.end())).Read();
}

std::vector<std::uint8_t> HexBytes(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    // Reads two hex characters per byte and drops a trailing odd one: "0aff1" gives 0x0A, 0xFF.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::vector<std::uint8_t> VectorPlaintext(std::uint64_t length) {
    std::vector<std::uint8_t> bytes(length);
    for (std::uint64_t i = 0; i < length; ++i) {
        // Byte 0 is 3, byte 1 is 10, and byte 36 wraps: 255 mod 251 gives 4.
        bytes[i] = static_cast<std::uint8_t>((i * 7 + 3) % 251);
    }
    return bytes;
}

void TScriptedSalts::Fill(std::span<std::uint8_t> salt) {
    // Throws when the writer asks for more salts than were scripted, or for a salt of another
    // length than the next one.
    if (m_next >= m_salts.size() || m_salts[m_next].size() != salt.size()) {
        throw std::runtime_error("the test's salts do not match what the writer asks for");
    }
    std::copy(m_salts[m_next].begin(), m_salts[m_next].end(), salt.begin());
    ++m_next;
}

void TCountingSalts::Fill(std::span<std::uint8_t> salt) {
    // The first salt is all 1s, the next all 2s, and so on; the counter wraps from 255 to 0.
    std::fill(salt.begin(), salt.end(), m_next++);
}

}  // namespace larkvault
