#pragma once

#include <cstddef>
#include <cstdint>

namespace larkvault {

// A seekable byte stream: what a file format reads from and writes to.
class ByteStream {
public:
    virtual ~ByteStream() = default;

    virtual std::uint64_t size() const = 0;
    virtual std::uint64_t position() const = 0;
    virtual void seek(std::uint64_t position) = 0;
    virtual void setSize(std::uint64_t size) = 0;

    // Both return how many bytes were moved; fewer than asked means end of stream
    // (read) or a refused write. Failures of the device raise EStreamError.
    virtual std::size_t read(void* buffer, std::size_t count) = 0;
    virtual std::size_t write(const void* buffer, std::size_t count) = 0;

    // True when a write costs much more than copying its bytes (a file: the system
    // finds and fills pages). A stream run then writes such an output from a
    // second thread while it reads and transforms the next chunk; the calls on one
    // stream still never overlap.
    virtual bool SlowWrites() const { return false; }
    // The same for reads: when its transform is slow (CBC encryption), a stream run
    // then reads such an input ahead, on a thread of its own, while it transforms the
    // chunk before.
    virtual bool SlowReads() const { return false; }
};

}  // namespace larkvault
