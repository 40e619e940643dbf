#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "cipher/aes_stream.h"
#include "io/secret_string.h"

namespace larkvault {

// Where a run takes its password from. A password is never taken from the
// command line: every user of the machine can read a process's arguments.
struct PasswordOptions {
    std::string file;        // -p, --password-file
    bool fromStdin = false;  // --password-stdin
};

// The longest password taken, in bytes. The password is read into a buffer of
// fixed size that is wiped afterwards, so a longer one is refused rather than
// copied into a larger buffer; no key uses more than 32 bytes of it anyway.
inline constexpr std::size_t kMaxPasswordBytes = 4096;

// The password of a run: the file's content or standard input (one trailing line
// break removed), otherwise asked on the terminal without echo, twice when
// `confirm` is set. Raises CliError (exit status 2) when there is no password to
// be had, it cannot be read, it is empty, or it is longer than kMaxPasswordBytes.
// `in` stands for standard input.
TSecretString ReadPassword(const PasswordOptions& options, std::istream& in, bool confirm);

// Raises CliError (exit status 2) when the command line tries to give a password:
// --password or --password=TEXT anywhere, or a value for --password-stdin. It
// runs before the option parser, whose messages quote the arguments it did not
// expect, so that the password reaches neither the terminal nor a log of it.
// `arguments` are the program's, without its name; "--" ends the options.
void RefusePasswordArguments(const std::vector<std::string>& arguments);

// The length of `text` without one trailing line break ("\n" or "\r\n"): a file
// written by an editor or `echo` ends with one that is not part of the password.
std::size_t LengthWithoutOneLineBreak(std::string_view text);

// The warning for a password with more key bytes than the key uses, under the
// settings' KeyEncoding and KeyBit indices, or empty when every byte counts.
std::string PasswordLengthWarning(const TSecretString& password, TKeyEncoding encoding, TKeySize keySize);

}  // namespace larkvault
