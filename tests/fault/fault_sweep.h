#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "cipher/aes_stream_runners.h"
#include "core/files/file_copy.h"

namespace larkvault::test {

// The cipher's chunk: whole files are read and written in steps of it, and so is a
// copy that the kernel cannot make.
inline constexpr std::uint64_t kCipherChunk = std::uint64_t{16} * kStreamChunkBlocks;

// Files large enough to cross every step of what reads and writes them.
inline constexpr std::uint64_t kWholeSize = 2 * kCipherChunk + 100;
inline constexpr std::uint64_t kCopySize = kCopyStepBytes + 100;
// The encrypted forms (PKCS7Padding): a whole file rounded up to the next block, a
// Fast file 16 bytes longer for its head's padding block.
inline constexpr std::uint64_t kSealedWholeSize = (kWholeSize / 16 + 1) * 16;
inline constexpr std::uint64_t kSealedFastSize = kCopySize + 16;

// What one row does with one file, and where the steps of its reads and writes lie.
enum class TFaultKind {
    EncryptWhole,
    DecryptWhole,
    EncryptFast,
    DecryptFast,
    CopyInKernel,
    CopyThroughBuffer
};

inline constexpr TFaultKind kFaultKinds[] = {TFaultKind::EncryptWhole, TFaultKind::DecryptWhole,
                                             TFaultKind::EncryptFast,  TFaultKind::DecryptFast,
                                             TFaultKind::CopyInKernel, TFaultKind::CopyThroughBuffer};

// The name of a sweep's test case.
inline std::string FaultKindName(TFaultKind kind) {
    switch (kind) {
        case TFaultKind::EncryptWhole:
            return "EncryptWholeFile";
        case TFaultKind::DecryptWhole:
            return "DecryptWholeFile";
        case TFaultKind::EncryptFast:
            return "EncryptFastFile";
        case TFaultKind::DecryptFast:
            return "DecryptFastFile";
        case TFaultKind::CopyInKernel:
            return "CopyMadeByTheKernel";
        case TFaultKind::CopyThroughBuffer:
            return "CopyMadeThroughTheProgramsBuffer";
    }
    return "Unknown";
}

struct TFaultSweep {
    TFaultKind Kind;
    bool Decrypt = false;
    bool Fast = false;
    // Copied under a rule with a type list instead of encrypted.
    bool Copy = false;
    bool RefuseKernelCopy = false;
    std::uint64_t PlainSize = 0;
    // Sizes of the file read and of the file written, and the offsets where a step
    // of the reading or writing begins.
    std::uint64_t ReadSize = 0;
    std::vector<std::uint64_t> ReadSteps;
    std::uint64_t WriteSize = 0;
    std::vector<std::uint64_t> WriteSteps;
};

inline TFaultSweep SweepOf(TFaultKind kind) {
    constexpr std::uint64_t c = kCipherChunk;
    constexpr std::uint64_t step = kCopyStepBytes;
    switch (kind) {
        case TFaultKind::EncryptWhole:
            return {.Kind = kind,
                    .PlainSize = kWholeSize,
                    .ReadSize = kWholeSize,
                    .ReadSteps = {c, 2 * c},
                    .WriteSize = kSealedWholeSize,
                    .WriteSteps = {c, 2 * c}};
        case TFaultKind::DecryptWhole:
            return {.Kind = kind,
                    .Decrypt = true,
                    .PlainSize = kWholeSize,
                    .ReadSize = kSealedWholeSize,
                    .ReadSteps = {c, 2 * c},
                    .WriteSize = kWholeSize,
                    .WriteSteps = {c, 2 * c}};
        case TFaultKind::EncryptFast:
            // The head through the cipher, then the rest copied in steps.
            return {.Kind = kind,
                    .Fast = true,
                    .PlainSize = kCopySize,
                    .ReadSize = kCopySize,
                    .ReadSteps = {16, 16 + step},
                    .WriteSize = kSealedFastSize,
                    .WriteSteps = {32, 32 + step}};
        case TFaultKind::DecryptFast:
            return {.Kind = kind,
                    .Decrypt = true,
                    .Fast = true,
                    .PlainSize = kCopySize,
                    .ReadSize = kSealedFastSize,
                    .ReadSteps = {32, 32 + step},
                    .WriteSize = kCopySize,
                    .WriteSteps = {16, 16 + step}};
        case TFaultKind::CopyInKernel:
            return {.Kind = kind,
                    .Copy = true,
                    .PlainSize = kCopySize,
                    .ReadSize = kCopySize,
                    .ReadSteps = {step},
                    .WriteSize = kCopySize,
                    .WriteSteps = {step}};
        case TFaultKind::CopyThroughBuffer:
            return {.Kind = kind,
                    .Copy = true,
                    .RefuseKernelCopy = true,
                    .PlainSize = kWholeSize,
                    .ReadSize = kWholeSize,
                    .ReadSteps = {c, 2 * c},
                    .WriteSize = kWholeSize,
                    .WriteSteps = {c, 2 * c}};
    }
    throw std::invalid_argument("unknown fault kind");
}

// Where a fault is worth trying in a file of `size` bytes moved in `steps`: at its
// first byte, on either side of every step and at its last byte.
inline std::vector<std::uint64_t> FaultPoints(std::uint64_t size, const std::vector<std::uint64_t>& steps) {
    std::vector<std::uint64_t> points{0, 1, size - 1};
    for (const std::uint64_t step : steps) {
        for (const std::uint64_t point : {step - 1, step, step + 1}) {
            if (point < size) {
                points.push_back(point);
            }
        }
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

// The same without the bytes beside each step, for runs that cost a process each;
// the batch's own tests sweep those.
inline std::vector<std::uint64_t> StepPoints(std::uint64_t size, const std::vector<std::uint64_t>& steps) {
    std::vector<std::uint64_t> points{0};
    points.insert(points.end(), steps.begin(), steps.end());
    points.push_back(size - 1);
    return points;
}

// Reads fail as a device does (EIO); writes alternate between a device error and a
// full disk, so that both reach the row.
inline int FaultErrorAt(bool onWrite, std::size_t index) {
    return onWrite && index % 2 == 1 ? ENOSPC : EIO;
}

// Bytes that differ from file to file and block to block, made a word at a time.
inline std::string RandomBytes(std::uint64_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const auto word = static_cast<std::uint32_t>(random());
        for (std::size_t k = 0; k < 4 && i + k < bytes.size(); ++k) {
            bytes[i + k] = static_cast<char>(word >> (8 * k));
        }
    }
    return bytes;
}

}  // namespace larkvault::test
