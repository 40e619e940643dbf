#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "seal/seal_parameters.h"
#include "seal/sealed_facts.h"

namespace larkvault {

// The known-answer files of the sealed format, read from the folder beside the
// repository at run time.
std::string SealedVectorsDir();
// The vectors' names in `folder` (none when it is missing).
std::vector<std::string> SealedVectorNames(const std::string& folder);
std::vector<std::uint8_t> ReadBinaryFile(const std::string& path);

// A vector's description: a flat JSON object of strings and numbers.
using TVectorFields = std::map<std::string, std::string>;
TVectorFields ReadVectorFields(const std::string& path);
std::vector<std::uint8_t> HexBytes(const std::string& hex);

// The plaintext every vector uses: byte i is (i * 7 + 3) mod 251.
std::vector<std::uint8_t> VectorPlaintext(std::uint64_t length);

// Salts given in order, as a writer asks for them: the batch salt, then each file's.
class TScriptedSalts final : public TSealSaltSource {
public:
    explicit TScriptedSalts(std::vector<std::vector<std::uint8_t>> salts) : m_salts(std::move(salts)) {}
    void Fill(std::span<std::uint8_t> salt) override;

private:
    std::vector<std::vector<std::uint8_t>> m_salts;
    std::size_t m_next = 0;
};

// Counting salts: each salt is a run of one byte value, the next value for the next salt.
class TCountingSalts final : public TSealSaltSource {
public:
    void Fill(std::span<std::uint8_t> salt) override;

private:
    std::uint8_t m_next = 1;
};

// The small parameters the vectors use, to keep tests fast.
inline constexpr TSealParameters kTestParameters{19456, 2, 1};

}  // namespace larkvault
