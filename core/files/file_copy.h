#pragma once

#include <cstdint>
#include <string>

#include "cipher/cipher_errors.h"

namespace larkvault {

// A copy that failed, with the system's error code (0 when there is none).
class ECopyError : public EStreamError {
public:
    ECopyError(const std::string& Message, int Code) : EStreamError(Message), m_code(Code) {}
    int Code() const { return m_code; }

private:
    int m_code;
};

// Copies the source from InOffset to its end into the output at OutOffset inside
// the kernel (copy_file_range), falling back to a read/write loop where the file
// systems do not allow that. The names only serve the error text, which names both
// files and the system's reason (ECopyError).
void CopyFileTail(int InFd, std::uint64_t InOffset, int OutFd, std::uint64_t OutOffset,
                  const std::string& SrcFileName, const std::string& DestFileName);

// A whole-file copy through a temporary file beside DestFileName (TOutputFile).
// The source is only read; an older DestFileName is replaced when the copy is done.
// Every failure raises ECopyError with the text of the error behind it.
void CopyWholeFile(const std::string& SrcFileName, const std::string& DestFileName);

}  // namespace larkvault
