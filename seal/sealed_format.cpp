/*
 * Lays out the sealed header as big-endian fields at fixed offsets and reads it back. Also decides
 * whether a decoded header is one this reader accepts, and computes the chunk count and sealed
 * size for a plaintext length. Encoding and decoding check nothing themselves; IsSupportedHeader
 * is where a decoded header's values are bounded.
 */
#include "seal/sealed_format.h"

#include <algorithm>

namespace larkvault {

namespace {

// Where each field of the header lies.
constexpr std::size_t kVersionAt = 8;
constexpr std::size_t kKeyDerivationAt = 9;
constexpr std::size_t kCipherAt = 10;
constexpr std::size_t kFlagsAt = 11;
constexpr std::size_t kMemoryAt = 12;
constexpr std::size_t kPassesAt = 16;
constexpr std::size_t kLanesAt = 20;
constexpr std::size_t kBatchSaltAt = 24;
constexpr std::size_t kFileSaltAt = 40;
constexpr std::size_t kRecordBytesAt = 72;
constexpr std::size_t kKeyCheckAt = 76;
// The MAC's offset equals kMacCoveredBytes (92), and its 32 bytes end at 124, kSealedHeaderBytes.
// The fields from the magic to the key check leave no gap between them.
constexpr std::size_t kMacAt = 92;

std::uint32_t GetUint32At(const TSealedHeaderBytes& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(GetBigEndian(std::span(bytes).subspan(at, 4)));
}

}  // namespace

void PutBigEndian(std::uint64_t value, std::span<std::uint8_t> to) {
    // Fills the span from its last byte backwards and keeps only as many low bytes as the span
    // holds. For example, 0x0102 into two bytes gives 01 02, and into one byte gives 02.
    for (std::size_t i = to.size(); i-- > 0;) {
        to[i] = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

std::uint64_t GetBigEndian(std::span<const std::uint8_t> from) {
    std::uint64_t value = 0;
    for (std::uint8_t byte : from) {
        value = (value << 8) | byte;
    }
    return value;
}

// A span shorter than the magic is never a sealed start.
bool IsSealedStart(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kSealedMagic.size() &&
           std::equal(kSealedMagic.begin(), kSealedMagic.end(), bytes.begin());
}

TSealedHeaderBytes EncodeSealedHeader(const TSealedHeader& header) {
    TSealedHeaderBytes bytes{};
    std::span<std::uint8_t> out(bytes);
    std::copy(kSealedMagic.begin(), kSealedMagic.end(), bytes.begin());
    bytes[kVersionAt] = header.version;
    bytes[kKeyDerivationAt] = header.keyDerivation;
    bytes[kCipherAt] = header.cipher;
    bytes[kFlagsAt] = header.flags;
    PutBigEndian(header.parameters.memoryKiB, out.subspan(kMemoryAt, 4));
    PutBigEndian(header.parameters.passes, out.subspan(kPassesAt, 4));
    PutBigEndian(header.parameters.lanes, out.subspan(kLanesAt, 4));
    std::copy(header.batchSalt.begin(), header.batchSalt.end(), bytes.begin() + kBatchSaltAt);
    std::copy(header.fileSalt.begin(), header.fileSalt.end(), bytes.begin() + kFileSaltAt);
    PutBigEndian(header.recordBytes, out.subspan(kRecordBytesAt, 4));
    std::copy(header.keyCheck.begin(), header.keyCheck.end(), bytes.begin() + kKeyCheckAt);
    std::copy(header.mac.begin(), header.mac.end(), bytes.begin() + kMacAt);
    return bytes;
}

// Copies the fields out with no checks; call IsSupportedHeader before using any of them.
TSealedHeader DecodeSealedHeader(const TSealedHeaderBytes& bytes) {
    TSealedHeader header;
    header.version = bytes[kVersionAt];
    header.keyDerivation = bytes[kKeyDerivationAt];
    header.cipher = bytes[kCipherAt];
    header.flags = bytes[kFlagsAt];
    header.parameters.memoryKiB = GetUint32At(bytes, kMemoryAt);
    header.parameters.passes = GetUint32At(bytes, kPassesAt);
    header.parameters.lanes = GetUint32At(bytes, kLanesAt);
    std::copy_n(bytes.begin() + kBatchSaltAt, kBatchSaltBytes, header.batchSalt.begin());
    std::copy_n(bytes.begin() + kFileSaltAt, kFileSaltBytes, header.fileSalt.begin());
    header.recordBytes = GetUint32At(bytes, kRecordBytesAt);
    std::copy_n(bytes.begin() + kKeyCheckAt, kKeyCheckBytes, header.keyCheck.begin());
    std::copy_n(bytes.begin() + kMacAt, kHeaderMacBytes, header.mac.begin());
    return header;
}

bool IsSupportedHeader(const TSealedHeader& header) {
    const TSealParameters& p = header.parameters;
    // With kRecordFixedBytes at 22, recordBytes must lie between 22 + 1 + 16 = 39 and 22 + 1024 +
    // 16 = 1062. These are the sizes of records with the shortest and the longest names.
    return header.version == kSealedVersion && header.keyDerivation == kSealedArgon2id &&
           header.cipher == kSealedAes256Gcm && header.flags == 0 && p.memoryKiB >= kMinMemoryKiB &&
           p.memoryKiB <= kMaxMemoryKiB && p.passes >= kMinPasses && p.passes <= kMaxPasses &&
           p.lanes >= kMinLanes && p.lanes <= kMaxLanes && header.recordBytes >= kMinRecordBytes &&
           header.recordBytes <= kMaxRecordBytes;
}

std::uint64_t SealChunkCount(std::uint64_t length) {
    // An empty plaintext still takes one chunk; 65536 bytes make 1 chunk and 65537 make 2.
    return length == 0 ? 1 : length / kSealChunkBytes + (length % kSealChunkBytes != 0 ? 1 : 0);
}

bool SealedFileSize(std::uint64_t length, std::uint32_t recordBytes, std::uint64_t& size) {
    // Even 2^64 - 1 bytes make at most 2^48 chunks, so only adding length can overflow. For
    // example, length 100 with a 40-byte record gives 100 + 16 + 124 + 40 = 280.
    const std::uint64_t tags = SealChunkCount(length) * kGcmTagBytes;  // at most 2^52
    return !__builtin_add_overflow(length, tags + kSealedHeaderBytes + recordBytes, &size);
}

}  // namespace larkvault
