#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace larkvault::test {

// Folders nested until their path is longer than the system takes: made and
// removed one level at a time through descriptors, as no path reaches the bottom.
class TooDeepTree {
public:
    // `top` is made in `parent`; below it, folders down to "bottom.txt".
    TooDeepTree(const std::string& parent, const std::string& top) : m_top(top), m_parent(parent) {
        int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY);
        for (int level = 0; level < kLevels; ++level) {
            const std::string name = level == 0 ? top : m_name;
            ::mkdirat(fd, name.c_str(), 0700);
            const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
        }
        ::close(::openat(fd, "bottom.txt", O_WRONLY | O_CREAT, 0600));
        ::close(fd);
    }
    TooDeepTree(const TooDeepTree&) = delete;
    TooDeepTree& operator=(const TooDeepTree&) = delete;
    ~TooDeepTree() {
        std::vector<int> fds{::open(m_parent.c_str(), O_RDONLY | O_DIRECTORY)};
        for (int level = 0; level < kLevels; ++level) {
            fds.push_back(
                ::openat(fds.back(), level == 0 ? m_top.c_str() : m_name.c_str(), O_RDONLY | O_DIRECTORY));
        }
        ::unlinkat(fds.back(), "bottom.txt", 0);
        for (int level = kLevels; level > 0; --level) {
            ::close(fds[level]);
            ::unlinkat(fds[level - 1], level == 1 ? m_top.c_str() : m_name.c_str(), AT_REMOVEDIR);
        }
        ::close(fds[0]);
    }

private:
    static constexpr int kLevels = 20;
    const std::string m_name = std::string(250, 'd');
    std::string m_top;
    std::string m_parent;
};

}  // namespace larkvault::test
