// Dolphin's service menu as a file manager reads it: a service menu for files and
// folders whose two actions are named as the language files say, and whose
// command lines, with the selection put in as desktop entries' field codes are,
// start the window with exactly that selection and that action's command.

#include <QFile>
#include <QTest>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/language/language_table.h"
#include "ui/start/window_command_line.h"

using namespace larkvault;

namespace {

// The keys of each group of a desktop file, values as written.
using TDesktopGroups = std::map<std::string, std::map<std::string, std::string>>;

// Groups are keyed by header text without brackets. Lines before any header go under the empty
// group name, comments and lines without "=" are skipped, and a repeated key keeps its last value.
TDesktopGroups ParseDesktopFile(const QByteArray& bytes) {
    TDesktopGroups groups;
    std::string group;
    for (const QByteArray& rawLine : bytes.split('\n')) {
        const std::string line = rawLine.toStdString();
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // A header needs both brackets, so "[]" names the empty group and a lone "[" is not a
        // header.
        if (line.front() == '[' && line.back() == ']') {
            group = line.substr(1, line.size() - 2);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        // Spaces around "=" are no part of the key or the value.
        const QByteArray key = QByteArray::fromStdString(line.substr(0, equals)).trimmed();
        // Only the spaces before the value are dropped, while the key is trimmed on both sides:
        // "Name = Encrypt" gives key "Name" and value "Encrypt".
        const std::size_t valueStart = line.find_first_not_of(' ', equals + 1);
        groups[group][key.toStdString()] = valueStart == std::string::npos ? "" : line.substr(valueStart);
    }
    return groups;
}

// A value of the string type with its escapes (\s, \n, \t, \r, \\) read.
std::string UnescapeString(const std::string& value) {
    // A backslash counts as an escape only when a listed letter follows it; any other backslash is
    // copied as it stands. "a\sb" gives "a b" and "\x" stays "\x", while in "\\s" the ++i skips
    // the second backslash, so it gives "\s".
    static const std::map<char, char> kEscapes{
        {'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}};
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto escape =
            i + 1 < value.size() && value[i] == '\\' ? kEscapes.find(value[i + 1]) : kEscapes.end();
        if (escape != kEscapes.end()) {
            text += escape->second;
            ++i;
        } else {
            text += value[i];
        }
    }
    return text;
}

// These are characters an Exec line may hold only inside quotes; the space is missing from the
// list because it separates words.
bool IsReserved(char c) {
    return std::string_view("\t\n\"'\\><~|&;$*?#()`").find(c) != std::string_view::npos;
}

// The arguments an Exec line starts, as a launcher makes them for one start with
// the selected local files: words apart at spaces, a word in double quotes may
// hold reserved characters (", `, $ and \ escaped by \), "%%" is "%", and "%F"
// (every file) or "%f" (the first), standing alone outside quotes, become the
// files' paths, one argument each, unchanged. Anything else is a fault of the
// line: nothing, with problem set.
std::optional<std::vector<std::string>> ExpandExec(const std::string& exec,
                                                   const std::vector<std::string>& files,
                                                   std::string& problem) {
    std::vector<std::string> arguments;
    std::string word;
    bool inWord = false;
    // This is true at the end of the line or at a space, so %F or %f followed by anything else is
    // refused.
    const auto isWordEnd = [&](std::size_t i) { return i >= exec.size() || exec[i] == ' '; };
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (c == ' ') {
            if (inWord) {
                arguments.push_back(word);
            }
            word.clear();
            inWord = false;
        } else if (c == '"') {
            inWord = true;
            for (++i; i < exec.size() && exec[i] != '"'; ++i) {
                if (exec[i] == '\\') {
                    if (i + 1 >= exec.size() ||
                        std::string_view("\"`$\\").find(exec[i + 1]) == std::string::npos) {
                        problem = "a backslash in quotes escapes nothing it may";
                        return std::nullopt;
                    }
                    // The escaping backslash is skipped, so only the escaped character enters the
                    // word.
                    ++i;
                } else if (exec[i] == '%') {
                    problem = "a field code in quotes";
                    return std::nullopt;
                }
                word += exec[i];
            }
            // The inner loop stops on the closing quote, and the outer loop's ++i then steps past
            // it.
            if (i >= exec.size()) {
                problem = "a quote is not closed";
                return std::nullopt;
            }
        } else if (c == '%') {
            const char code = i + 1 < exec.size() ? exec[i + 1] : '\0';
            // "%%" adds a literal percent sign and makes the word count as started, so "%%" alone
            // is one argument.
            if (code == '%') {
                word += '%';
                inWord = true;
                ++i;
            } else if ((code == 'F' || code == 'f') && !inWord && isWordEnd(i + 2)) {
                const std::size_t count = code == 'F' ? files.size() : std::min<std::size_t>(files.size(), 1);
                arguments.insert(arguments.end(), files.begin(), files.begin() + static_cast<long>(count));
                ++i;
            } else {
                problem = std::string("field code \"%") + code + "\" is not a lone file list";
                return std::nullopt;
            }
        } else if (IsReserved(c)) {
            problem = std::string("reserved character '") + c + "' outside quotes";
            return std::nullopt;
        } else {
            word += c;
            inWord = true;
        }
    }
    // A last word is kept when the line does not end in a space.
    if (inWord) {
        arguments.push_back(word);
    }
    return arguments;
}

// Splitting skips empty parts, so a list ending in ";" gains no empty entry.
QStringList SplitList(const std::string& value) {
    return QString::fromStdString(value).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// This is used only in failure messages: each path is quoted on its own line, so spaces at either
// end of a path, or line breaks inside one, show.
std::string Lines(const std::vector<std::string>& paths) {
    std::string lines;
    for (const std::string& path : paths) {
        lines += "\"" + path + "\"\n";
    }
    return lines;
}

// Id names both the entry in the Actions list and the "Desktop Action <id>" group. Direction is
// the command the window must get, and NameKey is the language key of the action's name.
struct TActionCase {
    const char* Id;
    TBatchDirection Direction;
    const char* NameKey;
};

const std::vector<TActionCase> kActions{
    {"encrypt", TBatchDirection::Encrypt, "SCnLangFileManagerEncrypt"},
    {"decrypt", TBatchDirection::Decrypt, "SCnLangFileManagerDecrypt"},
};

}  // namespace

class ServiceMenuTest : public QObject {
    Q_OBJECT

    TDesktopGroups m_menu;

    // operator[] adds an empty group when one is missing, so an absent action shows up as a later
    // at() throwing.
    const std::map<std::string, std::string>& Action(const QString& id) {
        return m_menu["Desktop Action " + id.toStdString()];
    }

private slots:
    // This runs once before every test, and a file that cannot be read fails them all.
    void initTestCase() {
        QFile file(QStringLiteral(LARKVAULT_SERVICE_MENU));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName() + ": " + file.errorString()));
        m_menu = ParseDesktopFile(file.readAll());
    }

