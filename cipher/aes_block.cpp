/*
 * Encrypts and decrypts one 16-byte block with table-driven AES for 128-, 192- and 256-bit
 * round-key records. The block is loaded as four column words, whitened with one round key, run
 * through Nr-1 full rounds, then finished with a round that uses only S-box bytes. Each full round
 * combines SubBytes, ShiftRows and MixColumns through one table and three rotations. Decryption
 * follows the equivalent inverse cipher, so it needs the record made by AESExpandDecryptKey, not
 * the encryption record.
 */
#include "cipher/aes_block.h"

#include <bit>
#include <cstring>
#include <utility>

#include "cipher/aes_tables.h"

namespace larkvault {
namespace {

using Words = std::array<std::uint32_t, 4>;

// Byte index 0 is the low byte, which LoadWords fills from the column's first byte in memory; for
// example, ByteOf(0x0A0B0C0D, 1) is 0x0C.
[[gnu::always_inline]] inline std::uint32_t ByteOf(std::uint32_t word, int index) {
    return (word >> (8 * index)) & 0xffu;
}

// Column c of the state is bytes 4c..4c+3 with the first byte in the low 8 bits, the same layout
// as the key-schedule words. The swap on big-endian hosts keeps that layout, so the output bytes
// do not depend on the host.
[[gnu::always_inline]] inline Words LoadWords(const TAESBlock& block) {
    Words words;
    std::memcpy(words.data(), block.data(), sizeof words);
    if constexpr (std::endian::native == std::endian::big) {
        for (auto& word : words) {
            word = __builtin_bswap32(word);
        }
    }
    return words;
}

// Takes the words by value because on big-endian hosts it swaps them before copying them out.
[[gnu::always_inline]] inline void StoreWords(Words words, TAESBlock& block) {
    if constexpr (std::endian::native == std::endian::big) {
        for (auto& word : words) {
            word = __builtin_bswap32(word);
        }
    }
    std::memcpy(block.data(), words.data(), sizeof words);
}

// SubBytes, ShiftRows and MixColumns with one table and rotations, then AddRoundKey.
[[gnu::always_inline]] inline Words EncryptRound(const Words& s, const std::uint32_t* rk) {
    Words t;
    for (int c = 0; c < 4; ++c) {
        // Row r of output column c comes from input column (c+r) mod 4, which is ShiftRows.
        // Rotating a table entry left by 8r bits lines it up for row r. Writing into t rather than
        // s keeps every read on the previous state.
        t[c] = aes::kEncTable[ByteOf(s[c], 0)] ^ std::rotl(aes::kEncTable[ByteOf(s[(c + 1) % 4], 1)], 8) ^
               std::rotl(aes::kEncTable[ByteOf(s[(c + 2) % 4], 2)], 16) ^
               std::rotl(aes::kEncTable[ByteOf(s[(c + 3) % 4], 3)], 24) ^ rk[c];
    }
    return t;
}

[[gnu::always_inline]] inline Words DecryptRound(const Words& s, const std::uint32_t* rk) {
    Words t;
    for (int c = 0; c < 4; ++c) {
        // InvShiftRows takes row r from column (c-r) mod 4, written as c+3, c+2 and c+1 for rows 1
        // to 3. The rk passed in must already have InvMixColumns applied.
        t[c] = aes::kDecTable[ByteOf(s[c], 0)] ^ std::rotl(aes::kDecTable[ByteOf(s[(c + 3) % 4], 1)], 8) ^
               std::rotl(aes::kDecTable[ByteOf(s[(c + 2) % 4], 2)], 16) ^
               std::rotl(aes::kDecTable[ByteOf(s[(c + 1) % 4], 3)], 24) ^ rk[c];
    }
    return t;
}

// The rounds are expanded at compile time, so each key size gets straight-line code.
template <class RoundKeys, std::size_t... Round>
[[gnu::always_inline]] inline void EncryptBlock(const TAESBlock& in, const RoundKeys& rk, TAESBlock& out,
                                                std::index_sequence<Round...>) {
    constexpr int kRounds = kAesRounds<RoundKeys>;
    Words s = LoadWords(in);
    for (int c = 0; c < 4; ++c) {
        // Initial AddRoundKey with round key 0, words 0..3.
        s[c] ^= rk[c];
    }
    ((s = EncryptRound(s, &rk[4 * (Round + 1)])), ...);
    // The fold above has run rounds 1..Nr-1. For AES-128, Round runs 0..8, so words 4..39 feed
    // those rounds and words 40..43 feed this last round, which has no MixColumns.
    Words t;
    for (int c = 0; c < 4; ++c) {
        t[c] =
            (aes::kSBox[ByteOf(s[c], 0)] | (aes::kSBox[ByteOf(s[(c + 1) % 4], 1)] << 8) |
             (aes::kSBox[ByteOf(s[(c + 2) % 4], 2)] << 16) | (aes::kSBox[ByteOf(s[(c + 3) % 4], 3)] << 24)) ^
            rk[4 * kRounds + c];
    }
    StoreWords(t, out);
}

template <class RoundKeys, std::size_t... Round>
[[gnu::always_inline]] inline void DecryptBlock(const TAESBlock& in, const RoundKeys& rk, TAESBlock& out,
                                                std::index_sequence<Round...>) {
    constexpr int kRounds = kAesRounds<RoundKeys>;
    Words s = LoadWords(in);
    for (int c = 0; c < 4; ++c) {
        // Decryption starts from the last round key, words 4Nr..4Nr+3.
        s[c] ^= rk[4 * kRounds + c];
    }
    ((s = DecryptRound(s, &rk[4 * (kRounds - 1 - static_cast<int>(Round))])), ...);
    // The fold walks round keys backwards: Round 0 uses key Nr-1, so AES-256 uses keys 13 down to
    // 1. This last round uses round key 0, which AESExpandDecryptKey leaves unmixed.
    Words t;
    for (int c = 0; c < 4; ++c) {
        t[c] = (aes::kInvSBox[ByteOf(s[c], 0)] | (aes::kInvSBox[ByteOf(s[(c + 3) % 4], 1)] << 8) |
                (aes::kInvSBox[ByteOf(s[(c + 2) % 4], 2)] << 16) |
                (aes::kInvSBox[ByteOf(s[(c + 1) % 4], 3)] << 24)) ^
               rk[c];
    }
    StoreWords(t, out);
}

// Gives 9, 11 or 13 middle rounds for 128-, 192- and 256-bit records.
template <class RoundKeys>
using MiddleRounds = std::make_index_sequence<kAesRounds<RoundKeys> - 1>;

}  // namespace

// The record type fixes the round count at compile time, so each overload gets its own
// straight-line code.
void AESEncryptBlock(const TAESBlock& in, const TAESRoundKeys128& roundKeys, TAESBlock& out) {
    EncryptBlock(in, roundKeys, out, MiddleRounds<TAESRoundKeys128>{});
}

void AESEncryptBlock(const TAESBlock& in, const TAESRoundKeys192& roundKeys, TAESBlock& out) {
    EncryptBlock(in, roundKeys, out, MiddleRounds<TAESRoundKeys192>{});
}

void AESEncryptBlock(const TAESBlock& in, const TAESRoundKeys256& roundKeys, TAESBlock& out) {
    EncryptBlock(in, roundKeys, out, MiddleRounds<TAESRoundKeys256>{});
}

// Output is correct only with the record from AESExpandDecryptKey for the same key.
void AESDecryptBlock(const TAESBlock& in, const TAESRoundKeys128& roundKeys, TAESBlock& out) {
    DecryptBlock(in, roundKeys, out, MiddleRounds<TAESRoundKeys128>{});
}

void AESDecryptBlock(const TAESBlock& in, const TAESRoundKeys192& roundKeys, TAESBlock& out) {
    DecryptBlock(in, roundKeys, out, MiddleRounds<TAESRoundKeys192>{});
}

void AESDecryptBlock(const TAESBlock& in, const TAESRoundKeys256& roundKeys, TAESBlock& out) {
    DecryptBlock(in, roundKeys, out, MiddleRounds<TAESRoundKeys256>{});
}

}  // namespace larkvault
