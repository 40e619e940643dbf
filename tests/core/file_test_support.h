#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace larkvault::test {

// Remembers the bytes and modification times of source files, so that a test can
// show they were only read.
class TSourceGuard {
public:
    TSourceGuard() = default;
    explicit TSourceGuard(const std::vector<std::string>& files) {
        for (const std::string& file : files) {
            Add(file);
        }
    }

    void Add(const std::string& file) {
        struct stat info {};
        ::stat(file.c_str(), &info);
        m_sources.push_back({file, ReadFileBytes(file), info.st_mtim});
    }

    void ExpectUnchanged() const {
        for (const Source& source : m_sources) {
            struct stat info {};
            ASSERT_EQ(::stat(source.name.c_str(), &info), 0) << source.name << " is gone";
            EXPECT_TRUE(ReadFileBytes(source.name) == source.bytes) << source.name << " was changed";
            EXPECT_EQ(info.st_mtim.tv_sec, source.mtime.tv_sec) << source.name;
            EXPECT_EQ(info.st_mtim.tv_nsec, source.mtime.tv_nsec) << source.name;
        }
    }

private:
    struct Source {
        std::string name;
        std::string bytes;
        timespec mtime;
    };
    std::vector<Source> m_sources;
};

// These tests make and remove thousands of small files. On an ext4 disk mounted
// with discard every removal costs about a millisecond, so scratch folders go to
// tmpfs when the machine has one and TMPDIR does not say otherwise.
inline bool PreferMemoryTempFolder() {
    if (std::filesystem::is_directory("/dev/shm")) {
        ::setenv("TMPDIR", "/dev/shm", 0);
    }
    return true;
}

// True when a temporary output was left anywhere below folder.
inline bool HasTemporaryFiles(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().extension() == ".lvtmp") {
            return true;
        }
    }
    return false;
}

}  // namespace larkvault::test
