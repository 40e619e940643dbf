// The failing device of io_fault.h. The system's calls that move file bytes are
// replaced here: in a test program by definition, in larkvault-cli by preloading
// this file built as a library. Each passes on to the next definition (the C
// library's, or a sanitizer's in between) unless the fault applies.
#include "io_fault.h"

#include <dlfcn.h>
#include <fnmatch.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace larkvault::test {

namespace {

struct TFaultState {
    std::mutex Mutex;
    TIoFault Fault;
    // Bytes moved so far, per file (device, inode): a nameless output keeps its
    // inode when it is linked in.
    std::map<std::pair<dev_t, ino_t>, std::uint64_t> Moved;
};

std::atomic<bool> g_faultActive{false};

TFaultState& FaultState() {
    static auto* state = new TFaultState;  // never destroyed: threads may still call in at exit
    return *state;
}

// The facts of the file open as fd, asked of the kernel directly. A sanitizer whose
// close runs before this library's (clang's, linked into the program) must not see
// the descriptor used after it counted it closed: it would report a race on the
// next file to get that number.
bool StatOf(int fd, struct stat& info) {
    return ::syscall(SYS_fstat, fd, &info) == 0;
}

template <class Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// What a call on a descriptor may do under the fault.
struct TAllowance {
    // The bytes it may move: all it asked for when no fault applies, else up to the limit.
    std::size_t Bytes = 0;
    // A file the fault applies to, which counts what the call moved (AddMoved).
    bool Counted = false;
    // The file reached the limit: the call fails, errno set.
    bool Refused = false;
    std::pair<dev_t, ino_t> File{};
};

bool PathMatches(int fd, const std::string& pattern) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0) {
        return false;
    }
    path[length] = '\0';
    return ::fnmatch(pattern.c_str(), path, 0) == 0;
}

TAllowance Allow(int fd, std::size_t wanted, bool write) {
    TAllowance allowance{wanted, false, false, {}};
    if (!g_faultActive.load(std::memory_order_acquire)) {
        return allowance;
    }
    TFaultState& state = FaultState();
    const std::lock_guard lock(state.Mutex);
    const TIoFault& fault = state.Fault;
    if (fault.Pattern.empty() || fault.OnClose || fault.OnWrite != write) {
        return allowance;
    }
    struct stat info {};
    if (!StatOf(fd, info) || !S_ISREG(info.st_mode) || !PathMatches(fd, fault.Pattern)) {
        return allowance;
    }
    allowance.File = {info.st_dev, info.st_ino};
    const std::uint64_t moved = state.Moved[allowance.File];
    if (moved >= fault.Bytes) {
        allowance.Refused = true;
        errno = fault.Error;
        return allowance;
    }
    allowance.Bytes = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, fault.Bytes - moved));
    allowance.Counted = true;
    return allowance;
}

ssize_t AddMoved(const TAllowance& allowance, ssize_t result) {
    if (allowance.Counted && result > 0) {
        const int savedErrno = errno;
        TFaultState& state = FaultState();
        const std::lock_guard lock(state.Mutex);
        state.Moved[allowance.File] += static_cast<std::uint64_t>(result);
        errno = savedErrno;
    }
    return result;
}

// A file without a name that is closed is gone, and the system may give its inode
// to the next new file, which must count from zero.
void ForgetIfGone(int fd) {
    if (!g_faultActive.load(std::memory_order_acquire)) {
        return;
    }
    struct stat info {};
    if (!StatOf(fd, info) || !S_ISREG(info.st_mode) || info.st_nlink != 0) {
        return;
    }
    TFaultState& state = FaultState();
    const std::lock_guard lock(state.Mutex);
    state.Moved.erase({info.st_dev, info.st_ino});
}

// The error closing fd is to report, or 0.
int CloseError(int fd) {
    if (!g_faultActive.load(std::memory_order_acquire)) {
        return 0;
    }
    TFaultState& state = FaultState();
    const std::lock_guard lock(state.Mutex);
    const TIoFault& fault = state.Fault;
    struct stat info {};
    if (!fault.OnClose || !StatOf(fd, info) || !S_ISREG(info.st_mode) || !PathMatches(fd, fault.Pattern)) {
        return 0;
    }
    return fault.Error;
}

bool RefusesKernelCopy() {
    if (!g_faultActive.load(std::memory_order_acquire)) {
        return false;
    }
    TFaultState& state = FaultState();
    const std::lock_guard lock(state.Mutex);
    return state.Fault.RefuseKernelCopy;
}

std::size_t TotalBytes(const iovec* vectors, int count) {
    std::size_t total = 0;
    for (int i = 0; i < count; ++i) {
        total += vectors[i].iov_len;
    }
    return total;
}

// The vectors cut down to `bytes` in all.
std::vector<iovec> CutVectors(const iovec* vectors, int count, std::size_t bytes) {
    std::vector<iovec> cut;
    for (int i = 0; i < count && bytes > 0; ++i) {
        iovec part = vectors[i];
        part.iov_len = std::min(part.iov_len, bytes);
        bytes -= part.iov_len;
        cut.push_back(part);
    }
    return cut;
}

template <class Call>
ssize_t Transfer(int fd, std::size_t count, bool write, Call call) {
    const TAllowance allowance = Allow(fd, count, write);
    if (allowance.Refused) {
        return -1;
    }
    return AddMoved(allowance, call(allowance.Bytes));
}

template <class Call>
ssize_t TransferVectors(int fd, const iovec* vectors, int count, bool write, Call call) {
    const TAllowance allowance = Allow(fd, TotalBytes(vectors, count), write);
    if (allowance.Refused) {
        return -1;
    }
    if (!allowance.Counted) {
        return call(vectors, count);
    }
    const std::vector<iovec> cut = CutVectors(vectors, count, allowance.Bytes);
    return AddMoved(allowance, call(cut.data(), static_cast<int>(cut.size())));
}

