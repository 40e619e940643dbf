/*
 * Builds the fixed help texts of larkvault-cli from raw string literals. BatchOptionsText holds
 * the options of encrypt and decrypt and splices a caller's note in after the password lines;
 * ExitStatusText explains the statuses; ProgramUsage joins its own sections with both into the
 * whole --help text, which the window program also prints when it finds no display. The texts are
 * written by hand, so a changed option, default or exit status must be matched here, keeping the
 * two columns: option names on the left, descriptions from one fixed column on.
 */
#include "app/cli/usage_text.h"

namespace larkvault {

// The first literal ends with the line break after the password-prompt lines and the second starts
// straight with the --key-bits line, so confirmNote must be empty or whole lines each ending in a
// line break; a note without one would run into the --key-bits line. The four cipher options share
// their description lines: each line holds an option, a short name of what it sets, and one piece
// of the note about the settings file.
std::string BatchOptionsText(const std::string& confirmNote) {
    return R"(  PATH                       a file, or a folder: its files, hidden ones too,
                             with the tree below it mirrored in the output
                             folder, which is itself left out. FIFOs, sockets,
                             devices and links to folders or loops are skipped
                             and named on standard error ("skipped: ..."), and
                             so is any entry that cannot be read ("error: ...")
  -r, --rule NAME            the rule from the rule file (default: none, every
                             file whole); a name that more than one rule holds
                             is refused
      --method whole|fast    overrides the rule's method
  -o, --output DIR           the output folder, created if missing
      --beside               every output beside its source, with the suffix
                             from the settings (default without -o and --beside:
                             the settings' OutputIndex: 1 beside, 2 CustomPath)
  -p, --password-file FILE   read the password from FILE
      --password-stdin       read the password from standard input
                             (one trailing line break removed); without either,
                             the password is asked on the terminal without echo
)" + confirmNote +
           R"(      --key-bits 128|192|256     key size         for this run only, instead of
      --mode ecb|cbc             chaining mode    the settings file, which is
      --key-encoding ascii|utf8  password bytes   not changed (its defaults:
      --padding zero|pkcs7       padding          128, cbc, utf8, pkcs7)
      --jobs N               files done at once, 0 to 8 (default: the settings'
                             Jobs, 0: one per core); outputs, reports and logs
                             come in the order of the files whatever N is
      --json                 one JSON object per file on standard output
                             (source, output, status, error), then one with the
                             three counts (and "skipped" and "unreadable" when
                             not 0); nothing else goes to standard output. Names
                             are exact: a byte XX that is not UTF-8 is written
                             \udcXX, which Python gives back as the byte with
                             json.loads(line)["source"].encode("utf-8",
                             "surrogateescape")
      --report FILE          write every file's outcome to FILE as CSV (UTF-8,
                             RFC 4180): name, status, reason, source, output,
                             size; names that are not UTF-8 escaped as in
                             --json, a backslash doubled. Written when the run
                             stops too, the files it did not reach with no status
      --dry-run              show what each file would become; write nothing
  -q, --quiet                print errors only (no warnings either)
  -h, --help                 show this text

A password is never taken from the command line, where other users can read it.
In text output, control characters and bytes that are not UTF-8 in names and
values are shown as \xHH; the names in --json output are exact.
A password is at most 4096 bytes. Only as many of its bytes as the key holds
count (16 for 128 bits, 24 for 192, 32 for 256): a longer one gets a warning,
as passwords that agree in those bytes open each other's files.
)";
}

// The lines are indented by two spaces under the "exit status:" heading, like the other sections;
// the text ends with a line break, which ProgramUsage follows with a blank line before the
// example.
std::string ExitStatusText() {
    return R"(exit status:
  0  every file was handled as the rule says (files the rule copies included)
  1  a file failed, an entry of a folder could not be read, or the run stopped
     (Ctrl+C, or a rule's type list stopping at a failing file)
  2  a usage or setup error: nothing was done
)";
}

// Passes BatchOptionsText a note indented to line up with the descriptions, so "(encrypt asks
// twice)" sits under the password-prompt lines. The joins rely on line breaks: BatchOptionsText
// ends with one and the next literal starts with another, giving one blank line before "global
// options:". The example's output is fixed text, not produced by running anything.
std::string ProgramUsage() {
    return R"(usage: larkvault-cli [--data-dir DIR] encrypt|decrypt [options] PATH...
       larkvault-cli [--data-dir DIR] rules [NAME]
       larkvault-cli [--data-dir DIR] password
       larkvault-cli md5 FILE...
       larkvault-cli --version | --help

Encrypts and decrypts batches of files with AES under a password, by the rules
of the rule file, with the same settings, rules and log as the window. Every
file yields a new file in the output folder; the sources are only read.

commands:
  encrypt     encrypt files and folders under a rule
  decrypt     decrypt them, under the rule, password and cipher settings that
              encrypted them (the files record none of these)
  rules       list the rules; rules NAME shows one and checks it
  password    print a new random password made by the settings
  md5         print "<MD5>  <file>" for every file

options of encrypt and decrypt:
)" + BatchOptionsText("                             (encrypt asks twice)\n") +
           R"(
global options:
      --data-dir DIR         the data folder: settings Larkvault.ini, rules
                             Rule.ini, logs/ (default: $LARKVAULT_DATA_DIR, else
                             $XDG_DATA_HOME/larkvault, else ~/.local/share/larkvault)
      --version              print the version
  -h, --help                 show this text; larkvault-cli COMMAND --help shows
                             one command

)" + ExitStatusText() +
           R"(
example:
  $ larkvault-cli rules
  Everything whole
  Documents only
  $ larkvault-cli encrypt -r "Documents only" -o ~/vault ~/papers
  Password:
  Repeat the password:
  Ignored 0, Encrypted 12, Unencrypted 3; output in /home/me/vault/
  $ larkvault-cli decrypt -r "Documents only" -o ~/restored ~/vault
  Password:
  Ignored 3, Decrypted 12, Undecrypted 0; output in /home/me/restored/
)";
}

}  // namespace larkvault
