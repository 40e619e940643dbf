#include "app/cli/password_source.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/cli/cli_error.h"
#include "app/cli/interrupt.h"
#include "core/text/messages.h"

namespace larkvault {

namespace {

void Wipe(std::string& text) {
    ::explicit_bzero(text.data(), text.size());
    text.clear();
}

const char* const kPasswordSourcesHint =
    "give the password in a file with --password-file FILE, or on standard input with --password-stdin";

std::string ReadAll(std::istream& stream) {
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

std::string ReadPasswordFile(const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        throw CliError(kExitUsage, "cannot read the password file \"" + fileName + "\": " +
                                       std::strerror(errno));
    }
    std::string content = ReadAll(file);
    if (file.bad()) {
        throw CliError(kExitUsage, "cannot read the password file \"" + fileName + "\"");
    }
    return content;
}

// The controlling terminal, opened for one prompt; echo is off while it is open.
class SilentTerminal final {
public:
    SilentTerminal() {
        m_fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
        if (m_fd < 0) {
            throw CliError(kExitUsage, "no password given, and there is no terminal to ask for one",
                           kPasswordSourcesHint);
        }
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

    std::string ask(const std::string& prompt) {
        write(prompt);
        std::string line;
        char c = 0;
        while (true) {
            const ssize_t got = ::read(m_fd, &c, 1);
            if (got < 0 && errno == EINTR && !InterruptRequested()) {
                continue;
            }
            if (got < 0 && errno == EINTR) {
                write("\n");
                Wipe(line);
                throw CliError(kExitFailed, "interrupted; nothing was done");
            }
            if (got <= 0 || c == '\n') {
                break;
            }
            line += c;
        }
        write("\n");
        return line;
    }

private:
    void write(const std::string& text) const {
        [[maybe_unused]] const ssize_t written = ::write(m_fd, text.data(), text.size());
    }

    int m_fd = -1;
    termios m_saved{};
    bool m_restore = false;
};

std::string PromptPassword(bool confirm) {
    SilentTerminal terminal;
    std::string password = terminal.ask("Password: ");
    if (confirm && !password.empty()) {
        std::string again = terminal.ask("Repeat the password: ");
        const bool same = again == password;
        Wipe(again);
        if (!same) {
            Wipe(password);
            throw CliError(kExitUsage, "the two passwords differ; nothing was done",
                           "type the same password twice; a mistyped password would make the files unreadable");
        }
    }
    return password;
}

}  // namespace

void StripOneLineBreak(std::string& text) {
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
    }
}

SecretText::~SecretText() {
    Wipe(m_text);
}

SecretText ReadPassword(const PasswordOptions& options, std::istream& in, bool confirm) {
    std::string password;
    if (!options.file.empty()) {
        password = ReadPasswordFile(options.file);
        StripOneLineBreak(password);
    } else if (options.fromStdin) {
        password = ReadAll(in);
        StripOneLineBreak(password);
    } else {
        password = PromptPassword(confirm);
    }
    if (password.empty()) {
        throw CliError(kExitUsage, Msg(SCnLangInfoEnterPsw), kPasswordSourcesHint);
    }
    return SecretText(std::move(password));
}

}  // namespace larkvault
