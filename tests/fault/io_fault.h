#pragma once

#include <cstdint>
#include <string>

namespace larkvault::test {

// A device that fails: the reads (or the writes) of every file whose path matches
// Pattern (fnmatch, "*" crossing folders) move Bytes bytes of that file, then fail
// with Error. Each file counts its own bytes (a file that has no name yet, an
// output, is matched by its folder), so a fault hits the same place of the
// same files whichever thread or order moves them. The calls counted are those the
// program moves file bytes with: read, pread, readv, preadv, write, pwrite, writev,
// pwritev, copy_file_range and sendfile (a call that would cross the limit moves
// the bytes up to it, as a device that fails mid-call does).
struct TIoFault {
    std::string Pattern;
    bool OnWrite = false;
    std::uint64_t Bytes = 0;
    int Error = 0;
    // copy_file_range refuses every file (EXDEV), as between two file systems, so
    // that copies go through the program's own reads and writes.
    bool RefuseKernelCopy = false;
    // Instead: reads and writes go through, but closing a matching file reports
    // Error (the file is closed all the same), as a file system does that reports a
    // write it refused only then.
    bool OnClose = false;
};

// The process's fault, for a test that runs the program in its own process (the
// functions above are replaced in the test program). Setting a fault starts every
// file's count from zero.
void SetIoFault(const TIoFault& fault);
void ClearIoFault();

// The same fault for a larkvault-cli run: the environment that makes the library
// `larkvault_fault_shim`, preloaded, apply it.
inline constexpr const char* kFaultPatternVariable = "LARKVAULT_FAULT_PATTERN";
inline constexpr const char* kFaultOnWriteVariable = "LARKVAULT_FAULT_ON_WRITE";
inline constexpr const char* kFaultBytesVariable = "LARKVAULT_FAULT_BYTES";
inline constexpr const char* kFaultErrorVariable = "LARKVAULT_FAULT_ERROR";
inline constexpr const char* kFaultRefuseKernelCopyVariable = "LARKVAULT_FAULT_REFUSE_KERNEL_COPY";
inline constexpr const char* kFaultOnCloseVariable = "LARKVAULT_FAULT_ON_CLOSE";

}  // namespace larkvault::test
