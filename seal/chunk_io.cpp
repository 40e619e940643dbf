/*
 * Turns a stream's partial reads and writes into whole ones, and picks the thread count for chunk
 * work.
 */
#include "seal/chunk_io.h"

#include <algorithm>

namespace larkvault {

unsigned ChunkThreads(unsigned asked, std::uint64_t chunks) {
    // Asking for 0 threads counts as 1, and the result is capped by kMaxChunkThreads and by the
    // chunk count. So 8 asked for 3 chunks gives 3, and 0 chunks still give 1 thread.
    const std::uint64_t threads = std::min<std::uint64_t>({std::max(asked, 1u), kMaxChunkThreads, chunks});
    return static_cast<unsigned>(std::max<std::uint64_t>(threads, 1));
}

std::size_t ReadUpTo(ByteStream& stream, std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t got = stream.read(bytes.data() + done, bytes.size() - done);
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

void WriteAll(ByteStream& stream, std::span<const std::uint8_t> bytes, const std::string& fileName) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t put = stream.write(bytes.data() + done, bytes.size() - done);
        if (put == 0) {
            throw EStreamError("could not write all of " + fileName);
        }
        done += put;
    }
}

}  // namespace larkvault
