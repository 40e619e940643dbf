#include "core/config/core_dumps.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace larkvault {
namespace {

// Runs in a child process, so that the test program keeps its own settings; the
// exit code says which check failed.
int CheckInChild() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_CORE, &limit) == 0 && limit.rlim_max > limit.rlim_cur) {
        limit.rlim_cur = limit.rlim_max;  // start from core files on, where allowed
        ::setrlimit(RLIMIT_CORE, &limit);
    }
    ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
    if (!DisableCoreDumps()) {
        return 1;
    }
    if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0) {
        return 2;
    }
    if (::getrlimit(RLIMIT_CORE, &limit) != 0 || limit.rlim_cur != 0 || limit.rlim_max != 0) {
        return 3;
    }
    return 0;
}

TEST(CoreDumps, TurnsOffCoreFilesAndDumpingForGood) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::_exit(CheckInChild());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the call failed, 2: still dumpable, 3: core files still allowed";
}

}  // namespace
}  // namespace larkvault
