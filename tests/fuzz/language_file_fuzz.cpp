// A language file applied to the message table, then every message filled in
// through it. The input is the language file's bytes. A translation the language
// manager accepts must fill in with the arguments that the English text takes.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/text/messages.h"
#include "fuzz_check.h"
#include "log/format.h"
#include "log/log.h"
#include "ui/language/language_table.h"
#include "ui/language/message_translation.h"

namespace larkvault::fuzz {
namespace {

// Arguments of the kinds a message's English text asks for, with values that
// stretch a width or a precision: a text of several-byte characters, a negative
// number.
std::vector<FormatArg> ArgumentsFor(std::string_view builtIn) {
    std::vector<FormatArg> args;
    for (const char conversion : FormatPlaceholders(builtIn)) {
        switch (conversion) {
            case 's':
                args.emplace_back("Ärger 文件.txt");
                break;
            case 'f':
                args.emplace_back(-1.5e300);
                break;
            default:
                args.emplace_back(-2147483648LL);
                break;
        }
    }
    return args;
}

// FormatText and FormatMsg take their arguments as a list written out in the call.
template <class Format>
std::string WithArguments(const std::vector<FormatArg>& a, Format format) {
    switch (a.size()) {
        case 0:
            return format({});
        case 1:
            return format({a[0]});
        case 2:
            return format({a[0], a[1]});
        case 3:
            return format({a[0], a[1], a[2]});
        default:
            return format({a[0], a[1], a[2], a[3]});
    }
}

}  // namespace
}  // namespace larkvault::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace larkvault;
    using namespace larkvault::fuzz;
    static const bool kSetUp = [] {
        Log().SetMinLevel(TLogLevel::llNone);
        RegisterLanguageStrings();
        return true;
    }();
    (void)kSetUp;
    ResetMessageTexts();

    const TLanguageTable table =
        ParseLanguageText(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    for (auto entry = table.constBegin(); entry != table.constEnd(); ++entry) {
        Check(!entry.key().isEmpty() && !entry.key().startsWith(QLatin1Char('!')),
              "every entry has a key, and none describes the file");
        Check(!entry.value().contains(QLatin1String("<br>"), Qt::CaseInsensitive),
              "every <BR> became a line break");
    }
    const QStringList refused = TranslateMessages(table);

    for (const std::string& key : MessageKeys()) {
        const std::vector<FormatArg> args = ArgumentsFor(BuiltInMsg(key));
        const std::string text = Msg(key);
        Check(!refused.contains(QString::fromStdString(key)) || text == BuiltInMsg(key),
              "a refused translation leaves the English text");
        std::string filled;
        try {
            filled = WithArguments(
                args, [&](std::initializer_list<FormatArg> list) { return FormatText(text, list); });
        } catch (const EFormatError&) {
            Check(false, "an accepted translation fills in with the English text's arguments");
        }
        Check(
            WithArguments(
                args, [&](std::initializer_list<FormatArg> list) { return FormatMsg(key, list); }) == filled,
            "a message is its text filled in");
    }
    return 0;
}
