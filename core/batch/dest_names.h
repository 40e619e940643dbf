#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "io/file_descriptor.h"

namespace larkvault {

// The tail of a file name from its last dot on, dot included; empty without a dot.
// Dots in folder names do not count.
std::string FileExtOf(std::string_view FileName);

// Names the outputs of one batch. Every output lies inside the output folder, is
// never one of the batch's sources (by name or by file identity), and is never
// the output of an earlier row: a name that is a source takes Suffix before its
// extension ("a_encpt.txt"), a name already given out takes Suffix and a number
// ("a_encpt_2.txt"). Reads the file system (to know the sources), writes nothing.
class TDestNames final {
public:
    TDestNames(const std::string& DestPath, std::string Suffix);

    void AddSource(const std::string& FileName);

    // The output of FileName, mirroring its folder below BasePath (the folder the
    // file was added under, empty for a single file) under the output folder; a file
    // that does not lie below its BasePath goes straight into the output folder.
    // NewExt, when not empty, replaces the output's extension. KeepExisting: a name
    // that a file on disk holds is passed over as a taken one is. Own: a name given
    // out to this file before, which it may take again (a restored extension that
    // is the one the file had). The name is given out for the rest of the batch.
    std::string Reserve(const std::string& FileName, const std::string& BasePath,
                        std::string_view NewExt = {}, bool KeepExisting = false, std::string_view Own = {});
    // The first name the last Reserve passed over because a file on disk held it;
    // empty when it passed over none.
    const std::string& KeptExisting() const { return m_keptExisting; }

private:
    enum TNameUse : std::uint8_t { NameIsSource = 1, NameIsTaken = 2 };

    // What the name Path is to the batch (TNameUse bits), to be read and set.
    std::uint8_t& UseOf(const std::string& Path);
    // Gives Candidate out unless it is a source or taken already by another than
    // Own (or, KeepExisting, held by a file on disk).
    bool TakeIfFree(const std::string& Candidate, bool KeepExisting, std::string_view Own);
    // KeepExisting: whether a file on disk holds Candidate (noted as kept).
    bool KeepsExisting(const std::string& Candidate, bool KeepExisting);
    // The facts of the file named Candidate; false when there is none.
    bool StatOnDisk(const std::string& Candidate, struct stat& Info);
    // Whether the file named Candidate, if there is one, is a source by identity.
    bool IsSourceFile(const std::string& Candidate);
    // The output folder of the normal path File.
    std::string OutputFolderOf(const std::string& File, const std::string& BasePath);

    std::string m_destPath;
    std::string m_suffix;
    std::string m_keptExisting;
    // Every name the batch knows, with what it is, by folder and name in it. The rows
    // of a folder follow each other, so a row looks only at the small table of its
    // output folder, which stays in the cache, not at one spanning the whole batch.
    std::unordered_map<std::string, std::unordered_map<std::string, std::uint8_t>> m_folders;
    std::string m_namesFolder;
    std::unordered_map<std::string, std::uint8_t>* m_namesInFolder = nullptr;
    // Which files the sources are, taken when a candidate name first turns out to
    // be in use: a fresh output folder never needs them.
    std::set<std::pair<dev_t, ino_t>> m_sourceIds;
    bool m_sourceIdsTaken = false;
    // The folder of the last name looked up on disk, open, or not valid when it was
    // missing: rows of one folder follow each other, and a folder that was missing
    // when its rows began holds no source, only this batch's outputs.
    std::string m_lookupFolder;
    FileDescriptor m_lookupFolderFd;
    // The last BasePath and its normal form: the rows of one folder share it.
    std::string m_lastBase;
    std::string m_lastBaseNormal;
};

// The output name of one file added on its own or under SrcPath (its base folder),
// named as in a batch of that file alone, with Suffix for a name that is the
// source's. Creates the output's folder when missing.
std::string SingleDestFileName(const std::string& FileName, const std::string& SrcPath,
                               const std::string& DestPath, const std::string& Suffix);

}  // namespace larkvault