    void isADolphinServiceMenuForFilesAndFolders() {
        // The Actions list must hold exactly the ids of kActions, in the same order.
        const auto& entry = m_menu["Desktop Entry"];
        QCOMPARE(QString::fromStdString(entry.at("Type")), QStringLiteral("Service"));
        QVERIFY(SplitList(entry.at("X-KDE-ServiceTypes")).contains(QStringLiteral("KonqPopupMenu/Plugin")));
        QVERIFY(SplitList(entry.at("MimeType")).contains(QStringLiteral("all/all")));
        QCOMPARE(QString::fromStdString(entry.at("X-KDE-Protocols")), QStringLiteral("file"));
        QStringList actions;
        for (const TActionCase& action : kActions) {
            actions << QString::fromLatin1(action.Id);
        }
        QCOMPARE(SplitList(entry.at("Actions")), actions);
    }

    void actionIsNamedAsTheLanguageFilesSay_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("key");
        for (const TActionCase& action : kActions) {
            QTest::newRow(action.Id) << QString::fromLatin1(action.Id) << QString::fromLatin1(action.NameKey);
        }
    }
    void actionIsNamedAsTheLanguageFilesSay() {
        QFETCH(QString, action);
        QFETCH(QString, key);
        const auto& group = Action(action);
        QCOMPARE(QString::fromStdString(group.at("Icon")), QStringLiteral("larkvault"));
        // The English name comes from Name and the Simplified Chinese one from Name[zh_CN]. Each
        // is unescaped, then compared with that key's text in its language file.
        const std::pair<const char*, const char*> names[] = {{"Name", "ENU.txt"}, {"Name[zh_CN]", "CHS.txt"}};
        for (const auto& [nameKey, languageFile] : names) {
            QString problem;
            const auto texts = ReadLanguageFile(
                QStringLiteral(LARKVAULT_LANG_DIR "/") + QLatin1String(languageFile), problem);
            QVERIFY2(texts, qPrintable(problem));
            QVERIFY2(texts->contains(key), qPrintable(key + " is not in " + languageFile));
            QCOMPARE(QString::fromStdString(UnescapeString(group.at(nameKey))), texts->value(key));
        }
    }

    void actionStartsTheWindowWithExactlyTheSelection_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArrayList>("selection");
        // Each selection is one a careless Exec line would get wrong: spaces, names that start
        // with a dash or read as options, a byte that is not UTF-8, field codes inside a name, and
        // quotes, a backslash and a line break.
        const std::pair<const char*, QByteArrayList> selections[] = {
            {"a file with spaces", {"/home/u/My Documents/report 2024.pdf"}},
            {"a folder", {"/home/u/Photos"}},
            {"a leading dash", {"-rf"}},
            {"a name that is an option", {"--help", "--decrypt", "--"}},
            {"a name that is not UTF-8", {"/home/u/caf\xe9.txt"}},
            {"a name with a field code", {"/home/u/100%F %f.txt"}},
            {"quotes, backslash and a line break", {"/home/u/it's \"x\" \\ $HOME\nnext"}},
            {"files and folders",
             {"/home/u/a.txt", "/home/u/\xe6\x96\x87\xe6\xa1\xa3", "-v", "/home/u/Photos",
              "/home/u/b c.txt"}},
        };
        // Every action is crossed with every selection, making 2 × 8 = 16 rows.
        for (const TActionCase& action : kActions) {
            for (const auto& [name, selection] : selections) {
                QTest::addRow("%s, %s", action.Id, name) << QString::fromLatin1(action.Id) << selection;
            }
        }
    }
    void actionStartsTheWindowWithExactlyTheSelection() {
        QFETCH(QString, action);
        QFETCH(QByteArrayList, selection);
        std::vector<std::string> files;
        for (const QByteArray& path : selection) {
            files.push_back(path.toStdString());
        }
        std::string problem;
        // The Exec value is first read as a string-type value, then expanded the way a launcher
        // would expand it.
        const auto argv = ExpandExec(UnescapeString(Action(action).at("Exec")), files, problem);
        QVERIFY2(argv, problem.c_str());
        QVERIFY(!argv->empty());
        QCOMPARE(QString::fromStdString(argv->front()), QStringLiteral("larkvault"));

        // The arguments are parsed as the program itself parses them. A non-zero ExitCode means
        // they were refused, with Output as the reason.
        const TWindowCommandLine parsed = ParseWindowCommandLine(*argv);
        QVERIFY2(!parsed.ExitCode, parsed.Output.c_str());
        const auto expected = std::find_if(kActions.begin(), kActions.end(), [&](const TActionCase& c) {
            return action == QLatin1String(c.Id);
        });
        QVERIFY(parsed.Start.Command == expected->Direction);
        // Comparing the whole list means no path was dropped, reordered, altered or read as an
        // option.
        QVERIFY2(parsed.Start.Paths == files, ("the window lists:\n" + Lines(parsed.Start.Paths)).c_str());
    }
};

// This makes a main that runs the tests with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(ServiceMenuTest)
#include "service_menu_test.moc"
