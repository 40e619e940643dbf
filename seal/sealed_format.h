#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "seal/seal_parameters.h"

// The bytes of a sealed file's header and the bounds a reader accepts.
namespace larkvault {

inline constexpr std::array<std::uint8_t, 8> kSealedMagic = {0x89, 0x4C, 0x56, 0x53, 0x0D, 0x0A, 0x1A, 0x0A};
inline constexpr std::uint8_t kSealedVersion = 1;
inline constexpr std::uint8_t kSealedArgon2id = 1;
inline constexpr std::uint8_t kSealedAes256Gcm = 1;

inline constexpr std::size_t kBatchSaltBytes = 16;
inline constexpr std::size_t kFileSaltBytes = 32;
inline constexpr std::size_t kSealKeyBytes = 32;
inline constexpr std::size_t kKeyCheckBytes = 16;
inline constexpr std::size_t kHeaderMacBytes = 32;
inline constexpr std::size_t kGcmTagBytes = 16;
// The header's bytes that the header MAC covers, and the whole header with the MAC.
inline constexpr std::size_t kMacCoveredBytes = 92;
inline constexpr std::size_t kSealedHeaderBytes = 124;

inline constexpr std::size_t kSealChunkBytes = 65536;
inline constexpr std::size_t kSealedChunkBytes = kSealChunkBytes + kGcmTagBytes;

inline constexpr std::size_t kMinRecordName = 1;
inline constexpr std::size_t kMaxRecordName = 1024;
// The record's plaintext beside the name: its length, the time and the plaintext length.
inline constexpr std::size_t kRecordFixedBytes = 2 + 8 + 4 + 8;
inline constexpr std::uint32_t kMinRecordBytes = kRecordFixedBytes + kMinRecordName + kGcmTagBytes;
inline constexpr std::uint32_t kMaxRecordBytes = kRecordFixedBytes + kMaxRecordName + kGcmTagBytes;
inline constexpr std::uint32_t kMaxNanoseconds = 999'999'999;

// What a reader accepts of a header's derivation parameters; beyond them a hostile
// file could ask for more memory and time than a reader should give.
inline constexpr std::uint32_t kMinMemoryKiB = 19456;
inline constexpr std::uint32_t kMaxMemoryKiB = 262144;
inline constexpr std::uint32_t kMinPasses = 1;
inline constexpr std::uint32_t kMaxPasses = 6;
inline constexpr std::uint32_t kMinLanes = 1;
inline constexpr std::uint32_t kMaxLanes = 8;

// Whether `bytes`, the start of a file, begin with the sealed magic: such a file is
// opened as sealed, any other by the compatible format's route.
bool IsSealedStart(std::span<const std::uint8_t> bytes);

// The fields of a header, as read or about to be written.
struct TSealedHeader {
    std::uint8_t version = kSealedVersion;
    std::uint8_t keyDerivation = kSealedArgon2id;
    std::uint8_t cipher = kSealedAes256Gcm;
    std::uint8_t flags = 0;
    TSealParameters parameters;
    std::array<std::uint8_t, kBatchSaltBytes> batchSalt{};
    std::array<std::uint8_t, kFileSaltBytes> fileSalt{};
    std::uint32_t recordBytes = 0;
    std::array<std::uint8_t, kKeyCheckBytes> keyCheck{};
    std::array<std::uint8_t, kHeaderMacBytes> mac{};
};

using TSealedHeaderBytes = std::array<std::uint8_t, kSealedHeaderBytes>;

TSealedHeaderBytes EncodeSealedHeader(const TSealedHeader& header);
TSealedHeader DecodeSealedHeader(const TSealedHeaderBytes& bytes);
// Whether the version, algorithms, flags, parameters and record length are ones this
// reader knows and accepts.
bool IsSupportedHeader(const TSealedHeader& header);

// How many chunks a plaintext of `length` bytes is cut into (at least one).
std::uint64_t SealChunkCount(std::uint64_t length);
// The sealed file's size for that plaintext and a record of `recordBytes`; false when
// it passes 2^64 (no file is that long).
bool SealedFileSize(std::uint64_t length, std::uint32_t recordBytes, std::uint64_t& size);

// Big-endian integers, as every integer of the format is written.
void PutBigEndian(std::uint64_t value, std::span<std::uint8_t> to);
std::uint64_t GetBigEndian(std::span<const std::uint8_t> from);

}  // namespace larkvault
