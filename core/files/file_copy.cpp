/*
 * Copies a file's bytes from an offset to its end into an open output descriptor. It tries the
 * kernel's copy_file_range first and, once the kernel refuses or stops short, switches for good to
 * pread and WriteAll through a 1 MiB buffer. CopyFileTail splits the work into kCopyStepBytes
 * steps, reporting progress and honouring Cancel after each; a source held in memory is written in
 * one call. CopyWholeFileInto wraps this around a TOutputFile and then checks that the source is
 * unchanged. CopyWholeFile commits that output, and stream errors from either are raised again as
 * ECopyError.
 */
#include "core/files/file_copy.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/files/output_file.h"
#include "log/format.h"

namespace larkvault {

namespace {

// Size of the read/write fallback buffer, which is allocated only on the first fallback.
constexpr std::size_t kFallbackBufferSize = std::size_t{1} << 20;

[[noreturn]] void ThrowCopyError(const std::string& src, const std::string& dest, int error) {
    throw ECopyError(FormatText("Copying \"%s\" to \"%s\" failed: %s", {src, dest, std::strerror(error)}),
                     error);
}

// The kernel refuses copy_file_range across some file systems and for some file
// kinds; these errors mean "copy it yourself", not "the copy failed".
bool KernelCopyUnsupported(int error) {
    return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL || error == EBADF ||
           error == ETXTBSY;
}

// Keeps the input and output offsets across Copy calls, so each step goes on where the last one
// ended; once it has fallen back to reading, it never tries the kernel again.
class TStepCopier {
public:
    TStepCopier(FileStream& source, off_t inOffset, int outFd, off_t outOffset, const std::string& dest)
        : m_source(source), m_inOffset(inOffset), m_outFd(outFd), m_outOffset(outOffset), m_dest(dest) {}

    // Copies exactly `count` bytes.
    void Copy(std::uint64_t count) {
        // One call may move fewer bytes than asked: with the 1 MiB buffer, an 8 MiB request takes
        // eight ReadWrite rounds.
        while (count > 0) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count, kCopyStepBytes));
            const std::size_t got = m_kernel ? KernelCopy(want) : ReadWrite(want);
            // Zero bytes before count is reached means the source ended early, so it shrank since
            // it was opened.
            if (got == 0) {
                m_source.ThrowChanged();
            }
            count -= got;
        }
    }

private:
    std::size_t KernelCopy(std::size_t count) {
        for (;;) {
            // copy_file_range advances m_inOffset and m_outOffset itself through the pointers, so
            // this method does not update them.
            const ssize_t copied =
                ::copy_file_range(m_source.Handle(), &m_inOffset, m_outFd, &m_outOffset, count, 0);
            if (copied > 0) {
                return static_cast<std::size_t>(copied);
            }
            // An interrupted call is retried with the same request.
            if (copied < 0 && errno == EINTR) {
                continue;
            }
            if (copied < 0 && !KernelCopyUnsupported(errno)) {
                ThrowCopyError(m_source.FileName(), m_dest, errno);
            }
            // The kernel cannot copy these files, or found the end early: the source
            // shrank, or it is of a kind the kernel copies nothing of. Reading tells.
            m_kernel = false;
            // The same request goes to pread, so a zero at a true end also comes back as zero, and
            // only a real shortfall makes Copy raise.
            return ReadWrite(count);
        }
    }

    std::size_t ReadWrite(std::size_t count) {
        if (m_buffer.empty()) {
            m_buffer.resize(kFallbackBufferSize);
        }
        // The request is clamped to the buffer; Copy loops for the rest.
        count = std::min(count, m_buffer.size());
        ssize_t got = 0;
        do {
            got = ::pread(m_source.Handle(), m_buffer.data(), count, m_inOffset);
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            ThrowCopyError(m_source.FileName(), m_dest, errno);
        }
        // Exactly the bytes read are written at the output offset before both offsets advance,
        // which keeps them in step.
        WriteAll(m_outFd, m_buffer.data(), static_cast<std::size_t>(got),
                 static_cast<std::uint64_t>(m_outOffset), m_dest);
        m_inOffset += got;
        m_outOffset += got;
        return static_cast<std::size_t>(got);
    }

    FileStream& m_source;
    off_t m_inOffset;
    int m_outFd;
    off_t m_outOffset;
    // A reference, so the copier must not outlive the name it was given.
    const std::string& m_dest;
    bool m_kernel = true;
    std::vector<char> m_buffer;
};

}  // namespace

bool CopyFileTail(FileStream& source, std::uint64_t inOffset, int outFd, std::uint64_t outOffset,
                  const std::string& DestFileName, const TAESProgressEvent& OnProgress) {
    const std::uint64_t end = source.size();
    // When inOffset is at or past the end, total is zero: the loop is skipped and only the reports
    // run.
    const std::uint64_t total = end > inOffset ? end - inOffset : 0;
    bool cancel = false;
    // False only when Cancel was set before the last byte; a Cancel that comes with the final
    // report still counts as finished, since every byte is written.
    const auto report = [&](std::uint64_t done) {
        if (OnProgress) {
            OnProgress(cancel, 0, static_cast<std::int64_t>(total), static_cast<std::int64_t>(done));
        }
        return !cancel || done == total;
    };
    if (!report(0)) {
        return false;
    }
    // In-memory content is written in one WriteAll from inOffset, with the start clamped to the
    // content's size.
    if (const std::vector<std::uint8_t>* content = source.ContentInMemory()) {
        WriteAll(outFd, content->data() + std::min<std::uint64_t>(inOffset, content->size()), total,
                 outOffset, DestFileName);
        return report(total);
    }
    TStepCopier copier(source, static_cast<off_t>(inOffset), outFd, static_cast<off_t>(outOffset),
                       DestFileName);
    // Progress moves in whole steps: a 20 MiB tail reports 0, 8, 16 and 20 MiB.
    for (std::uint64_t done = 0; done < total;) {
        const std::uint64_t step = std::min(kCopyStepBytes, total - done);
        copier.Copy(step);
        done += step;
        if (!report(done)) {
            return false;
        }
    }
    return true;
}

std::unique_ptr<TOutputFile> CopyWholeFileInto(const std::string& SrcFileName, TOutputTree& tree,
                                               const std::string& DestFileName,
                                               const TAESProgressEvent& OnProgress) {
    try {
        FileStream source(SrcFileName, FileStream::Mode::Read);
        auto output = std::make_unique<TOutputFile>(tree.FolderOf(DestFileName), DestFileName, source,
                                                    tree.KeepFileTimes());
        if (!CopyFileTail(source, 0, output->Stream().Handle(), 0, DestFileName, OnProgress)) {
            // On cancel the output is dropped here without Commit.
            return nullptr;
        }
        // Checked after the copy, so a source changed during it raises instead of leaving a mixed
        // result.
        source.CheckUnchanged();
        return output;
    } catch (const ECopyError&) {
        throw;
    } catch (const EStreamError& e) {
        throw ECopyError(e.what(), e.Code());
    }
}

bool CopyWholeFile(const std::string& SrcFileName, TOutputTree& tree, const std::string& DestFileName,
                   const TAESProgressEvent& OnProgress) {
    const std::unique_ptr<TOutputFile> output =
        CopyWholeFileInto(SrcFileName, tree, DestFileName, OnProgress);
    if (!output) {
        return false;
    }
    try {
        // Commit places the file at DestFileName; its stream errors become ECopyError like every
        // other failure here.
        output->Commit();
    } catch (const EStreamError& e) {
        throw ECopyError(e.what(), e.Code());
    }
    return true;
}

}  // namespace larkvault
