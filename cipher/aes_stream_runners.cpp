#include "cipher/aes_stream_runners.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "cipher/aes_kernels.h"
#include "cipher/block_padding.h"
#include "cipher/cipher_errors.h"
#include "io/secure_buffer.h"
#include "io/stream_chunks.h"
#include "io/stream_errors.h"

// The runners behave as if they read, transformed, wrote and reported one block at a
// time: the same bytes, the same callbacks, and a Cancel or a callback exception at a
// report leaves exactly the blocks up to its Position written. They get there in
// chunks: read a chunk, transform it with the many-block kernels, then report its
// blocks and write what was reported (StreamChunks decides where each chunk lies).
namespace larkvault {
namespace {

class Progress {
public:
    Progress(const TAESProgressEvent& event, std::int64_t max, std::uint64_t interval)
        : m_event(event),
          m_max(max),
          m_interval(static_cast<std::int64_t>(interval)),
          m_next(std::min(m_interval, m_max)) {}

    // The call with Position 0; false when it asked to cancel.
    bool Start() {
        if (m_event) {
            m_event(m_cancel, 0, m_max, 0);
        }
        return !m_cancel;
    }

    // Moves on by `blocks` blocks, calling back at every multiple of the interval and at
    // Max on the way; returns how many blocks lie up to the last call (all of them
    // unless it cancelled). The position moves before each call, so a callback that
    // throws leaves Position() at the block it was told about.
    std::size_t Report(std::size_t blocks) {
        const std::int64_t from = m_position;
        const std::int64_t end = m_position + static_cast<std::int64_t>(kAesBlockSize * blocks);
        if (m_event) {
            while (m_next <= end) {
                m_position = m_next;
                m_next = m_position == m_max ? kNoMoreCalls : std::min(m_position + m_interval, m_max);
                m_event(m_cancel, 0, m_max, m_position);
                if (m_cancel) {
                    return static_cast<std::size_t>(m_position - from) / kAesBlockSize;
                }
            }
        }
        m_position = end;
        return blocks;
    }

    bool Cancelled() const { return m_cancel; }
    std::int64_t Position() const { return m_position; }

private:
    static constexpr std::int64_t kNoMoreCalls = std::numeric_limits<std::int64_t>::max();

