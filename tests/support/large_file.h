#pragma once

#include <cstdint>
#include <filesystem>

#include "scratch_folder.h"

namespace larkvault::test {

// A file of size zero bytes (with the folders above it) that takes no disk space:
// the cipher or a copy still works through every block of it, long enough for a
// test to stop a run inside it.
inline void MakeLargeFile(const std::filesystem::path& file, std::uintmax_t size) {
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path());
    }
    WriteFileBytes(file, {});
    std::filesystem::resize_file(file, size);
}

}  // namespace larkvault::test
