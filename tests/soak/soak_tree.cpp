/*
 * Draws and writes the random source trees of soak rounds, and snapshots folders to find what a
 * run changed. Every draw comes from one TSoakRandom, so a tree depends only on the seed and on
 * the order of the draws below: adding or moving a draw changes every later file. DrawTree picks
 * folders, then files, each with a size from DrawSize, content from DrawContent and a time from
 * DrawTime, and WriteTree puts them on disk with those times. SnapshotOf is taken before and after
 * a run, and ChangesBetween compares the two maps by path.
 */
#include "soak_tree.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "soak_model.h"

namespace larkvault::soak {

namespace fs = std::filesystem;

namespace {

// Used both for the large sizes and for the chunk-edge sizes in DrawSize.
constexpr std::size_t kMiB = std::size_t{1} << 20;

// Pieces of names: spaces, a leading dot, Latin-1 and other bytes that are not
// UTF-8, UTF-8 that is not ASCII.
const std::vector<std::string> kNamePieces{
    "report",  "a b", "notes", "x",    "\xff\xfe", "caf\xe9", "\xe4\xb8\xad\xe6\x96\x87",
    ".hidden", "dup", "Z z",   "v1.2", "\x80",     " lead"};
// Extensions that rules name, that signatures give, none, a bare dot.
const std::vector<std::string> kExtensions{".txt", ".TXT", ".doc", ".jpg", ".zip", ".gz", ".7z",
                                           ".tar", ".rar", ".exe", ".bin", ".dat", "",    "."};
// DrawContent pairs these by index with its kHeadExts: the i-th head is the one a file with the
// i-th extension there mostly begins with, so the two lists must keep the same order and length.
const std::vector<std::string> kSignatureHeads{std::string("\x50\x4B\x03\x04", 4),
                                               std::string("\x52\x61\x72\x21", 4),
                                               std::string("\x37\x7A\xBC\xAF\x27\x1C", 6),
                                               std::string("\x1F\x8B\x08", 3),
                                               std::string("\x1F\x8B\x00", 3),
                                               std::string("\x4D\x5A\x90", 3)};
// Sizes around the AES block, a Fast head, the signatures' lengths.
const std::vector<std::size_t> kSmallSizes{0,  1,  2,  3,  4,  5,  6,  7,  13, 14, 15, 16,
                                           17, 18, 29, 30, 31, 32, 33, 47, 48, 49, 64, 65};

// One piece, or two joined with a 40% chance, e.g. "caf\xe9" + "dup"; names may repeat, and
// DrawTree draws again on a duplicate.
std::string DrawName(TSoakRandom& random) {
    std::string name = random.Pick(kNamePieces);
    if (random.Chance(0.4)) {
        name += random.Pick(kNamePieces);
    }
    return name;
}

// largeLeft is cleared on the first large size, so a tree holds at most one file of several MiB,
// and none when DrawTree was called with large false.
std::size_t DrawSize(TSoakRandom& random, bool& largeLeft) {
    // Worked example: Below(4) = 1, Pick gives 16 and Below(2) = 1, so the size is 3 MiB + 16 - 17
    // = 3 MiB - 1 = 3145727 bytes.
    if (largeLeft && random.Chance(0.15)) {
        largeLeft = false;
        // Several MiB, on or beside the stream's 1 MiB chunks.
        return (2 + random.Below(4)) * kMiB + random.Pick(std::vector<std::size_t>{0, 1, 15, 16, 17}) -
               random.Below(2) * 17;
    }
    if (random.Chance(0.05)) {
        // Around one chunk of the stream and one step of its progress.
        const std::size_t edge = random.Chance(0.5) ? kMiB : kMiB / 4;
        return edge - 17 + random.Below(35);
    }
    if (random.Chance(0.6)) {
        return random.Pick(kSmallSizes);
    }
    return random.Below(600);
}

// The extension match is exact and case-sensitive, so ".TXT" or ".doc" never take the 60% branch
// and fall to the mixed kinds below.
std::string DrawContent(TSoakRandom& random, std::size_t size, const std::string& ext) {
    static const std::vector<std::string> kHeadExts{".zip", ".rar", ".7z", ".gz", ".tar", ".exe"};
    std::string content = random.Bytes(size);
    // Overwrites only the first min(head size, size) bytes, so a 2-byte file gets the first 2
    // bytes of a head and an empty file stays empty.
    const auto putHead = [&](const std::string& head) {
        content.replace(0, std::min(head.size(), size), head.substr(0, std::min(head.size(), size)));
    };
    // A file of a type the signature table knows mostly begins as that type does.
    const auto own = std::ranges::find(kHeadExts, ext);
    if (own != kHeadExts.end() && random.Chance(0.6)) {
        putHead(kSignatureHeads[static_cast<std::size_t>(own - kHeadExts.begin())]);
        return content;
    }
    // Of ten kinds, 0–1 put a random head, 2–3 zero up to 39 trailing bytes, 4 zeroes the whole
    // file, and 5–9 leave the random bytes as they are.
    const std::size_t kind = random.Below(10);
    if (kind < 2) {
        putHead(random.Pick(kSignatureHeads));
    } else if (kind < 4) {
        // Trailing zero bytes: a few, or a whole block and more.
        const std::size_t zeros = std::min(size, random.Below(40));
        content.replace(size - zeros, zeros, zeros, '\0');
    } else if (kind == 4) {
        content.assign(size, '\0');
    }
    return content;
}

// Seconds from 1e9 up to 1.7e9 - 1 and a nanosecond part up to 999999999, so snapshots can tell
// times apart below the second.
timespec DrawTime(TSoakRandom& random) {
    timespec time{};
    time.tv_sec = static_cast<time_t>(1'000'000'000 + random.Below(700'000'000));
    time.tv_nsec = static_cast<long>(random.Below(1'000'000'000));
    return time;
}

}  // namespace

// Fills eight bytes from each 64-bit word, low byte first; the tail word is drawn even when count
// is a multiple of 8, so each call takes count / 8 + 1 draws.
std::string TSoakRandom::Bytes(std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const std::uint64_t word = m_engine();
        for (std::size_t k = 0; k < 8; ++k) {
            bytes[i + k] = static_cast<char>(word >> (8 * k));
        }
    }
    const std::uint64_t last = m_engine();
    for (std::size_t k = 0; i < count; ++i, ++k) {
        bytes[i] = static_cast<char>(last >> (8 * k));
    }
    return bytes;
}

// Folder names end in their index, so no two folders clash; the root "" stays a choice, so files
// may lie at the top.
std::vector<TSoakFile> DrawTree(TSoakRandom& random, bool large) {
    std::vector<std::string> folders{""};
    const std::size_t folderCount = random.Below(6);
    for (std::size_t i = 0; i < folderCount; ++i) {
        const std::string& parent = random.Pick(folders);
        folders.push_back(parent + DrawName(random) + std::to_string(i) + "/");
    }
    std::set<std::string> taken;
    std::vector<TSoakFile> files;
    // Between 1 and 30 files; the loop runs until that many distinct names have been drawn.
    const std::size_t fileCount = 1 + random.Below(30);
    bool largeLeft = large;
    while (files.size() < fileCount) {
        const std::string relative = random.Pick(folders) + DrawName(random) + random.Pick(kExtensions);
        // A name that is a folder of the tree, or one drawn already, is drawn again.
        if (!taken.insert(relative).second || taken.contains(relative + "/") ||
            std::ranges::any_of(folders, [&](const std::string& f) { return f == relative + "/"; })) {
            continue;
        }
        const std::size_t size = DrawSize(random, largeLeft);
        files.push_back({relative, DrawContent(random, size, ExtOf(NameOf(relative))), DrawTime(random)});
    }
    return files;
}

// The stream is a temporary that closes at the end of its statement, so the content is flushed
// before utimensat sets the times; both access and modification time get Modified, and a failure
// throws.
void WriteTree(const fs::path& folder, const std::vector<TSoakFile>& files) {
    for (const TSoakFile& file : files) {
        const fs::path path = folder / file.Relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << file.Content;
        const std::array<timespec, 2> times{file.Modified, file.Modified};
        if (::utimensat(AT_FDCWD, path.c_str(), times.data(), 0) != 0) {
            throw std::runtime_error("cannot set the time of " + path.string());
        }
    }
}

// The entry whose relative path equals leaveOut is neither recorded nor entered, so a folder with
// that name is skipped whole.
TSoakSnapshot SnapshotOf(const fs::path& folder, const std::string& leaveOut) {
    TSoakSnapshot snapshot;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), folder).string();
        if (relative == leaveOut) {
            it.disable_recursion_pending();
            continue;
        }
        struct stat facts {};
        ::lstat(it->path().c_str(), &facts);
        std::ostringstream line;
        // A folder's time changes with its entries, which the entries show themselves.
        line << (S_ISDIR(facts.st_mode)   ? "folder"
                 : S_ISREG(facts.st_mode) ? "file"
                                          : "other")
             << ' ' << facts.st_mode;
        // Only regular files get time, size and a content hash, so equal lines mean equal bytes as
        // far as std::hash can tell.
        if (S_ISREG(facts.st_mode)) {
            line << ' ' << facts.st_mtim.tv_sec << '.' << facts.st_mtim.tv_nsec;
            std::ifstream in(it->path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            line << ' ' << facts.st_size << ' ' << std::hash<std::string>{}(std::move(bytes).str());
        }
        snapshot[relative] = line.str();
    }
    return snapshot;
}

// Lists added and changed paths in the sorted order of after, then removed paths in the order of
// before; empty when both snapshots are equal.
std::vector<TSoakChange> ChangesBetween(const TSoakSnapshot& before, const TSoakSnapshot& after) {
    std::vector<TSoakChange> changes;
    for (const auto& [path, facts] : after) {
        const auto old = before.find(path);
        if (old == before.end()) {
            changes.push_back({path, "added"});
        } else if (old->second != facts) {
            changes.push_back({path, "changed"});
        }
    }
    for (const auto& [path, facts] : before) {
        if (!after.contains(path)) {
            changes.push_back({path, "removed"});
        }
    }
    return changes;
}

}  // namespace larkvault::soak
