#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace larkvault {

// Owns one open file descriptor and closes it when it goes, so that no path, not
// even an exception, leaks it.
class FileDescriptor final {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    int release();
    // Closes now and returns 0, or the errno of a failed close: for a file just
    // written, that can be the first report of a write the disk refused.
    int Close();

private:
    int m_fd = -1;
};

// Whether what the open descriptor names was removed from every folder since it was
// opened (a folder deleted while outputs are made in it): the system's reasons for
// what then fails mislead, such as "Operation not permitted" for a link into it.
bool IsRemoved(int fd);

// "Cannot <what> file "<name>". <system's reason>", the text of every file error.
std::string FileErrorText(const char* what, const std::string& FileName, int error);
// The same with a reason of our own, a sentence ("It is not a regular file").
std::string FileErrorText(const char* what, const std::string& FileName, std::string_view reason);

// Writes all count bytes at offset, retrying short and interrupted writes. A failure
// raises EStreamError with FileName, the system's reason and its code.
void WriteAll(int fd, const void* buffer, std::size_t count, std::uint64_t offset,
              const std::string& FileName);

}  // namespace larkvault
