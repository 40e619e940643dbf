#pragma once

#include <atomic>

namespace larkvault {

// Set by the signal handler; read by the batch at every progress report of a file
// and between files, so the read is inline and lock-free.
extern std::atomic<bool> g_interruptRequested;

// Ctrl+C, SIGTERM and SIGHUP (a closed terminal) during a run ask the batch to stop
// at its next progress report instead of killing the process, so no unfinished
// output stays behind. A second one ends the program at once; an output being
// written then has no name yet, or a temporary one that a later run removes.
void InstallInterruptHandler();
inline bool InterruptRequested() {
    return g_interruptRequested.load(std::memory_order_relaxed);
}

// Waits until `fd` has something to read (true) or an interrupt is asked for
// (false). An interrupt that comes just before the wait is not lost to it: the
// stop signals are held from the look at the flag until the wait lets them in.
bool WaitReadableUnlessInterrupted(int fd);

}  // namespace larkvault
