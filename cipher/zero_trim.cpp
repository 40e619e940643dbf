#include "cipher/zero_trim.h"

#include <algorithm>
#include <vector>

#include "io/stream_errors.h"

namespace larkvault {

void TrimZeroPadding(ByteStream& out, std::uint64_t start) {
    // Scans backwards a chunk at a time rather than a byte at a time: a file that
    // ends in megabytes of zeros would otherwise cost one read per byte.
    constexpr std::uint64_t kChunkBytes = 64 * 1024;
    const std::uint64_t end = out.size();
    std::uint64_t zeros = 0;
    std::vector<std::uint8_t> chunk;
    for (std::uint64_t position = end; position > start;) {
        const auto count = static_cast<std::size_t>(std::min(kChunkBytes, position - start));
        position -= count;
        chunk.resize(count);
        out.seek(position);
        if (out.read(chunk.data(), count) != count) {
            throw EStreamError("Stream read error");
        }
        const auto lastNonZero =
            std::find_if(chunk.rbegin(), chunk.rend(), [](std::uint8_t b) { return b != 0; });
        zeros += static_cast<std::uint64_t>(lastNonZero - chunk.rbegin());
        if (lastNonZero != chunk.rend()) {
            break;
        }
    }
    out.seek(start);
    if (zeros >= 2) {
        out.setSize(end - (zeros - 1));
    }
}

}  // namespace larkvault
