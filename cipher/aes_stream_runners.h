#pragma once

#include "cipher/aes_block.h"
#include "cipher/aes_stream.h"
#include "io/byte_stream.h"

// The four runners that do the block work of the stream operations, one per direction
// and mode, each for the three round-key record types. They read all of `in` from its
// first byte and write to `out` from its current position; the entry points check the
// streams and prepare the keys before calling them. `progressInterval` is the
// ProgressInterval of the entry points, already checked.
namespace larkvault {

// The runners read, transform and write this many blocks at a time: large enough that
// the system calls cost little beside the copies they make, small enough to stay in
// the CPU's caches between the read, the transform and the write. The sanitizer builds
// choose fewer, so that their tests cross as many chunk boundaries with less data.
#ifndef LARKVAULT_STREAM_CHUNK_BLOCKS
#define LARKVAULT_STREAM_CHUNK_BLOCKS 65536  // 1 MiB
#endif
inline constexpr std::size_t kStreamChunkBlocks = LARKVAULT_STREAM_CHUNK_BLOCKS;

template <class RoundKeys>
void EncryptStreamECB(ByteStream& in, const RoundKeys& roundKeys, ByteStream& out, TPaddingMode padding,
                      const TAESProgressEvent& onProgress, std::uint64_t progressInterval);

template <class RoundKeys>
void DecryptStreamECB(ByteStream& in, const RoundKeys& roundKeys, ByteStream& out, TPaddingMode padding,
                      const TAESProgressEvent& onProgress, std::uint64_t progressInterval);

template <class RoundKeys>
void EncryptStreamCBC(ByteStream& in, const RoundKeys& roundKeys, const TAESBlock& iv, ByteStream& out,
                      TPaddingMode padding, const TAESProgressEvent& onProgress,
                      std::uint64_t progressInterval);

template <class RoundKeys>
void DecryptStreamCBC(ByteStream& in, const RoundKeys& roundKeys, const TAESBlock& iv, ByteStream& out,
                      TPaddingMode padding, const TAESProgressEvent& onProgress,
                      std::uint64_t progressInterval);

}  // namespace larkvault
