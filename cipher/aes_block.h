#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>

// The AES block cipher (FIPS-197) on one 16-byte block, portable code.
namespace larkvault {

// Byte i is byte i of the FIPS-197 input or output sequence.
using TAESBlock = std::array<std::uint8_t, 16>;
inline constexpr std::size_t kAesBlockSize = std::tuple_size_v<TAESBlock>;

// Key-schedule words w[i], first byte in the low 8 bits; round key r is words 4r..4r+3.
// The 192- and 256-bit records hold the whole last group of 6 or 8 words the expansion
// makes, so they are longer than the rounds need.
using TAESRoundKeys128 = std::array<std::uint32_t, 44>;
using TAESRoundKeys192 = std::array<std::uint32_t, 54>;
using TAESRoundKeys256 = std::array<std::uint32_t, 64>;

using TAESKey128 = std::span<const std::uint8_t, 16>;
using TAESKey192 = std::span<const std::uint8_t, 24>;
using TAESKey256 = std::span<const std::uint8_t, 32>;

// Number of rounds for a round-key record type.
template <class RoundKeys>
inline constexpr int kAesRounds = 0;
template <>
inline constexpr int kAesRounds<TAESRoundKeys128> = 10;
template <>
inline constexpr int kAesRounds<TAESRoundKeys192> = 12;
template <>
inline constexpr int kAesRounds<TAESRoundKeys256> = 14;

// Key length in bytes for a round-key record type: 16, 24 or 32.
template <class RoundKeys>
inline constexpr std::size_t kAesKeyBytes = static_cast<std::size_t>(kAesRounds<RoundKeys> - 6) * 4;

void AESExpandEncryptKey(TAESKey128 key, TAESRoundKeys128& roundKeys);
void AESExpandEncryptKey(TAESKey192 key, TAESRoundKeys192& roundKeys);
void AESExpandEncryptKey(TAESKey256 key, TAESRoundKeys256& roundKeys);

// Round keys for the equivalent inverse cipher: the encryption keys with InvMixColumns
// applied to round keys 1..Nr-1. Only for AESDecryptBlock.
void AESExpandDecryptKey(TAESKey128 key, TAESRoundKeys128& roundKeys);
void AESExpandDecryptKey(TAESKey192 key, TAESRoundKeys192& roundKeys);
void AESExpandDecryptKey(TAESKey256 key, TAESRoundKeys256& roundKeys);

void AESEncryptBlock(const TAESBlock& in, const TAESRoundKeys128& roundKeys, TAESBlock& out);
void AESEncryptBlock(const TAESBlock& in, const TAESRoundKeys192& roundKeys, TAESBlock& out);
void AESEncryptBlock(const TAESBlock& in, const TAESRoundKeys256& roundKeys, TAESBlock& out);

void AESDecryptBlock(const TAESBlock& in, const TAESRoundKeys128& roundKeys, TAESBlock& out);
void AESDecryptBlock(const TAESBlock& in, const TAESRoundKeys192& roundKeys, TAESBlock& out);
void AESDecryptBlock(const TAESBlock& in, const TAESRoundKeys256& roundKeys, TAESBlock& out);

// InvMixColumns of one column held as a little-endian word.
std::uint32_t AESInvMixColumn(std::uint32_t column);

}  // namespace larkvault
