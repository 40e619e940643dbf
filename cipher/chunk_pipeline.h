#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

#include "cipher/byte_stream.h"
#include "cipher/secure_buffer.h"

namespace larkvault {

// The chunk buffers of a stream run, the reads that fill them and the writes of what
// is in them. Reading ahead, a second thread reads the input chunk by chunk up to two
// chunks ahead of the caller; writing behind, a third writes each chunk while the
// caller transforms the next one. Otherwise they run at once in the caller. Either way
// the streams receive the same reads and writes in the same order, one at a time on
// each stream.
class ChunkPipeline final {
public:
    // `inputBytes`: what the run reads from the input's position, in chunks of
    // `chunkBytes` (the last one shorter).
    ChunkPipeline(ByteStream& in, std::uint64_t inputBytes, ByteStream& out, std::size_t chunkBytes,
                  bool readAhead, bool writeBehind);
    // Stops reading and waits for a write under way; a failure of it is dropped, as only
    // a run that is already failing leaves without Finish().
    ~ChunkPipeline();
    ChunkPipeline(const ChunkPipeline&) = delete;
    ChunkPipeline& operator=(const ChunkPipeline&) = delete;

    // Moves to the next chunk's buffer, which no write uses any more, and fills it with
    // the next `bytes` of input: the next chunkBytes, or what is left of inputBytes.
    // Returns how many bytes were read (fewer at the end of the input); raises what the
    // read raised.
    std::size_t Next(std::size_t bytes);
    std::uint8_t* Buffer() { return m_buffers[m_slot].data(); }
    // Writes `bytes` from `data`, which lies in Buffer(). Raises what an earlier write
    // raised, or EStreamError for a short write.
    void write(const std::uint8_t* data, std::size_t bytes);
    // Stops reading and waits until everything is written; raises what a write raised.
    void Finish();

private:
    static constexpr int kMaxSlots = 3;

    void WriteNow(const std::uint8_t* data, std::size_t bytes);
    void WaitWritten(std::unique_lock<std::mutex>& lock);
    void RethrowWriteFailure();
    void StopReading();
    void ReadAhead();
    void WriteBehind();

    ByteStream& m_in;
    ByteStream& m_out;
    const std::uint64_t m_inputBytes;
    const std::size_t m_chunkBytes;
    const bool m_readAhead;
    const int m_slots;
    // They hold plaintext, so they are wiped when the run ends.
    SecureBuffer<std::uint8_t> m_buffers[kMaxSlots];
    int m_slot = 0;
    // The chunk the caller holds (chunk k lies in buffer k % m_slots).
    std::int64_t m_taken = -1;

    std::mutex m_mutex;
    std::condition_variable m_changed;

    // Reading ahead: chunks read so far, the outcome of each chunk not yet taken, and
    // whether the reading has ended (end of input, a short read or a failure).
    std::int64_t m_readChunks = 0;
    std::uint64_t m_readOffset = 0;
    std::size_t m_got[kMaxSlots] = {};
    std::exception_ptr m_readFailure[kMaxSlots];
    bool m_readEnded = false;
    bool m_stopReading = false;

    // Writing behind: the write handed over and not yet done, and from which chunk.
    const std::uint8_t* m_pending = nullptr;
    std::size_t m_pendingBytes = 0;
    std::int64_t m_pendingChunk = 0;
    bool m_stopWriting = false;
    std::exception_ptr m_writeFailure;

    // Last: they start once everything above is ready.
    std::thread m_reader;
    std::thread m_writer;
};

}  // namespace larkvault
