#pragma once

#include <istream>
#include <string>
#include <utility>

namespace larkvault {

// Where a run takes its password from. A password is never taken from the
// command line: every user of the machine can read a process's arguments.
struct PasswordOptions {
    std::string file;        // -p, --password-file
    bool fromStdin = false;  // --password-stdin
};

// A password that is overwritten in memory when it is no longer needed.
class SecretText final {
public:
    explicit SecretText(std::string text) : m_text(std::move(text)) {}
    ~SecretText();
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    SecretText(SecretText&& other) noexcept : m_text(std::move(other.m_text)) { other.m_text.clear(); }
    SecretText& operator=(SecretText&&) = delete;

    const std::string& str() const { return m_text; }

private:
    std::string m_text;
};

// The password of a run: the file's content or standard input (one trailing line
// break removed), otherwise asked on the terminal without echo, twice when
// `confirm` is set. Raises CliError when there is no password to be had or it is
// empty. `in` stands for standard input.
SecretText ReadPassword(const PasswordOptions& options, std::istream& in, bool confirm);

// Removes one trailing line break ("\n" or "\r\n"), as a file written by an
// editor or `echo` ends with one that is not part of the password.
void StripOneLineBreak(std::string& text);

}  // namespace larkvault
