#include "core/config/core_dumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace larkvault {

bool DisableCoreDumps() noexcept {
    const rlimit none{0, 0};
    const bool noCoreFile = ::setrlimit(RLIMIT_CORE, &none) == 0;
    // Not dumpable also keeps a core-dump pipe handler (systemd-coredump, apport)
    // from receiving the memory, which RLIMIT_CORE alone does not.
    const bool notDumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return noCoreFile && notDumpable;
}

}  // namespace larkvault
