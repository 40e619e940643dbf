#pragma once

#include <memory>
#include <string>

#include "cipher/byte_stream.h"

namespace larkvault {

// The output of one transform or copy. It is written to a temporary file in the
// destination's folder and renamed onto the destination by Commit, so that a
// failed or cancelled file leaves nothing behind and an older file of the
// destination's name survives until the new one is complete.
class TOutputFile final {
public:
    // Raises EFCreateError naming DestFileName when the temporary file cannot be made.
    explicit TOutputFile(std::string DestFileName);
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    FileStream& Stream() { return *m_stream; }
    const std::string& TempFileName() const { return m_tempFileName; }
    const std::string& DestFileName() const { return m_destFileName; }

    // Closes the file and renames it onto DestFileName (replacing a file of that
    // name); raises EFCreateError naming DestFileName when that fails.
    void Commit() { CommitAs(m_destFileName); }
    // The same under another name, which must lie in the destination's folder.
    void CommitAs(const std::string& FinalFileName);

private:
    std::string m_destFileName;
    std::string m_tempFileName;
    std::unique_ptr<FileStream> m_stream;
    bool m_committed = false;
};

// Raises EFCreateError when DestFileName is the open Source by another path (hard link,
// symbolic link, "." or ".." parts): writing the output would replace the source.
void CheckNotSameFile(const FileStream& Source, const std::string& DestFileName);

}  // namespace larkvault
