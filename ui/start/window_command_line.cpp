/*
 * Parses the window's arguments with Qt's command-line parser into either a start or text to print
 * with an exit code. A start has an optional direction and the raw path bytes. The arguments pass
 * through Latin-1 both ways, so each byte comes back unchanged. The checks run in order: a parse
 * error first, then help, version, and finally both directions given together.
 */
#include "ui/start/window_command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include "core/config/app_paths.h"
#include "core/config/help_address.h"
#include "core/data_module.h"

namespace larkvault {

namespace {

// 0 for help and version, 2 for a wrong option or a conflicting pair.
constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;

// Every byte is one Latin-1 character and back: a name that is not UTF-8 leaves
// the parser as it came in, while the options themselves are plain ASCII.
QString ArgumentText(const std::string& argument) {
    return QString::fromLatin1(argument.data(), static_cast<qsizetype>(argument.size()));
}

std::string ArgumentBytes(const QString& text) {
    // The inverse of ArgumentText: each character came from one byte, so toLatin1 gives that byte
    // back.
    const QByteArray bytes = text.toLatin1();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

TWindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lark Vault: encrypt and decrypt files and folders with a password, by rule."));
    // The desktop's file managers pass options and names apart; "-abc" is never a bundle.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Print this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Print the version and exit."));
    const QCommandLineOption encrypt(
        QStringLiteral("encrypt"),
        QStringLiteral("List the paths and choose Encrypt: Enter in the password box runs it."));
    const QCommandLineOption decrypt(
        QStringLiteral("decrypt"),
        QStringLiteral("List the paths and choose Decrypt: Enter in the password box runs it."));
    parser.addOptions({help, version, encrypt, decrypt});
    parser.addPositionalArgument(QStringLiteral("paths"),
                                 QStringLiteral("Files and folders for the list; \"--\" ends the options."),
                                 QStringLiteral("[--] [PATH...]"));

    QStringList texts;
    for (const std::string& argument : arguments) {
        texts << ArgumentText(argument);
    }
    // parse takes the first entry as the program name, so an empty argument list gets one to skip.
    if (texts.isEmpty()) {
        texts << QStringLiteral("larkvault");
    }

    TWindowCommandLine result;
    // Nothing else is looked at after a parse error, not even --help.
    if (!parser.parse(texts)) {
        result.ExitCode = kExitUsage;
        result.OutputIsError = true;
        result.Output = "larkvault: " + ArgumentBytes(parser.errorText()) +
                        "\nhint: larkvault --help lists the options\n";
        return result;
    }
    if (parser.isSet(help)) {
        result.ExitCode = kExitOk;
        // Qt names the program by the running application, which is not there yet.
        const QString text = parser.helpText();
        // The manual is named as Help finds it, so its manual page names it too.
        result.Output = "Usage: larkvault [options] [--] [PATH...]" +
                        text.mid(text.indexOf(u'\n')).toStdString() +
                        "\nThe manual: " + ManualPage(InstalledDataFolder(ProgramFolder()), "ENU") + '\n';
        return result;
    }
    if (parser.isSet(version)) {
        result.ExitCode = kExitOk;
        result.Output = "larkvault " + TDMCommon::GetBuildInfo() + '\n';
        return result;
    }
    // Checked only after help and version, so --help given with both still prints the help.
    if (parser.isSet(encrypt) && parser.isSet(decrypt)) {
        result.ExitCode = kExitUsage;
        result.OutputIsError = true;
        result.Output =
            "larkvault: --encrypt and --decrypt cannot be given together\n"
            "hint: give one of them, or neither to choose in the window\n";
        return result;
    }
    if (parser.isSet(encrypt)) {
        result.Start.Command = TBatchDirection::Encrypt;
    } else if (parser.isSet(decrypt)) {
        result.Start.Command = TBatchDirection::Decrypt;
    }
    // Every argument that is not an option, and everything after "--", becomes a path in its
    // original bytes.
    for (const QString& path : parser.positionalArguments()) {
        result.Start.Paths.push_back(ArgumentBytes(path));
    }
    return result;
}

}  // namespace larkvault
