#pragma once

#include <array>
#include <cstdint>

// The constant tables of the AES block cipher, computed at compile time from the
// field arithmetic so that no hand-typed hex can hide a wrong entry.
namespace larkvault::aes {

using WordTable = std::array<std::uint32_t, 256>;

namespace detail {

// Multiplication by {02} in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
constexpr std::uint8_t Xtime(std::uint8_t x) {
    return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80u) != 0 ? 0x1bu : 0u));
}

constexpr std::uint8_t GfMultiply(std::uint8_t a, std::uint8_t b) {
    std::uint8_t product = 0;
    while (b != 0) {
        if ((b & 1u) != 0) {
            product ^= a;
        }
        a = Xtime(a);
        b >>= 1;
    }
    return product;
}

// x^254 is the multiplicative inverse of x, and 0 maps to 0 as AES requires.
constexpr std::uint8_t GfInverse(std::uint8_t x) {
    std::uint8_t result = 1;
    for (int i = 0; i < 254; ++i) {
        result = GfMultiply(result, x);
    }
    return x == 0 ? 0 : result;
}

constexpr std::uint8_t Rotl8(std::uint8_t x, int shift) {
    return static_cast<std::uint8_t>((x << shift) | (x >> (8 - shift)));
}

constexpr std::array<std::uint8_t, 256> MakeSBoxBytes() {
    std::array<std::uint8_t, 256> box{};
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t inv = GfInverse(static_cast<std::uint8_t>(x));
        box[x] = static_cast<std::uint8_t>(inv ^ Rotl8(inv, 1) ^ Rotl8(inv, 2) ^ Rotl8(inv, 3) ^
                                           Rotl8(inv, 4) ^ 0x63u);
    }
    return box;
}

inline constexpr std::array<std::uint8_t, 256> kSBoxBytes = MakeSBoxBytes();

constexpr std::array<std::uint8_t, 256> MakeInvSBoxBytes() {
    std::array<std::uint8_t, 256> box{};
    for (int x = 0; x < 256; ++x) {
        box[kSBoxBytes[x]] = static_cast<std::uint8_t>(x);
    }
    return box;
}

inline constexpr std::array<std::uint8_t, 256> kInvSBoxBytes = MakeInvSBoxBytes();

constexpr std::uint32_t PackWord(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return static_cast<std::uint32_t>(b0) | (static_cast<std::uint32_t>(b1) << 8) |
           (static_cast<std::uint32_t>(b2) << 16) | (static_cast<std::uint32_t>(b3) << 24);
}

constexpr WordTable Widen(const std::array<std::uint8_t, 256>& bytes) {
    WordTable table{};
    for (int x = 0; x < 256; ++x) {
        table[x] = bytes[x];
    }
    return table;
}

constexpr WordTable MakeEncTable() {
    WordTable table{};
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t s = kSBoxBytes[x];
        table[x] = PackWord(GfMultiply(s, 2), s, s, GfMultiply(s, 3));
    }
    return table;
}

constexpr WordTable MakeDecTable() {
    WordTable table{};
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t s = kInvSBoxBytes[x];
        table[x] =
            PackWord(GfMultiply(s, 0x0e), GfMultiply(s, 0x09), GfMultiply(s, 0x0d), GfMultiply(s, 0x0b));
    }
    return table;
}

}  // namespace detail

// S-box and inverse S-box, the table value in the low byte of each word.
inline constexpr WordTable kSBox = detail::Widen(detail::kSBoxBytes);
inline constexpr WordTable kInvSBox = detail::Widen(detail::kInvSBoxBytes);

// One round of SubBytes + MixColumns for one byte: S·{02}, S, S, S·{03} from low to high byte.
inline constexpr WordTable kEncTable = detail::MakeEncTable();

// One round of InvSubBytes + InvMixColumns: InvS·{0e}, ·{09}, ·{0d}, ·{0b} from low to high byte.
inline constexpr WordTable kDecTable = detail::MakeDecTable();

inline constexpr std::array<std::uint32_t, 10> kRoundConstants = {0x01, 0x02, 0x04, 0x08, 0x10,
                                                                  0x20, 0x40, 0x80, 0x1b, 0x36};

}  // namespace larkvault::aes