    const TAESProgressEvent& m_event;
    const std::int64_t m_max;
    const std::int64_t m_interval;
    // The position of the next call.
    std::int64_t m_next;
    std::int64_t m_position = 0;
    bool m_cancel = false;
};

// Reports `blocks` blocks of output, transformed already at `data` in the chunk's
// target, then commits those reported; the last of them contributes only
// `lastBlockBytes`. A block counts as written before the callback that reports it, so
// a callback that throws leaves the blocks it reports written too. Returns true when
// the callback cancelled.
bool ReportAndCommit(StreamChunks& chunks, const std::uint8_t* data, std::size_t blocks, Progress& progress,
                     std::size_t lastBlockBytes = kAesBlockSize) {
    auto bytesOf = [&](std::size_t reported) {
        return reported == blocks ? kAesBlockSize * (blocks - 1) + lastBlockBytes : kAesBlockSize * reported;
    };
    if (blocks == 0) {
        return false;
    }
    const std::int64_t before = progress.Position();
    std::size_t reported = 0;
    try {
        reported = progress.Report(blocks);
    } catch (...) {
        chunks.Commit(data, bytesOf(static_cast<std::size_t>(progress.Position() - before) / kAesBlockSize));
        chunks.Finish();
        throw;
    }
    chunks.Commit(data, bytesOf(reported));
    return progress.Cancelled();
}

// `transform(in, out, blocks)` runs the kernel from `in` to `out`, which is `in` itself
// or apart from it, carrying the chain from call to call.
template <class Transform>
void EncryptStream(ByteStream& in, ByteStream& out, TPaddingMode padding, const TAESProgressEvent& onProgress,
                   std::uint64_t progressInterval, bool chained, Transform transform) {
    in.seek(0);
    const std::uint64_t length = in.size();
    if (length == 0) {
        return;
    }
    const std::size_t pad = PadLength(length, padding);
    const std::uint64_t fullBlocks = length / kAesBlockSize;
    const std::size_t rest = static_cast<std::size_t>(length % kAesBlockSize);
    const std::uint64_t totalBlocks = fullBlocks + (pad > 0 ? 1 : 0);

    Progress progress(onProgress, static_cast<std::int64_t>(length + pad), progressInterval);
    if (!progress.Start()) {
        return;
    }
    // Only the chained encryption, one block at a time, is slow enough beside a read
    // that reading on a thread of its own pays; the other transforms run about as fast
    // as the reads, and a third thread beside the writer's only adds hand-overs.
    StreamChunks chunks(in, length, out, kAesBlockSize * totalBlocks, kAesBlockSize * kStreamChunkBlocks,
                        chained);
    for (std::uint64_t done = 0; done < totalBlocks;) {
        const auto blocks =
            static_cast<std::size_t>(std::min<std::uint64_t>(kStreamChunkBlocks, totalBlocks - done));
        const auto fullInChunk = static_cast<std::size_t>(std::min<std::uint64_t>(blocks, fullBlocks - done));
        const bool padsHere = blocks > fullInChunk;
        const std::size_t wanted = kAesBlockSize * fullInChunk + (padsHere ? rest : 0);
        const std::size_t got = chunks.Next(wanted, kAesBlockSize * blocks);
        const std::uint8_t* const source = chunks.Source();
        std::uint8_t* const target = chunks.Target();
        const bool readFailed = got < wanted;
        const std::size_t ready = readFailed ? std::min(got / kAesBlockSize, fullInChunk) : blocks;
        transform(source, target, std::min(ready, fullInChunk));
        if (!readFailed && padsHere) {
            TAESBlock last{};
            if (rest > 0) {
                std::memcpy(last.data(), source + kAesBlockSize * fullInChunk, rest);
            }
            FillPadding(last, rest, padding);
            transform(last.data(), target + kAesBlockSize * fullInChunk, 1);
            WipeBytes(last.data(), last.size());
        }
        if (ReportAndCommit(chunks, target, ready, progress)) {
            chunks.Finish();
            // Leave the input just after the last block read, as a block-by-block run would.
            in.seek(std::min<std::uint64_t>(length, static_cast<std::uint64_t>(progress.Position())));
            return;
        }
        if (readFailed) {
            chunks.Finish();
            throw EStreamError("Stream read error");
        }
        done += blocks;
    }
    chunks.Finish();
}

template <class Transform>
void DecryptStream(ByteStream& in, ByteStream& out, TPaddingMode padding, const TAESProgressEvent& onProgress,
                   std::uint64_t progressInterval, Transform transform) {
    in.seek(0);
    const std::uint64_t length = in.size();
    if (length == 0) {
        return;
    }
    if (length % kAesBlockSize != 0) {
        throw EAESError("Invalid buffer size for decryption");
    }
    const std::uint64_t totalBlocks = length / kAesBlockSize;

    Progress progress(onProgress, static_cast<std::int64_t>(length), progressInterval);
    if (!progress.Start()) {
        return;
    }
    StreamChunks chunks(in, length, out, length, kAesBlockSize * kStreamChunkBlocks, false);
    for (std::uint64_t done = 0; done < totalBlocks;) {
        const auto blocks =
            static_cast<std::size_t>(std::min<std::uint64_t>(kStreamChunkBlocks, totalBlocks - done));
        const std::size_t got = chunks.Next(kAesBlockSize * blocks, kAesBlockSize * blocks);
        const std::uint8_t* const source = chunks.Source();
        std::uint8_t* const target = chunks.Target();
        const bool readFailed = got < kAesBlockSize * blocks;
        const std::size_t ready = got / kAesBlockSize;
        // The last block of the stream is held back: its padding decides how much of it
        // is written, and a bad padding must stop the run before it is reported.
        const bool holdsLast = !readFailed && done + blocks == totalBlocks;
        const std::size_t plain = holdsLast ? ready - 1 : ready;
        transform(source, target, plain);
        if (ReportAndCommit(chunks, target, plain, progress)) {
            chunks.Finish();
            in.seek(static_cast<std::uint64_t>(progress.Position()));
            return;
        }
        if (readFailed) {
            chunks.Finish();
            throw EStreamError("Stream read error");
        }
        if (holdsLast) {
            std::uint8_t* const lastBlock = target + kAesBlockSize * plain;
            transform(source + kAesBlockSize * plain, lastBlock, 1);
            TAESBlock last;
            std::memcpy(last.data(), lastBlock, kAesBlockSize);
            const std::size_t lastBytes = LastBlockDataLength(last, padding);
            WipeBytes(last.data(), last.size());
            ReportAndCommit(chunks, lastBlock, 1, progress, lastBytes);
        }
        done += blocks;
    }
    chunks.Finish();
}

}  // namespace

template <class RoundKeys>
void EncryptStreamECB(ByteStream& in, const RoundKeys& roundKeys, ByteStream& out, TPaddingMode padding,
                      const TAESProgressEvent& onProgress, std::uint64_t progressInterval) {
    const auto& kernels = ActiveAESKernels<RoundKeys>();
    EncryptStream(in, out, padding, onProgress, progressInterval, false,
                  [&](const std::uint8_t* from, std::uint8_t* to, std::size_t blocks) {
                      kernels.encryptECBTo(roundKeys, from, to, blocks);
                  });
}

template <class RoundKeys>
void DecryptStreamECB(ByteStream& in, const RoundKeys& roundKeys, ByteStream& out, TPaddingMode padding,
                      const TAESProgressEvent& onProgress, std::uint64_t progressInterval) {
    const auto& kernels = ActiveAESKernels<RoundKeys>();
    DecryptStream(in, out, padding, onProgress, progressInterval,
                  [&](const std::uint8_t* from, std::uint8_t* to, std::size_t blocks) {
                      kernels.decryptECBTo(roundKeys, from, to, blocks);
                  });
}

template <class RoundKeys>
void EncryptStreamCBC(ByteStream& in, const RoundKeys& roundKeys, const TAESBlock& iv, ByteStream& out,
                      TPaddingMode padding, const TAESProgressEvent& onProgress,
                      std::uint64_t progressInterval) {
    const auto& kernels = ActiveAESKernels<RoundKeys>();
    TAESBlock chain = iv;
    EncryptStream(in, out, padding, onProgress, progressInterval, true,
                  [&](const std::uint8_t* from, std::uint8_t* to, std::size_t blocks) {
                      kernels.encryptCBCTo(roundKeys, chain, from, to, blocks);
                  });
}

template <class RoundKeys>
void DecryptStreamCBC(ByteStream& in, const RoundKeys& roundKeys, const TAESBlock& iv, ByteStream& out,
                      TPaddingMode padding, const TAESProgressEvent& onProgress,
                      std::uint64_t progressInterval) {
    const auto& kernels = ActiveAESKernels<RoundKeys>();
    TAESBlock chain = iv;
    DecryptStream(in, out, padding, onProgress, progressInterval,
                  [&](const std::uint8_t* from, std::uint8_t* to, std::size_t blocks) {
                      kernels.decryptCBCTo(roundKeys, chain, from, to, blocks);
                  });
}

#define LARKVAULT_INSTANTIATE_RUNNERS(RoundKeys)                                                 \
    template void EncryptStreamECB(ByteStream&, const RoundKeys&, ByteStream&, TPaddingMode,     \
                                   const TAESProgressEvent&, std::uint64_t);                     \
    template void DecryptStreamECB(ByteStream&, const RoundKeys&, ByteStream&, TPaddingMode,     \
                                   const TAESProgressEvent&, std::uint64_t);                     \
    template void EncryptStreamCBC(ByteStream&, const RoundKeys&, const TAESBlock&, ByteStream&, \
                                   TPaddingMode, const TAESProgressEvent&, std::uint64_t);       \
    template void DecryptStreamCBC(ByteStream&, const RoundKeys&, const TAESBlock&, ByteStream&, \
                                   TPaddingMode, const TAESProgressEvent&, std::uint64_t);

LARKVAULT_INSTANTIATE_RUNNERS(TAESRoundKeys128)
LARKVAULT_INSTANTIATE_RUNNERS(TAESRoundKeys192)
LARKVAULT_INSTANTIATE_RUNNERS(TAESRoundKeys256)

}  // namespace larkvault
