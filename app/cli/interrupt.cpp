#include "app/cli/interrupt.h"

#include <poll.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace larkvault {

std::atomic<bool> g_interruptRequested{false};

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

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
    for (const int signalNumber : kStopSignals) {
        struct sigaction previous {};
        if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(signalNumber, &action, nullptr);
    }
}

bool WaitReadableUnlessInterrupted(int fd) {
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signalNumber : kStopSignals) {
        sigaddset(&stops, signalNumber);
    }
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &stops, &previous);
    bool readable = false;
    while (!readable && !InterruptRequested()) {
        pollfd wanted{fd, POLLIN, 0};
        const int ready = ::ppoll(&wanted, 1, nullptr, &previous);
        // A failure other than a signal is for the read to report.
        readable = ready > 0 || (ready < 0 && errno != EINTR);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return readable;
}

}  // namespace larkvault
