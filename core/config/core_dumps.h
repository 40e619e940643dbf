#pragma once

namespace larkvault {

// Keeps passwords, keys and plaintext in this process's memory out of core files
// and away from debuggers attached by other processes of the same user: no core
// file is written (RLIMIT_CORE 0) and the process is not dumpable. Both programs
// call it first thing in main, before any secret exists. Returns false when
// either step failed.
bool DisableCoreDumps() noexcept;

}  // namespace larkvault
