#include "core/files/file_copy.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "cipher/byte_stream.h"
#include "cipher/cipher_errors.h"
#include "log/format.h"
#include "core/files/output_file.h"

namespace larkvault {

namespace {

constexpr std::size_t MaxKernelChunk = std::size_t{1} << 30;
constexpr std::size_t FallbackBufferSize = std::size_t{1} << 20;

[[noreturn]] void ThrowCopyError(const std::string& src, const std::string& dest, int error) {
    throw ECopyError(FormatText("Copying \"%s\" to \"%s\" failed: %s",
                                {src, dest, std::strerror(error)}),
                     error);
}

// The kernel refuses copy_file_range across some file systems and for some file
// kinds; these errors mean "copy it yourself", not "the copy failed".
bool KernelCopyUnsupported(int error) {
    return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL ||
           error == EBADF || error == ETXTBSY;
}

void CopyByReadWrite(int inFd, off_t inOffset, int outFd, off_t outOffset, const std::string& src,
                     const std::string& dest) {
    std::vector<char> buffer(FallbackBufferSize);
    for (;;) {
        const ssize_t got = ::pread(inFd, buffer.data(), buffer.size(), inOffset);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowCopyError(src, dest, errno);
        }
        if (got == 0) {
            return;
        }
        inOffset += got;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::pwrite(outFd, buffer.data() + done, static_cast<std::size_t>(got - done), outOffset);
            if (put < 0) {
                if (errno == EINTR) {
                    continue;
                }
                ThrowCopyError(src, dest, errno);
            }
            done += put;
            outOffset += put;
        }
    }
}

}  // namespace

void CopyFileTail(int InFd, std::uint64_t InOffset, int OutFd, std::uint64_t OutOffset,
                  const std::string& SrcFileName, const std::string& DestFileName) {
    auto inOffset = static_cast<off_t>(InOffset);
    auto outOffset = static_cast<off_t>(OutOffset);
    for (;;) {
        const ssize_t copied = ::copy_file_range(InFd, &inOffset, OutFd, &outOffset, MaxKernelChunk, 0);
        if (copied > 0) {
            continue;
        }
        if (copied == 0) {
            return;
        }
        if (errno == EINTR) {
            continue;
        }
        if (KernelCopyUnsupported(errno)) {
            CopyByReadWrite(InFd, inOffset, OutFd, outOffset, SrcFileName, DestFileName);
            return;
        }
        ThrowCopyError(SrcFileName, DestFileName, errno);
    }
}

void CopyWholeFile(const std::string& SrcFileName, const std::string& DestFileName) {
    try {
        FileStream source(SrcFileName, FileStream::Mode::Read);
        CheckNotSameFile(source, DestFileName);
        TOutputFile output(DestFileName);
        CopyFileTail(source.handle(), 0, output.Stream().handle(), 0, SrcFileName, DestFileName);
        output.Commit();
    } catch (const ECopyError&) {
        throw;
    } catch (const std::exception& e) {
        // The open and create errors carry no code; errno still holds the cause.
        const int code = errno;
        throw ECopyError(e.what(), code);
    }
}

}  // namespace larkvault
