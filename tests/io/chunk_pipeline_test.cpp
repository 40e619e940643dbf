#include "io/chunk_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#include "io/stream_errors.h"

// The writer runs behind the caller by a few chunks: a write that hangs holds up
// neither the caller nor the reader until the buffers are all taken, and a write that
// fails stops every write handed over behind it.
namespace larkvault::chunk_pipeline_test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

constexpr std::size_t kChunkBytes = 64;
constexpr std::size_t kChunks = 8;

// The reads of the input, counted, so that the output can wait for them.
class ReadCount {
public:
    void Add() {
        {
            std::lock_guard lock(m_mutex);
            ++m_reads;
        }
        m_changed.notify_all();
    }
    // Waits until `wanted` reads were made; returns how many there were then, or -1
    // when they never came.
    int WaitFor(int wanted) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_reads >= wanted; }) ? m_reads : -1;
    }
    int Now() {
        std::lock_guard lock(m_mutex);
        return m_reads;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_reads = 0;
};

// Devices both, so that the pipeline reads and writes them on threads of their own.
class CountedInput final : public ByteStream {
public:
    CountedInput(Bytes source, ReadCount& count) : m_source(std::move(source)), m_count(count) {}
    std::uint64_t size() const override { return m_source.size(); }
    std::uint64_t position() const override { return m_position; }
    void seek(std::uint64_t position) override { m_position = position; }
    void setSize(std::uint64_t) override {}
    bool SlowReads() const override { return true; }
    std::size_t read(void* buffer, std::size_t count) override {
        const std::size_t n = std::min<std::size_t>(count, m_source.size() - m_position);
        std::memcpy(buffer, m_source.data() + m_position, n);
        m_position += n;
        m_count.Add();
        return n;
    }
    std::size_t write(const void*, std::size_t) override { return 0; }

private:
    const Bytes m_source;
    std::uint64_t m_position = 0;
    ReadCount& m_count;
};

// An output device whose first write is held up as the test needs; then every write
// goes through, in order.
class HeldOutput : public ByteStream {
public:
    std::uint64_t size() const override { return m_written.size(); }
    std::uint64_t position() const override { return m_written.size(); }
    void seek(std::uint64_t) override {}
    void setSize(std::uint64_t) override {}
    bool SlowWrites() const override { return true; }
    std::size_t read(void*, std::size_t) override { return 0; }
    std::size_t write(const void* buffer, std::size_t count) override {
        if (m_writes++ == 0) {
            HoldFirstWrite();
        }
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        m_written.insert(m_written.end(), bytes, bytes + count);
        return count;
    }

    int Writes() const { return m_writes; }
    const Bytes& Written() const { return m_written; }

protected:
    // Runs before the first write; what it raises, the write raises.
    virtual void HoldFirstWrite() = 0;

private:
    int m_writes = 0;
    Bytes m_written;
};

// Its first write hangs until `readsBeforeFirstWrite` reads of the input were made,
// notes how many there were then, and goes through or fails.
class HeldForReads final : public HeldOutput {
public:
    HeldForReads(ReadCount& count, int readsBeforeFirstWrite, bool failFirstWrite)
        : m_count(count), m_readsWanted(readsBeforeFirstWrite), m_failFirst(failFirstWrite) {}

    // How many reads of the input were made while the first write hung: -1 when they
    // never reached readsBeforeFirstWrite.
    int ReadsWhenHeld() const { return m_readsWhenHeld; }

private:
    void HoldFirstWrite() override {
        m_readsWhenHeld = m_count.WaitFor(m_readsWanted);
        if (m_failFirst) {
            throw EStreamError("device write failed");
        }
    }

    ReadCount& m_count;
    const int m_readsWanted;
    const bool m_failFirst;
    int m_readsWhenHeld = 0;
};

