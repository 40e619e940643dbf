#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace larkvault::test {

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

}  // namespace larkvault::test
