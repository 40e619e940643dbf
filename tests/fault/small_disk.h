#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace larkvault::testing {

// A file system of a few MiB (tmpfs) mounted on a folder, so that a batch can fill
// it; unmounted when it goes. Mounting needs root, as the tests have in CI: a test
// without it is skipped with Why().
class TSmallDisk final {
public:
    TSmallDisk(const std::filesystem::path& folder, std::uint64_t bytes) : m_folder(folder) {
        if (::geteuid() != 0) {
            m_why =
                "a full disk is made by mounting a small tmpfs, which needs root (CI runs the tests as root)";
            return;
        }
        std::filesystem::create_directories(folder);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("larkvault-small-disk", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) !=
            0) {
            m_why = "cannot mount a small tmpfs on " + folder.string() + ": " + std::strerror(errno);
            return;
        }
        m_mounted = true;
    }
    ~TSmallDisk() {
        if (m_mounted) {
            ::umount2(m_folder.c_str(), MNT_DETACH);
        }
    }
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& Why() const { return m_why; }

private:
    std::filesystem::path m_folder;
    bool m_mounted = false;
    std::string m_why;
};

// The disk a full-disk batch writes to, and its files: about twice what fits, large
// ones among small ones, so that the disk fills part way through and the small
// files after it may still fit where failed outputs were taken away.
inline constexpr std::uint64_t kSmallDiskBytes = std::uint64_t{4} << 20;
inline const std::vector<std::uint64_t> kFullDiskFileSizes{
    300000,  40000, 700000, 5000,   (1 << 20) + 3, 100,    200000,  16, 900000, 33,     450000, 70000,
    1200000, 17,    64000,  600000, 9000,          250000, 1500000, 48, 120000, 800000, 3000,   350000};

// Which files find an older output of their name on the disk, which must survive
// when theirs fails.
inline bool HasOlderOutput(std::size_t index) {
    return index % 5 == 2;
}

}  // namespace larkvault::testing