// The caller's side of a run: take each chunk, turn it around in its buffer and hand it
// to the writer. Returns the message of what the run raised, or "".
std::string RunPipeline(ByteStream& in, ByteStream& out, bool readAhead) {
    try {
        ChunkPipeline pipeline(in, in.size(), out, kChunkBytes, readAhead, true);
        for (;;) {
            const std::size_t got = pipeline.Next(kChunkBytes);
            if (got == 0) {
                break;
            }
            std::uint8_t* const buffer = pipeline.Buffer();
            std::reverse(buffer, buffer + got);
            pipeline.Write(buffer, got);
        }
        pipeline.Finish();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

Bytes Counting(std::size_t count) {
    Bytes bytes(count);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

Bytes EachChunkReversed(Bytes bytes) {
    for (std::size_t at = 0; at < bytes.size(); at += kChunkBytes) {
        std::reverse(bytes.begin() + at, bytes.begin() + std::min(at + kChunkBytes, bytes.size()));
    }
    return bytes;
}

struct Case {
    const char* name;
    bool readAhead;
    // Chunks read while the first write hangs, and no more: the one in its write, the
    // two handed over behind it and, reading ahead, the one filled for the caller.
    int readsWhileHeld;
};

const Case kCases[] = {
    {"written behind", false, 3},
    {"read ahead and written behind", true, 4},
};

TEST(ChunkPipeline, HungWriteHoldsUpTheCallerOnlyOnceTheBuffersAreTaken) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Bytes source = Counting(kChunks * kChunkBytes + 5);
        ReadCount reads;
        CountedInput in(source, reads);
        HeldForReads out(reads, c.readsWhileHeld, false);
        EXPECT_EQ(RunPipeline(in, out, c.readAhead), "");
        EXPECT_EQ(out.ReadsWhenHeld(), c.readsWhileHeld);
        EXPECT_EQ(out.Written(), EachChunkReversed(source));
    }
}

TEST(ChunkPipeline, FailedWriteDropsTheWritesHandedOverBehindIt) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ReadCount reads;
        CountedInput in(Counting(kChunks * kChunkBytes), reads);
        HeldForReads out(reads, c.readsWhileHeld, true);
        EXPECT_EQ(RunPipeline(in, out, c.readAhead), "device write failed");
        EXPECT_EQ(out.ReadsWhenHeld(), c.readsWhileHeld);
        EXPECT_EQ(out.Writes(), 1);
        EXPECT_TRUE(out.Written().empty());
        // Nothing more is read once the write has failed.
        EXPECT_EQ(reads.Now(), c.readsWhileHeld);
    }
}

// Its first write hangs until the caller has filled the chunk after the input's end,
// or for a while when that waits for this write, and then takes what its buffer holds.
class HeldForFill final : public HeldOutput {
public:
    void Filled() {
        {
            std::lock_guard lock(m_mutex);
            m_filled = true;
        }
        m_changed.notify_all();
    }

private:
    void HoldFirstWrite() override {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, 300ms, [this] { return m_filled; });
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_filled = false;
};

// A padded run whose input ends on a chunk's edge takes one chunk more for the padding,
// in the buffer of a chunk that may still be written: it is handed out only once that
// write is done.
TEST(ChunkPipeline, AChunkPastTheInputWaitsForItsBufferToBeWritten) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // One buffer being read (reading ahead), one transformed, two written.
        const std::size_t buffers = c.readAhead ? 4 : 3;
        const Bytes source = Counting(buffers * kChunkBytes);
        ReadCount reads;
        CountedInput in(source, reads);
        HeldForFill out;
        ChunkPipeline pipeline(in, in.size(), out, kChunkBytes, c.readAhead, true);
        for (std::size_t chunk = 0; chunk < buffers; ++chunk) {
            ASSERT_EQ(pipeline.Next(kChunkBytes), kChunkBytes);
            pipeline.Write(pipeline.Buffer(), kChunkBytes);
        }
        ASSERT_EQ(pipeline.Next(0), 0U);
        std::uint8_t* const padding = pipeline.Buffer();
        std::fill(padding, padding + kChunkBytes, std::uint8_t{0xAA});
        out.Filled();
        pipeline.Write(padding, kChunkBytes);
        pipeline.Finish();
        Bytes expected = source;
        expected.insert(expected.end(), kChunkBytes, std::uint8_t{0xAA});
        EXPECT_EQ(out.Written(), expected);
    }
}

}  // namespace
}  // namespace larkvault::chunk_pipeline_test