// A copy between two files counts on the side the fault is on.
template <class Call>
ssize_t TransferBetween(int inFd, int outFd, std::size_t count, Call call) {
    const TAllowance reading = Allow(inFd, count, false);
    if (reading.Refused) {
        return -1;
    }
    const TAllowance writing = Allow(outFd, reading.Bytes, true);
    if (writing.Refused) {
        return -1;
    }
    const ssize_t result = call(writing.Bytes);
    AddMoved(reading, result);
    return AddMoved(writing, result);
}

std::uint64_t NumberFromEnvironment(const char* name) {
    const char* text = std::getenv(name);
    return text == nullptr ? 0 : std::strtoull(text, nullptr, 10);
}

// A preloaded copy takes its fault from the environment when the program starts.
__attribute__((constructor)) void ReadFaultFromEnvironment() {
    const char* pattern = std::getenv(kFaultPatternVariable);
    if (pattern == nullptr) {
        return;
    }
    TIoFault fault;
    fault.Pattern = pattern;
    fault.OnWrite = NumberFromEnvironment(kFaultOnWriteVariable) != 0;
    fault.Bytes = NumberFromEnvironment(kFaultBytesVariable);
    fault.Error = static_cast<int>(NumberFromEnvironment(kFaultErrorVariable));
    fault.RefuseKernelCopy = NumberFromEnvironment(kFaultRefuseKernelCopyVariable) != 0;
    fault.OnClose = NumberFromEnvironment(kFaultOnCloseVariable) != 0;
    SetIoFault(fault);
}

}  // namespace

void SetIoFault(const TIoFault& fault) {
    TFaultState& state = FaultState();
    const std::lock_guard lock(state.Mutex);
    state.Fault = fault;
    state.Moved.clear();
    g_faultActive.store(true, std::memory_order_release);
}

void ClearIoFault() {
    TFaultState& state = FaultState();
    const std::lock_guard lock(state.Mutex);
    g_faultActive.store(false, std::memory_order_release);
    state.Fault = {};
    state.Moved.clear();
}

}  // namespace larkvault::test

using larkvault::test::Next;
using larkvault::test::Transfer;
using larkvault::test::TransferBetween;
using larkvault::test::TransferVectors;

extern "C" {

int close(int fd) {
    static const auto next = Next<int (*)(int)>("close");
    const int error = larkvault::test::CloseError(fd);
    larkvault::test::ForgetIfGone(fd);
    const int result = next(fd);
    if (result == 0 && error != 0) {
        errno = error;
        return -1;
    }
    return result;
}

ssize_t read(int fd, void* buffer, size_t count) {
    static const auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
    return Transfer(fd, count, false, [&](size_t bytes) { return next(fd, buffer, bytes); });
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    static const auto next = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    return Transfer(fd, count, false, [&](size_t bytes) { return next(fd, buffer, bytes, offset); });
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
    static const auto next = Next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
    return Transfer(fd, count, false, [&](size_t bytes) { return next(fd, buffer, bytes, offset); });
}

ssize_t readv(int fd, const iovec* vectors, int count) {
    static const auto next = Next<ssize_t (*)(int, const iovec*, int)>("readv");
    return TransferVectors(fd, vectors, count, false, [&](const iovec* v, int n) { return next(fd, v, n); });
}

ssize_t preadv(int fd, const iovec* vectors, int count, off_t offset) {
    static const auto next = Next<ssize_t (*)(int, const iovec*, int, off_t)>("preadv");
    return TransferVectors(fd, vectors, count, false,
                           [&](const iovec* v, int n) { return next(fd, v, n, offset); });
}

ssize_t write(int fd, const void* buffer, size_t count) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    return Transfer(fd, count, true, [&](size_t bytes) { return next(fd, buffer, bytes); });
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return Transfer(fd, count, true, [&](size_t bytes) { return next(fd, buffer, bytes, offset); });
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return Transfer(fd, count, true, [&](size_t bytes) { return next(fd, buffer, bytes, offset); });
}

ssize_t writev(int fd, const iovec* vectors, int count) {
    static const auto next = Next<ssize_t (*)(int, const iovec*, int)>("writev");
    return TransferVectors(fd, vectors, count, true, [&](const iovec* v, int n) { return next(fd, v, n); });
}

ssize_t pwritev(int fd, const iovec* vectors, int count, off_t offset) {
    static const auto next = Next<ssize_t (*)(int, const iovec*, int, off_t)>("pwritev");
    return TransferVectors(fd, vectors, count, true,
                           [&](const iovec* v, int n) { return next(fd, v, n, offset); });
}

ssize_t copy_file_range(int inFd, off64_t* inOffset, int outFd, off64_t* outOffset, size_t count,
                        unsigned int flags) {
    static const auto next =
        Next<ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned int)>("copy_file_range");
    if (larkvault::test::RefusesKernelCopy()) {
        errno = EXDEV;
        return -1;
    }
    return TransferBetween(inFd, outFd, count, [&](size_t bytes) {
        return next(inFd, inOffset, outFd, outOffset, bytes, flags);
    });
}

ssize_t sendfile(int outFd, int inFd, off_t* offset, size_t count) noexcept {
    static const auto next = Next<ssize_t (*)(int, int, off_t*, size_t)>("sendfile");
    return TransferBetween(inFd, outFd, count,
                           [&](size_t bytes) { return next(outFd, inFd, offset, bytes); });
}

}  // extern "C"
