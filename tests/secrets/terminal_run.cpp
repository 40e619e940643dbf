/*
 * Runs the command-line program on a new pseudo-terminal and records what it writes. A forked
 * child becomes a session leader and makes the terminal's slave side its controlling terminal,
 * standard input and standard error, while its standard output goes to a pipe. The parent polls
 * the master side and the pipe, appends what each gives to the result, and answers each new prompt
 * with the next typed string. The loop ends when the pipe closes or after a kill at the 30-second
 * deadline; then the child is reaped and the terminal drained.
 */
#include "terminal_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace larkvault::test {

namespace {

// The first letter is left out, so both "Password: " and "password: " match.
constexpr std::string_view kPrompt = "assword: ";

std::size_t Count(const std::string& text, std::string_view what) {
    std::size_t count = 0;
    // Each search starts one past the last match, so overlapping matches are counted too.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace

TerminalRun RunCliOnTerminal(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& typed) {
    ::signal(SIGPIPE, SIG_IGN);
    // O_NOCTTY keeps the test process from taking this terminal as its own controlling terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        throw std::runtime_error("no pseudo-terminal to be had");
    }
    const std::string slaveName = ::ptsname(master);
    // Held open here too, so that the terminal does not hang up before the program
    // opens it, nor lose what it wrote last when it ends.
    const int heldSlave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    std::array<int, 2> out{};
    if (::pipe2(out.data(), O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // execv takes non-const char pointers, so the arguments are copied into strings it may point
    // into.
    std::vector<std::string> copies(arguments);
    std::string program = LARKVAULT_CLI_PATH;
    std::vector<char*> argv{program.data()};
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        ::setsid();
        // The first terminal a session leader opens becomes its controlling terminal.
        const int slave = ::open(slaveName.c_str(), O_RDWR);
        // 126 means the terminal could not be opened and 127 means exec failed; the parent sees
        // either as the exit status.
        if (slave < 0) {
            ::_exit(126);
        }
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(slave, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);

    TerminalRun result;
    // Index 0 (terminal) and index 1 (output pipe) line up with the sinks below.
    std::array<pollfd, 2> fds{{{master, POLLIN, 0}, {out[0], POLLIN, 0}}};
    std::array<std::string*, 2> sinks{&result.terminal, &result.out};
    std::size_t sent = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::array<char, 4096> buffer{};
    // Until standard output closes: the program has ended.
    while (fds[1].fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The kill is sent once; after that, poll waits one second at a time until the pipe
        // closes.
        if (left.count() <= 0 && !result.killedAtDeadline) {
            ::kill(pid, SIGKILL);
            result.killedAtDeadline = true;
        }
        const int ready =
            ::poll(fds.data(), fds.size(), result.killedAtDeadline ? 1000 : static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) {
            break;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (got > 0) {
                sinks[i]->append(buffer.data(), static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                fds[i].fd = -1;
            }
        }
        // The whole terminal text is counted again on each pass. When the first prompt shows, the
        // count is 1 and sent is 0, so typed[0] is written; a second prompt makes the count 2,
        // which sends typed[1].
        if (sent < typed.size() && Count(result.terminal, kPrompt) > sent) {
            const std::string& keys = typed[sent++];
            [[maybe_unused]] const ssize_t written = ::write(master, keys.data(), keys.size());
        }
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // What the program wrote last may still wait in the terminal.
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    for (ssize_t got = 0; (got = ::read(master, buffer.data(), buffer.size())) > 0;) {
        result.terminal.append(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(heldSlave);
    ::close(master);
    // A run killed at the deadline by SIGKILL (9) reports 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace larkvault::test
