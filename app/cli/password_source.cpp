/*
 * Takes a run's password from a --password-file file, else standard input, else a prompt on the
 * controlling terminal with echo off. File and stream input are read by ReadToEnd into a
 * SecureBuffer with room for kMaxPasswordBytes plus a line break. TakePassword then strips one
 * line break and checks the length. The prompt reads into a buffer of exactly kMaxPasswordBytes.
 * Every password leaves as a TSecretString, and every failure as a CliError.
 */
#include "app/cli/password_source.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "app/cli/cli_error.h"
#include "app/cli/interrupt.h"
#include "cipher/key_text.h"
#include "core/text/messages.h"
#include "io/secure_buffer.h"

namespace larkvault {

namespace {

const char* const kPasswordSourcesHint =
    "give the password in a file with --password-file FILE, or on standard input with --password-stdin";

const std::string kTooLongHint = "a password is at most " + std::to_string(kMaxPasswordBytes) + " bytes";

// Room for the longest password and the line break that ends it.
constexpr std::size_t kInputCapacity = kMaxPasswordBytes + 2;

// Reads up to `size` bytes into `data`: the count, 0 at the end, or -1 with errno set.
using ReadSome = std::function<ssize_t(char* data, std::size_t size)>;

// Fills `buffer` from `read` to the end of the input. False when the input does
// not fit: what was read stays in the buffer, to be wiped with it.
bool ReadToEnd(SecureBuffer<char>& buffer, const ReadSome& read, const std::string& source) {
    buffer.resize(0);
    for (;;) {
        const std::size_t used = buffer.size();
        char probe = 0;
        // Once the buffer is full, a one-byte probe tells a complete input from a long one. With
        // capacity 4098, an input of 4098 bytes reads 0 next and fits; one of 4099 bytes reads 1
        // and does not.
        const bool full = used == buffer.capacity();
        // The storage past the size belongs to the buffer: read straight into it.
        const ssize_t got = full ? read(&probe, 1) : read(buffer.data() + used, buffer.capacity() - used);
        // The probe may hold a password byte, so it is wiped on every pass.
        WipeBytes(&probe, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw CliError(kExitUsage, "cannot read " + source + ": " + std::strerror(errno));
        }
        if (got == 0) {
            return true;
        }
        if (full) {
            return false;
        }
        buffer.resize(used + static_cast<std::size_t>(got));
    }
}

TSecretString TakePassword(SecureBuffer<char>& buffer, bool fits, const std::string& source) {
    // Fitting the buffer is not enough. For example, 4097 bytes plus "\n" fit in 4098, but they
    // still leave 4097 once the break is removed, which is too long.
    const std::size_t length = LengthWithoutOneLineBreak({buffer.data(), buffer.size()});
    if (!fits || length > kMaxPasswordBytes) {
        throw CliError(kExitUsage,
                       source + " holds more than " + std::to_string(kMaxPasswordBytes) + " bytes",
                       kTooLongHint);
    }
    // Input that is empty, or holds only a line break, gets the same message as an empty prompt.
    if (length == 0) {
        throw CliError(kExitUsage, Msg(SCnLangInfoEnterPsw), kPasswordSourcesHint);
    }
    return TSecretString(std::string_view(buffer.data(), length));
}

// A file, a pipe (`-p <(command)`) or a device: whatever can be read to its end.
TSecretString ReadPasswordFile(const std::string& fileName) {
    const std::string source = "the password file \"" + fileName + "\"";
    // O_NOCTTY keeps a terminal named as the file from becoming the controlling terminal;
    // O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        throw CliError(kExitUsage, "cannot read " + source + ": " + std::strerror(errno));
    }
    SecureBuffer<char> buffer(kInputCapacity);
    bool fits = false;
    // The descriptor is closed whether ReadToEnd returns or throws.
    try {
        fits = ReadToEnd(
            buffer, [fd](char* data, std::size_t size) { return ::read(fd, data, size); }, source);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return TakePassword(buffer, fits, source);
}

TSecretString ReadPasswordStream(std::istream& in) {
    SecureBuffer<char> buffer(kInputCapacity);
    const bool fits = ReadToEnd(
        buffer,
        [&in](char* data, std::size_t size) -> ssize_t {
            // Reading through the stream buffer takes raw bytes, with no formatting; a stream
            // without a buffer reads as empty.
            return in.rdbuf() == nullptr ? 0 : in.rdbuf()->sgetn(data, static_cast<std::streamsize>(size));
        },
        "standard input");
    return TakePassword(buffer, fits, "standard input");
}

// The controlling terminal, opened for one prompt; echo is off while it is open.
class SilentTerminal final {
public:
    SilentTerminal() {
        // /dev/tty is the controlling terminal even when standard input and output are redirected.
        m_fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
        if (m_fd < 0) {
            throw CliError(kExitUsage, "no password given, and there is no terminal to ask for one",
                           kPasswordSourcesHint);
        }
        // Turns off echo, including the echoed newline, keeps line input, and drops keys typed
        // ahead. If the settings cannot be read or set, the prompt still runs, and only a
        // successful change is restored.
        if (::tcgetattr(m_fd, &m_saved) == 0) {
            termios silent = m_saved;
            silent.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
            silent.c_lflag |= ICANON;
            m_restore = ::tcsetattr(m_fd, TCSAFLUSH, &silent) == 0;
        }
    }
    ~SilentTerminal() {
        if (m_restore) {
            ::tcsetattr(m_fd, TCSAFLUSH, &m_saved);
        }
        ::close(m_fd);
    }
    SilentTerminal(const SilentTerminal&) = delete;
    SilentTerminal& operator=(const SilentTerminal&) = delete;

