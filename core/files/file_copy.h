#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "cipher/aes_stream.h"
#include "core/files/output_file.h"
#include "core/files/output_tree.h"
#include "io/file_stream.h"
#include "io/stream_errors.h"

namespace larkvault {

// A copy that failed; Code() is the system's error code (0 when there is none).
class ECopyError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// Copies go in steps of this many bytes, with a progress report and a chance to
// stop after each, so that Cancel on a huge file takes effect at once.
#ifndef LARKVAULT_COPY_STEP_BYTES
#define LARKVAULT_COPY_STEP_BYTES (std::uint64_t{8} << 20)  // 8 MiB
#endif
inline constexpr std::uint64_t kCopyStepBytes = LARKVAULT_COPY_STEP_BYTES;

// Copies source from inOffset to its end, as it was when it was opened, into outFd
// at outOffset, inside the kernel (copy_file_range) where the file systems allow it.
// OnProgress, when given, is called with Position 0, after every step and at the end
// with the bytes copied of Max, the bytes to copy; a Cancel before the end stops the
// copy and returns false. A source that shrinks meanwhile raises "changed while
// being read"; other failures raise ECopyError naming both files.
bool CopyFileTail(FileStream& source, std::uint64_t inOffset, int outFd, std::uint64_t outOffset,
                  const std::string& DestFileName, const TAESProgressEvent& OnProgress);

// A whole-file copy to DestFileName, a file of tree (TOutputFile). The
// source is only read; an older DestFileName is replaced when the copy is done.
// Returns false when OnProgress stopped it, which leaves nothing. Every failure
// raises ECopyError with the text and code of the error behind it.
bool CopyWholeFile(const std::string& SrcFileName, TOutputTree& tree, const std::string& DestFileName,
                   const TAESProgressEvent& OnProgress);

// The same copy left for the caller to commit (or drop); null when OnProgress stopped it.
std::unique_ptr<TOutputFile> CopyWholeFileInto(const std::string& SrcFileName, TOutputTree& tree,
                                               const std::string& DestFileName,
                                               const TAESProgressEvent& OnProgress);

}  // namespace larkvault
