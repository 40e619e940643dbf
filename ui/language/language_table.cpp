/*
 * Turns a language file's bytes into a table of texts by key. DecodeLanguageText picks the
 * encoding from a leading byte-order mark and drops the mark. ParseLanguageText keeps each usable
 * key=value line. ReadLanguageFile reads the file within kMaxLanguageFileBytes and returns either
 * the table or the reason it failed.
 */
#include "ui/language/language_table.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>

#include "io/small_file.h"

namespace larkvault {

namespace {

QString DecodeLanguageText(const QByteArray& bytes) {
    // A UTF-16 LE mark is checked first; without it the bytes are decoded as UTF-8, after removing
    // the three-byte UTF-8 mark if there is one.
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        return utf16(bytes.mid(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    return utf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
}

}  // namespace

TLanguageTable ParseLanguageText(const QByteArray& bytes) {
    static const QRegularExpression kLineBreakMark(QStringLiteral("<br>"),
                                                   QRegularExpression::CaseInsensitiveOption);
    TLanguageTable table;
    const QString text = DecodeLanguageText(bytes);
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            continue;
        }
        // Only the key is trimmed and the value keeps its spaces, so "Caption = Open<br>File"
        // gives key "Caption" and value " Open\nFile".
        const QString key = line.left(equals).trimmed().toString();
        if (key.isEmpty() || key.startsWith(QLatin1Char('!'))) {
            continue;
        }
        QString value = line.mid(equals + 1).toString();
        value.replace(kLineBreakMark, QStringLiteral("\n"));
        table.insert(key, value);
    }
    return table;
}

std::optional<TLanguageTable> ReadLanguageFile(const QString& path, QString& problem) {
    try {
        const std::optional<std::string> bytes =
            ReadSmallFile(QFile::encodeName(path).toStdString(), kMaxLanguageFileBytes);
        // An empty answer from ReadSmallFile is reported with the system's text for a missing
        // file.
        if (!bytes) {
            problem = QString::fromLocal8Bit(std::strerror(ENOENT));
            return std::nullopt;
        }
        return ParseLanguageText(QByteArray::fromStdString(*bytes));
    } catch (const ESmallFileError& error) {
        problem = QString::fromLocal8Bit(error.what());
        return std::nullopt;
    }
}

}  // namespace larkvault
