/*
 * Runs larkvault-cli as a child process wired to three pipes: standard input is written in full
 * and closed right after the start, and standard output and error are collected until the child
 * closes both. RunningCli forks in its constructor; Wait drains both pipes, kills the child once
 * its time limit passes, then reaps it and turns the wait status into a shell-style exit code. The
 * destructor kills and reaps a child that was never waited for, so a failed assertion leaves none
 * running.
 */
#include "cli_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace larkvault::test {

namespace {

void MakePipe(std::array<int, 2>& fds) {
    // Close-on-exec keeps the extra pipe ends out of the program; in particular a child holding
    // the input's write end would never see end of input.
    if (::pipe2(fds.data(), O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
}

// Drains both pipes until the child closes them; kills the child at the deadline.
void ReadBoth(int outFd, int errFd, std::string& out, std::string& err, int pid,
              std::chrono::steady_clock::time_point deadline, bool& killed) {
    // Slot i of fds feeds sinks[i]: 0 is standard output, 1 standard error.
    std::array<pollfd, 2> fds{{{outFd, POLLIN, 0}, {errFd, POLLIN, 0}}};
    std::array<std::string*, 2> sinks{&out, &err};
    int open = 2;
    std::array<char, 65536> buffer{};
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Before the kill the timeout is the time left, clipped at zero so a passed deadline polls
        // at once; after it poll waits without limit, so output up to end of file is still
        // collected.
        const int ready = ::poll(fds.data(), fds.size(),
                                 killed ? -1 : static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("poll failed");
        }
        // A zero result only comes from the timeout, that is, before the kill.
        if (ready == 0) {
            ::kill(pid, SIGKILL);
            killed = true;
            continue;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // Retired slots hold -1, which poll skips.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (got > 0) {
                sinks[i]->append(buffer.data(), static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

}  // namespace

RunningCli::RunningCli(const std::vector<std::string>& arguments, const std::string& input,
                       const std::vector<std::string>& launcher) {
    // A program that exits before reading its input must not kill the test.
    ::signal(SIGPIPE, SIG_IGN);
    std::array<int, 2> in{};
    std::array<int, 2> out{};
    std::array<int, 2> err{};
    MakePipe(in);
    MakePipe(out);
    MakePipe(err);
    std::vector<char*> argv;
    // The launcher comes first, so with setpriv it is the program executed and larkvault-cli its
    // argument; argv points into copies, which must outlive execv.
    std::vector<std::string> copies(launcher);
    copies.emplace_back(LARKVAULT_CLI_PATH);
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    m_pid = ::fork();
    if (m_pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (m_pid == 0) {
        ::setsid();  // no controlling terminal: /dev/tty cannot be opened
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // The program reads its password from standard input before anything else
    // and small inputs fit the pipe, so writing first cannot block for good.
    std::size_t written = 0;
    // A failed write ends the input early; with SIGPIPE ignored a child that has exited gives an
    // error here instead of killing the test.
    while (written < input.size()) {
        const ssize_t n = ::write(in[1], input.data() + written, input.size() - written);
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    ::close(in[1]);
    // Both read ends stay open until Wait has drained them.
    m_outFd = out[0];
    m_errFd = err[0];
}

RunningCli::~RunningCli() {
    // Wait sets m_waited, so a child is reaped once only.
    if (!m_waited) {
        ::kill(m_pid, SIGKILL);
        Wait();
    }
}

void RunningCli::Signal(int signalNumber) const {
    ::kill(m_pid, signalNumber);
}

ProcessResult RunningCli::Wait() {
    // A limit of 24 hours stands for no deadline.
    return Wait(std::chrono::hours(24));
}

ProcessResult RunningCli::Wait(std::chrono::milliseconds limit) {
    ProcessResult result;
    ReadBoth(m_outFd, m_errFd, result.out, result.err, m_pid, std::chrono::steady_clock::now() + limit,
             result.killedAtDeadline);
    ::close(m_outFd);
    ::close(m_errFd);
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_waited = true;
    // A child killed by a signal gets 128 plus its number, so SIGKILL at the deadline gives 137; a
    // failed execv gives 127.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

ProcessResult RunCli(const std::vector<std::string>& arguments, const std::string& input) {
    RunningCli process(arguments, input);
    return process.Wait();
}

}  // namespace larkvault::test
