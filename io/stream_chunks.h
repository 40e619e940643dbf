#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "io/chunk_pipeline.h"
#include "io/memory_stream.h"

namespace larkvault {

// Where the chunks of a stream run come from and where they go. A stream in memory is
// read and written where its bytes lie, so that the kernel, reading the input and
// writing the output, moves every byte once; any other stream is read into and
// written from the chunk buffers of a ChunkPipeline, and transformed there in place.
class StreamChunks final {
public:
    // The run reads `inputBytes` from `in` and writes `outputBytes` to `out`, in chunks
    // of at most `chunkBytes`; `slowTransform`: the transform takes long enough that
    // reading a slow input ahead of it pays.
    StreamChunks(ByteStream& in, std::uint64_t inputBytes, ByteStream& out, std::uint64_t outputBytes,
                 std::size_t chunkBytes, bool slowTransform);
    // Leaves out of the output what was not committed.
    ~StreamChunks();
    StreamChunks(const StreamChunks&) = delete;
    StreamChunks& operator=(const StreamChunks&) = delete;

    // Starts the next chunk: reads up to `bytes` of input, now at Source(), and makes
    // room for `capacity` bytes of output at Target(), which may be Source() itself.
    // Returns how many bytes were read.
    std::size_t Next(std::size_t bytes, std::size_t capacity);
    const std::uint8_t* Source() const { return m_source; }
    std::uint8_t* Target() const { return m_target; }

    // Puts the `bytes` at `data`, which lie in Target() right after what was committed
    // from it before, into the output. Raises what an earlier write raised.
    void Commit(const std::uint8_t* data, std::size_t bytes);
    // Waits until everything committed is written; raises what a write raised.
    void Finish();

private:
    void DropUncommitted();

    ByteStream& m_in;
    // Null for a stream that is not in memory, and for both when they are one stream.
    MemoryStream* m_memoryIn = nullptr;
    MemoryStream* m_memoryOut = nullptr;
    // For an output that is not in memory.
    std::optional<ChunkPipeline> m_pipeline;
    const std::uint8_t* m_source = nullptr;
    std::uint8_t* m_target = nullptr;
    // An output in memory: where the current chunk starts, and where what was committed ends.
    std::uint64_t m_chunkStart = 0;
    std::uint64_t m_committedEnd = 0;
};

}  // namespace larkvault
