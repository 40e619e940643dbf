#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "cipher/byte_stream.h"
#include "cipher/secure_buffer.h"

namespace larkvault {

// The chunk buffers of a stream run and the writes of what is in them. Behind, the
// writes run on a second thread, one chunk behind the caller, which reads and
// transforms the next chunk meanwhile; otherwise they run at once. Either way the
// output receives the same writes in the same order, one at a time.
class ChunkWriter final {
public:
    ChunkWriter(ByteStream& out, std::size_t chunkBytes, bool behind);
    // Waits for a write under way; a failure of it is dropped, as only a run that is
    // already failing leaves without Finish().
    ~ChunkWriter();
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    // A buffer of chunkBytes to fill: no write from it is still under way.
    std::uint8_t* Fresh();
    // Writes `bytes` from `data`, which lies in the buffer Fresh() gave last. Raises
    // what an earlier write raised, or EStreamError for a short write.
    void write(const std::uint8_t* data, std::size_t bytes);
    // Waits until everything is written; raises what a write raised.
    void Finish();

private:
    void WriteNow(const std::uint8_t* data, std::size_t bytes);
    void WaitIdle(std::unique_lock<std::mutex>& lock);
    void RethrowFailure();
    void Run();

    ByteStream& m_out;
    // They hold plaintext, so they are wiped when the run ends.
    SecureBuffer<std::uint8_t> m_buffers[2];
    int m_current = 0;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    const std::uint8_t* m_pending = nullptr;
    std::size_t m_pendingBytes = 0;
    bool m_stopping = false;
    std::exception_ptr m_failure;
    std::thread m_thread;  // last: it starts once everything above is ready
};

}  // namespace larkvault
