#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "io/byte_stream.h"
#include "io/stream_errors.h"

namespace larkvault {

// Chunks in flight per thread: enough to keep every thread busy while the caller
// reads and writes a batch, few enough that a thread holds at most about 256 KiB.
inline constexpr std::size_t kChunksPerThread = 4;
// No more threads than this, whatever the caller asks: the memory stays bounded.
inline constexpr unsigned kMaxChunkThreads = 64;

// How many threads a file of `chunks` chunks is sealed or opened on.
unsigned ChunkThreads(unsigned asked, std::uint64_t chunks);

// Reads until `bytes` is full or the stream ends; returns how many bytes were read.
std::size_t ReadUpTo(ByteStream& stream, std::span<std::uint8_t> bytes);
// Writes all of `bytes`; raises EStreamError naming `fileName` when the stream refuses some.
void WriteAll(ByteStream& stream, std::span<const std::uint8_t> bytes, const std::string& fileName);

}  // namespace larkvault
