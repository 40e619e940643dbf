#include "app/cli/interrupt.h"

#include <atomic>
#include <csignal>

namespace larkvault {

std::atomic<bool> g_interruptRequested{false};

namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void OnInterrupt(int signalNumber) {
    if (g_interruptRequested.exchange(true)) {
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
    }
}

}  // namespace

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a password prompt waiting in read() must see the interrupt.
    action.sa_flags = 0;
    // SIGHUP is a closed terminal: the run stops as for Ctrl+C rather than dying
    // mid-file. A signal the caller ignores (nohup, a background job) stays ignored.
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous {};
        if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(signalNumber, &action, nullptr);
    }
}

}  // namespace larkvault
