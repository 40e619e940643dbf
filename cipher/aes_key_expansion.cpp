/*
 * Expands a 16-, 24- or 32-byte AES key into FIPS-197 round-key words, and makes the decryption
 * schedule by applying InvMixColumns to the middle round keys. Each word holds its first key byte
 * in the low 8 bits, so RotWord becomes a right rotation and the byte operations work on that
 * layout. The expansion fills the whole record in groups of Nk words, which is why the 192- and
 * 256-bit records run past the last round key.
 */
#include <bit>

#include "cipher/aes_block.h"
#include "cipher/aes_tables.h"

namespace larkvault {
namespace {

std::uint32_t SubWord(std::uint32_t word) {
    return aes::kSBox[word & 0xffu] | (aes::kSBox[(word >> 8) & 0xffu] << 8) |
           (aes::kSBox[(word >> 16) & 0xffu] << 16) | (aes::kSBox[word >> 24] << 24);
}

template <std::size_t KeyBytes, std::size_t Words>
void ExpandEncryptKey(std::span<const std::uint8_t, KeyBytes> key, std::array<std::uint32_t, Words>& w) {
    constexpr std::size_t kNk = KeyBytes / 4;
    // Words 0..Nk-1 are the key itself, packed low byte first.
    for (std::size_t i = 0; i < kNk; ++i) {
        w[i] = static_cast<std::uint32_t>(key[4 * i]) | (static_cast<std::uint32_t>(key[4 * i + 1]) << 8) |
               (static_cast<std::uint32_t>(key[4 * i + 2]) << 16) |
               (static_cast<std::uint32_t>(key[4 * i + 3]) << 24);
    }
    static_assert(Words % kNk == 0, "the record holds whole groups of Nk words");
    // For AES-192, i takes the values 6, 12, …, 48, so the 54 words form nine whole groups. The
    // round-constant index i/Nk-1 starts at 0.
    for (std::size_t i = kNk; i < Words; i += kNk) {
        // RotWord is a right rotation by 8 bits when the first byte is the low byte.
        w[i] = w[i - kNk] ^ SubWord(std::rotr(w[i - 1], 8)) ^ aes::kRoundConstants[i / kNk - 1];
        for (std::size_t j = 1; j < kNk; ++j) {
            // Only 256-bit keys apply SubWord before the fifth word of each group; j == 4 there is
            // i mod Nk == 4 in FIPS-197.
            const std::uint32_t previous = (kNk == 8 && j == 4) ? SubWord(w[i + j - 1]) : w[i + j - 1];
            w[i + j] = w[i + j - kNk] ^ previous;
        }
    }
}

template <std::size_t KeyBytes, std::size_t Words>
void ExpandDecryptKey(std::span<const std::uint8_t, KeyBytes> key, std::array<std::uint32_t, Words>& w) {
    ExpandEncryptKey(key, w);
    constexpr std::size_t kRounds = kAesRounds<std::array<std::uint32_t, Words>>;
    // Only words 4..4Nr-1 are mixed, which for AES-128 is words 4..39. Round keys 0 and Nr stay as
    // the encryption keys because the inverse cipher adds them without mixing.
    for (std::size_t i = 4; i < 4 * kRounds; ++i) {
        w[i] = AESInvMixColumn(w[i]);
    }
}

// {02} times each of the four bytes of a word at once.
std::uint32_t XtimeWord(std::uint32_t x) {
    // Masking with 0x7f7f7f7f before the shift keeps each byte from carrying into its neighbour. A
    // byte whose top bit was set gets 0x1b, so 0x80 becomes 0x1b and 0x57 becomes 0xae.
    return ((x & 0x7f7f7f7fu) << 1) ^ (((x & 0x80808080u) >> 7) * 0x1bu);
}

}  // namespace

std::uint32_t AESInvMixColumn(std::uint32_t column) {
    // Builds {02}, {04} and {08}, then combines them into {09}, {0b}, {0d} and {0e} for all four
    // bytes at once.
    const std::uint32_t x2 = XtimeWord(column);
    const std::uint32_t x4 = XtimeWord(x2);
    const std::uint32_t x8 = XtimeWord(x4);
    const std::uint32_t x9 = x8 ^ column;
    const std::uint32_t x11 = x9 ^ x2;
    const std::uint32_t x13 = x9 ^ x4;
    const std::uint32_t x14 = x8 ^ x4 ^ x2;
    // Output byte 0 is {0e}a0 ^ {0b}a1 ^ {0d}a2 ^ {09}a3; the rotations line up the other bytes.
    return x14 ^ std::rotr(x11, 8) ^ std::rotr(x13, 16) ^ std::rotr(x9, 24);
}

void AESExpandEncryptKey(TAESKey128 key, TAESRoundKeys128& roundKeys) {
    ExpandEncryptKey(key, roundKeys);
}
void AESExpandEncryptKey(TAESKey192 key, TAESRoundKeys192& roundKeys) {
    ExpandEncryptKey(key, roundKeys);
}
void AESExpandEncryptKey(TAESKey256 key, TAESRoundKeys256& roundKeys) {
    ExpandEncryptKey(key, roundKeys);
}

void AESExpandDecryptKey(TAESKey128 key, TAESRoundKeys128& roundKeys) {
    ExpandDecryptKey(key, roundKeys);
}
void AESExpandDecryptKey(TAESKey192 key, TAESRoundKeys192& roundKeys) {
    ExpandDecryptKey(key, roundKeys);
}
void AESExpandDecryptKey(TAESKey256 key, TAESRoundKeys256& roundKeys) {
    ExpandDecryptKey(key, roundKeys);
}

}  // namespace larkvault
