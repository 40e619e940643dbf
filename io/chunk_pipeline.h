#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

#include "io/byte_stream.h"
#include "io/secure_buffer.h"

namespace larkvault {

// The chunk buffers of a stream run, the reads that fill them and the writes of what
// is in them. Reading ahead, a second thread reads the input chunk by chunk ahead of
// the caller; writing behind, a third writes the chunks the caller has handed over,
// up to kWriteBehindChunks of them behind, while the caller transforms the next one.
// Otherwise they run at once in the caller. Either way the streams receive the same
// reads and writes in the same order, one at a time on each stream.
class ChunkPipeline final {
public:
    // `inputBytes`: what the run reads from the input's position, in chunks of
    // `chunkBytes` (the last one shorter).
    ChunkPipeline(ByteStream& in, std::uint64_t inputBytes, ByteStream& out, std::size_t chunkBytes,
                  bool readAhead, bool writeBehind);
    // Stops reading and waits for the writes handed over; a failure of one is dropped,
    // as only a run that is already failing leaves without Finish().
    ~ChunkPipeline();
    ChunkPipeline(const ChunkPipeline&) = delete;
    ChunkPipeline& operator=(const ChunkPipeline&) = delete;

    // Moves to the next chunk's buffer, which no write uses any more, and fills it with
    // the next `bytes` of input: the next chunkBytes, or what is left of inputBytes.
    // Returns how many bytes were read (fewer at the end of the input); raises what the
    // read raised, or what a write raised.
    std::size_t Next(std::size_t bytes);
    std::uint8_t* Buffer() { return m_buffers[m_slot].data(); }
    // Writes `bytes` from `data`, which lies in Buffer(). Raises what an earlier write
    // raised, or EStreamError for a short write.
    void Write(const std::uint8_t* data, std::size_t bytes);
    // Stops reading and waits until everything is written; raises what a write raised.
    void Finish();

private:
    // How many chunks the writer may lag behind the caller: a write that takes longer
    // than usual (the system finding pages) then holds up neither the caller nor the
    // reader, as long as the writes keep up on the whole.
    static constexpr int kWriteBehindChunks = 2;
    static constexpr int kMaxSlots = 2 + kWriteBehindChunks;
    // A chunk is written in one or two parts (the last block of a stream comes apart).
    static constexpr int kMaxWrites = 2 * kMaxSlots;

    struct TWrite {
        const std::uint8_t* data = nullptr;
        std::size_t bytes = 0;
        std::int64_t chunk = 0;
    };

    void WriteNow(const std::uint8_t* data, std::size_t bytes);
    // Whether every write from the buffer of `chunk` (and of the chunks before) is done.
    bool Written(std::int64_t chunk) const;
    void WaitWritten(std::unique_lock<std::mutex>& lock);
    void RethrowWriteFailure();
    void StopReading();
    bool ReaderMayGoOn() const;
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
    // One for each thread that waits, so that a change wakes only the thread it may
    // let go on, and a notify with nobody waiting costs no system call.
    std::condition_variable m_callerWakes;
    std::condition_variable m_readerWakes;
    std::condition_variable m_writerWakes;

    // Reading ahead: chunks read so far, the outcome of each chunk not yet taken, and
    // whether the reading has ended (end of input, a short read or a failure).
    std::int64_t m_readChunks = 0;
    std::uint64_t m_readOffset = 0;
    std::size_t m_got[kMaxSlots] = {};
    std::exception_ptr m_readFailure[kMaxSlots];
    bool m_readEnded = false;
    bool m_stopReading = false;

    // Writing behind: the writes handed over and not yet done, oldest first (the
    // oldest may be under way), in a ring.
    TWrite m_writes[kMaxWrites];
    int m_firstWrite = 0;
    int m_writesQueued = 0;
    bool m_stopWriting = false;
    std::exception_ptr m_writeFailure;

    // Last: they start once everything above is ready.
    std::thread m_reader;
    std::thread m_writer;
};

}  // namespace larkvault
