/*
 * Reads and writes an INI file on disk through TIniDocument. Each read method loads the file
 * afresh, with its size bounded, and decodes it to UTF-8 text. Each write method goes through
 * Update, which takes an exclusive flock on the file's folder, loads the file, applies the change,
 * and replaces the file atomically only when the document reports a change. The TFolderLock's
 * lifetime inside Update spans the load, the change and the replace.
 */
#include "core/config/ini_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <utility>

#include "core/config/atomic_write.h"
#include "core/text/text_encoding.h"
#include "io/file_descriptor.h"
#include "io/small_file.h"

namespace larkvault {

namespace {

EIniFileException WriteError(const std::string& fileName) {
    return EIniFileException("Unable to write to " + fileName);
}

EIniReadError ReadError(const std::string& fileName, const std::string& why) {
    return EIniReadError("Cannot read " + fileName + ": " + why);
}

// The file's bytes, or nothing when there is no such file.
std::optional<std::string> ReadBoundedFile(const std::string& fileName) {
    try {
        // ReadSmallFile's errors become EIniReadError naming the file, and a too-large file gets a
        // note on the limit.
        return ReadSmallFile(fileName, TIniFile::kMaxFileSize);
    } catch (const ESmallFileError& error) {
        throw ReadError(fileName, error.TooLarge()
                                      ? std::string(error.what()) + ", too large for a settings or rule file"
                                      : std::string(error.what()));
    }
}

// An exclusive lock on the folder of the file, held while it lives. The folder,
// not the file: a write replaces the file by rename, so a lock on the file would
// be held on a file that is no longer there.
class TFolderLock final {
public:
    explicit TFolderLock(const std::string& fileName)
        : m_folder(::open(FolderOf(fileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (m_folder.get() < 0) {
            throw WriteError(fileName);
        }
        // flock waits until the lock is free; a wait cut short by a signal (EINTR) is retried, and
        // any other error raises.
        while (::flock(m_folder.get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                throw WriteError(fileName);
            }
        }
    }
    // Closing the folder releases the lock.

private:
    static std::string FolderOf(const std::string& fileName) {
        const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
        // A bare file name has no parent, so the current directory "." is locked.
        return folder.empty() ? "." : folder.string();
    }

    FileDescriptor m_folder;
};

}  // namespace

TIniFile::TIniFile(std::string fileName) : m_fileName(std::move(fileName)) {}

TIniDocument TIniFile::Load() const {
    const auto bytes = ReadBoundedFile(m_fileName);
    // No file gives an empty document, so a first write creates the file holding just the new
    // section and key.
    return bytes ? TIniDocument(DecodeTextFile(*bytes)) : TIniDocument();
}

void TIniFile::Update(const std::function<void(TIniDocument&)>& change) {
    const TFolderLock lock(m_fileName);
    // The file is read only after the lock is held, so a write that another process finished
    // before then is kept rather than overwritten.
    TIniDocument document = Load();
    change(document);
    // An unchanged document leaves the file alone; if change throws, nothing is written and the
    // lock's destructor releases the folder.
    if (document.Changed() && !ReplaceFileAtomically(m_fileName, EncodeTextFile(document.Text()))) {
        throw WriteError(m_fileName);
    }
}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue) const {
    return Load().ReadString(section, ident, defaultValue);
}

std::int32_t TIniFile::ReadInteger(const std::string& section, const std::string& ident,
                                   std::int32_t defaultValue) const {
    return Load().ReadInteger(section, ident, defaultValue);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const {
    return Load().ReadBool(section, ident, defaultValue);
}

std::vector<std::string> TIniFile::ReadSections() const {
    return Load().ReadSections();
}

bool TIniFile::SectionExists(const std::string& section) const {
    return Load().SectionExists(section);
}

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    // The lambda captures by reference, which holds because Update calls it before returning.
    Update([&](TIniDocument& document) { document.WriteString(section, ident, value, m_fileName); });
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    Update([&](TIniDocument& document) { document.DeleteKey(section, ident); });
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, std::int32_t value) {
    // std::to_string writes plain decimal, which ParseIniInteger reads back, so -1 is stored as
    // "-1".
    WriteString(section, ident, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

}  // namespace larkvault