    // One line into `line`, without its line break. A line longer than the buffer
    // is read to its end and refused.
    void Ask(const std::string& prompt, SecureBuffer<char>& line) {
        Write(prompt);
        line.resize(0);
        bool fits = true;
        char c = 0;
        while (true) {
            // The wait returns false only on a stop request. The newline ends the hidden line
            // before the error is shown.
            if (!WaitReadableUnlessInterrupted(m_fd)) {
                Write("\n");
                throw CliError(kExitFailed, "interrupted; nothing was done");
            }
            const ssize_t got = ::read(m_fd, &c, 1);
            if (got < 0 && errno == EINTR) {
                // The next wait tells whether it was an interrupt.
                continue;
            }
            // End of input or a read error ends the line as Enter would.
            if (got <= 0 || c == '\n') {
                break;
            }
            // After push_back first returns false, fits stays false and push_back is no longer
            // called. The rest of the line is read and dropped before it is refused.
            fits = fits && line.push_back(c);
        }
        WipeBytes(&c, 1);
        Write("\n");
        if (!fits) {
            throw CliError(
                kExitUsage,
                "the password typed is longer than " + std::to_string(kMaxPasswordBytes) + " bytes",
                kTooLongHint);
        }
    }

private:
    void Write(const std::string& text) const {
        [[maybe_unused]] const ssize_t written = ::write(m_fd, text.data(), text.size());
    }

    int m_fd = -1;
    termios m_saved{};
    bool m_restore = false;
};

TSecretString PromptPassword(bool confirm) {
    SilentTerminal terminal;
    SecureBuffer<char> password(kMaxPasswordBytes);
    terminal.Ask("Password: ", password);
    // An empty first answer skips the second prompt and goes straight to the empty-password error.
    if (confirm && !password.empty()) {
        SecureBuffer<char> again(kMaxPasswordBytes);
        terminal.Ask("Repeat the password: ", again);
        if (!std::ranges::equal(password.Span(), again.Span())) {
            throw CliError(
                kExitUsage, "the two passwords differ; nothing was done",
                "type the same password twice; a mistyped password would make the files unreadable");
        }
    }
    if (password.empty()) {
        throw CliError(kExitUsage, Msg(SCnLangInfoEnterPsw), kPasswordSourcesHint);
    }
    return TSecretString(std::string_view(password.data(), password.size()));
}

}  // namespace

void RefusePasswordArguments(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--") {
            return;
        }
        // --password-file and --password-stdin match neither test here.
        if (argument == "--password" || argument.starts_with("--password=")) {
            throw CliError(kExitUsage,
                           "a password is never taken from the command line: other users can read it there",
                           "use --password-file FILE or --password-stdin, or type it when asked");
        }
        if (argument.starts_with("--password-stdin=")) {
            throw CliError(kExitUsage,
                           "--password-stdin takes no value: the password is read from standard input",
                           "pipe the password in, for example from a file: --password-stdin < FILE");
        }
    }
}

std::size_t LengthWithoutOneLineBreak(std::string_view text) {
    // Only one break is removed: "abc\n\n" gives 4, so the first "\n" stays in the password.
    if (text.ends_with("\r\n")) {
        return text.size() - 2;
    }
    return text.ends_with('\n') ? text.size() - 1 : text.size();
}

TSecretString ReadPassword(const PasswordOptions& options, std::istream& in, bool confirm) {
    // A file wins over --password-stdin when both are given; the prompt is the fallback.
    if (!options.file.empty()) {
        return ReadPasswordFile(options.file);
    }
    if (options.fromStdin) {
        return ReadPasswordStream(in);
    }
    return PromptPassword(confirm);
}

std::string PasswordLengthWarning(const TSecretString& password, TKeyEncoding encoding, TKeySize keySize) {
    // For example, a password that is 40 bytes under the encoding, with a 32-byte key block, gives
    // a warning naming a 256-bit key.
    const std::size_t used = KeyBlockLength(keySize);
    const std::size_t length = KeyTextLength(password.View(), encoding);
    if (length <= used) {
        return {};
    }
    return "the password has " + std::to_string(length) + " bytes, but a " + std::to_string(8 * used) +
           "-bit key uses only its first " + std::to_string(used) +
           ": passwords that share those bytes open each other's files";
}

}  // namespace larkvault
