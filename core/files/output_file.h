#pragma once

#include <sys/types.h>
#include <time.h>

#include <memory>
#include <optional>
#include <string>

#include "io/file_descriptor.h"
#include "io/file_stream.h"

namespace larkvault {

// The output of one transform or copy, built out of sight and put in place only
// when complete, so that a failed, cancelled or killed run leaves nothing behind and
// an older file of the destination's name survives until the new one is complete.
//
// Where the file system allows it the file has no name until Commit links it in
// (O_TMPFILE): a process killed mid-file leaves nothing at all. Elsewhere it is a
// hidden file ".NAME.<pid>.<random>.lvtmp" beside the destination. Replacing an
// existing file also passes through such a name (a rename replaces a name in one
// step, a link cannot), so a process killed right then leaves one. The first
// temporary name a process makes in a folder removes those of processes that are gone.
// The output takes the source's permission bits as the umask lets a new file
// have them, so that plaintext is never easier to read than its source.
// With keepSourceTime it also takes the source's modification time when it is
// committed (after the last write, before it gets its final name), so that a
// decrypted file comes back with the date it had before it was encrypted.
class TOutputFile final {
public:
    // Creates the output of DestFileName in folder, the open folder DestFileName
    // names. The output holds on to the folder's descriptor, so it may wait for its
    // commit while the tree that gave it has moved on (rows done in parallel commit
    // later, in list order). Raises EFCreateError naming DestFileName when the
    // output cannot be made.
    TOutputFile(std::shared_ptr<const FileDescriptor> folder, std::string DestFileName,
                const FileStream& source, bool keepSourceTime);
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    FileStream& Stream() { return *m_stream; }
    const std::string& DestFileName() const { return m_destFileName; }

    // Closes the file and puts it in place as DestFileName, replacing a file of that
    // name; raises EFCreateError naming DestFileName when that fails (a failed close
    // too: it can be the first report of a write the disk refused) and when the file
    // of that name is the source itself under another name, which stays as it was.
    // A name not in use is never the source, so only a name in use is looked at.
    void Commit() { CommitAs(m_destFileName); }
    // The same under another name, which must lie in the destination's folder.
    void CommitAs(const std::string& finalFileName);

private:
    void CreateNamed(unsigned permissions);
    void LinkUnderTemporaryName();
    void RefuseSource(const std::string& finalFileName, const std::string& name) const;
    void TakeSourceTime();

    std::shared_ptr<const FileDescriptor> m_folder;
    int m_folderFd;
    std::string m_destFileName;
    // The name of the file in its folder while it is not complete; empty while it has none.
    std::string m_tempName;
    // Which file the source is.
    dev_t m_sourceDevice;
    ino_t m_sourceInode;
    // The source's modification time, when the output is to take it.
    std::optional<struct timespec> m_sourceModified;
    bool m_committed = false;
    std::unique_ptr<FileStream> m_stream;
};

// Makes every output a named temporary file first, as on file systems that cannot
// make a file without a name; tests use it to run that path on any file system.
void UseNamedTemporaryFiles(bool named);

// Removes from folderFd the temporary outputs (see temporary_names.h) that no run
// can still finish: those of this machine and process namespace whose process no
// longer runs, and the others once unchanged for a day. Those of this process and
// of live ones stay.
void RemoveStaleTemporaryFiles(int folderFd);

}  // namespace larkvault
