/*
 * Produces the texts shown in a file-list row. TFileFactsReader opens each file once to get its
 * size and modification time, formats them with the locale's separators through SizeText and
 * LocalTimeText, and names the type by extension through a cache in front of the MIME database.
 * TIconList keeps one icon per lower-cased extension the same way. FileExtension supplies the key
 * for both.
 */
#include "ui/list/file_facts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileIconProvider>
#include <QMimeType>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/files/path_text.h"
#include "core/text/messages.h"
#include "ui/list/display_path.h"

namespace larkvault {

namespace {

// These are binary units: a size is shown in K only above 1,024 bytes, in M above 1,024 K, and in
// G above 1,024 M.
constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kMiB = 1024 * kKiB;
constexpr std::int64_t kGiB = 1024 * kMiB;

// The system's words for an error number, as the locale writes them.
QString SystemReason(int errorNumber) {
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

// Digits of a whole number with the locale's separator every three digits.
QString GroupedDigits(std::uint64_t value, const QLocale& locale) {
    const QString digits = QString::number(value);
    const QString separator = locale.groupSeparator();
    QString text;
    text.reserve(digits.size() + digits.size() / 3 * separator.size());
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit that has a multiple of three digits after it: 1234567
        // gives 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text += separator;
        }
        text += digits[i];
    }
    return text;
}

// Rounds half away from zero, as the size masks do.
std::uint64_t RoundedWhole(double value) {
    return static_cast<std::uint64_t>(std::floor(value + 0.5));
}

QString FixedTwo(double value, const QLocale& locale) {
    // The value is kept as a whole number of hundredths so the two decimals round as one: 1.5
    // becomes 150 and is shown as 1.50.
    const std::uint64_t hundredths = RoundedWhole(value * 100.0);
    return GroupedDigits(hundredths / 100, locale) + locale.decimalPoint() +
           QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

QString LocalTimeText(std::time_t time, const QString& separator) {
    std::tm parts{};
    ::localtime_r(&time, &parts);
    char date[32];
    // Date and hour share one buffer; minutes and seconds are added after it with the given
    // separator between them.
    std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour);
    char minutes[4];
    std::snprintf(minutes, sizeof minutes, "%02d", parts.tm_min);
    char seconds[4];
    std::snprintf(seconds, sizeof seconds, "%02d", parts.tm_sec);
    return QLatin1String(date) + separator + QLatin1String(minutes) + separator + QLatin1String(seconds);
}

}  // namespace

QString TimeSeparator(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    // The separator is whatever stands between the run of hour letters and the first "m": "HH:mm"
    // gives ":" and "H.mm" gives ".".
    qsizetype i = format.indexOf(QLatin1Char('h'), 0, Qt::CaseInsensitive);
    if (i < 0) {
        return QStringLiteral(":");
    }
    while (i < format.size() && format[i].toLower() == QLatin1Char('h')) {
        ++i;
    }
    const qsizetype start = i;
    while (i < format.size() && format[i] != QLatin1Char('m')) {
        ++i;
    }
    // Quote marks around a literal in the format are dropped; if nothing is left, the result falls
    // back to ":".
    const QString separator = format.mid(start, i - start).remove(QLatin1Char('\''));
    return separator.isEmpty() ? QStringLiteral(":") : separator;
}

QString SizeText(std::int64_t size, const QLocale& locale) {
    QString text;
    // Example: 1,610,612,736 bytes is 1.5 GiB and shows as "1.50G". Exactly 1,024 bytes is not
    // above kKiB, so it stays "1,024B".
    if (size > kGiB) {
        text = FixedTwo(static_cast<double>(size) / kGiB, locale) + QLatin1Char('G');
    } else if (size > kMiB) {
        text = FixedTwo(static_cast<double>(size) / kMiB, locale) + QLatin1Char('M');
    } else if (size > kKiB) {
        // At least two digits, then a leading zero dropped: 1K to 9K, never 01K.
        text = GroupedDigits(RoundedWhole(static_cast<double>(size) / kKiB), locale);
        if (text.size() < 2) {
            text.prepend(QLatin1Char('0'));
        }
        text += QLatin1Char('K');
    } else {
        // A negative size is shown as 0B.
        text = GroupedDigits(static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0)), locale) +
               QLatin1Char('B');
    }
    // Only the kilobyte branch creates a leading zero: 1,536 bytes rounds to 2, is padded to
    // "02K", and is cut back to "2K".
    if (text.size() > 2 && text.startsWith(QLatin1Char('0'))) {
        text.remove(0, 1);
    }
    return text;
}

QString DateText(const QDateTime& time, const QLocale& locale) {
    return LocalTimeText(static_cast<std::time_t>(time.toSecsSinceEpoch()), TimeSeparator(locale));
}

TFileFactsReader::TFileFactsReader() : m_timeSeparator(TimeSeparator(m_locale)) {}

std::optional<TFileFacts> TFileFactsReader::Read(const std::string& path, QString& error) {
    // O_NONBLOCK keeps the open from waiting on a pipe with no writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one; the descriptor is used only for fstat.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = QString::fromStdString(FormatMsg(
            SCnLangFmtCannotOpenFile, {DisplayPath(path).toStdString(), SystemReason(errno).toStdString()}));
        return std::nullopt;
    }
    struct stat info {};
    const bool statOk = ::fstat(fd, &info) == 0;
    // errno is saved before close, because close may change it.
    const int statErrno = errno;
    ::close(fd);
    if (!statOk) {
        error = QString::fromStdString(
            FormatMsg(SCnLangFmtCannotReadSize,
                      {DisplayPath(path).toStdString(), SystemReason(statErrno).toStdString()}));
        return std::nullopt;
    }
    // A folder can be opened and has a size, so it has to be refused here by its mode.
    if (S_ISDIR(info.st_mode)) {
        error = QString::fromStdString(FormatMsg(SCnLangFmtIsFolder, {DisplayPath(path).toStdString()}));
        return std::nullopt;
    }
    TFileFacts facts;
    facts.Size = SizeText(info.st_size, m_locale);
    facts.Type = TypeName(FileNameOfPath(path));
    // Only the whole seconds of the modification time are shown.
    facts.Modified = LocalTimeText(info.st_mtim.tv_sec, m_timeSeparator);
    return facts;
}

QString TFileFactsReader::TypeName(std::string_view fileName) {
    const std::string_view extension = FileExtension(fileName);
    // Fewer than two characters means either no extension or a name ending in a bare dot.
    if (extension.size() < 2) {
        // A name without an extension has no type, as in the file managers' type column.
        return QString::fromStdString(Msg(SCnLangFileTypeNone));
    }
    // The cache is keyed by the extension's bytes as written, so ".C" and ".c" are looked up and
    // stored separately.
    auto known = m_byExtension.find(std::string(extension));
    if (known != m_byExtension.end()) {
        return known->second;
    }
    // The type by the extension alone, as for any file that carries it: whole
    // names the database knows ("CMakeLists.txt") must not decide for the others.
    const QString shown = DisplayPath(extension);
    // Putting "x" in front of the extension gives a name that the database can match by extension
    // alone.
    const QMimeType mime = m_mimes.mimeTypeForFile(QLatin1Char('x') + shown, QMimeDatabase::MatchExtension);
    // As the file managers name a type they do not know: by its extension.
    QString type =
        !mime.isValid() || mime.isDefault()
            ? QString::fromStdString(FormatMsg(SCnLangFmtFileTypeOf, {shown.mid(1).toUpper().toStdString()}))
            : mime.comment();
    // The answer is cached, including a fallback name, so each extension reaches the database only
    // once.
    return m_byExtension.emplace(extension, std::move(type)).first->second;
}

std::string_view FileExtension(std::string_view fileName) {
    const std::size_t slash = fileName.rfind('/');
    const std::size_t dot = fileName.rfind('.');
    // A dot before the last slash belongs to a folder: "dir.d/file" has no extension, and
    // "a/b.tar.gz" gives ".gz".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return {};
    }
    return fileName.substr(dot);
}

QIcon TIconList::IconFor(std::string_view fileName) {
    std::string key(FileExtension(fileName));
    // Only ASCII letters are lowered; other bytes of the extension are kept as they are.
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    auto found = m_byExtension.find(key);
    if (found == m_byExtension.end()) {
        found = m_byExtension.emplace(key, LookUp(key)).first;
    }
    return found->second;
}

QIcon TIconList::LookUp(std::string_view extension) {
    // The type by the extension alone, as for a file that need not exist.
    const QMimeType mime =
        m_mimes.mimeTypeForFile(QLatin1Char('x') + DisplayPath(extension), QMimeDatabase::MatchExtension);
    // The type's own theme icon is tried first, then its generic one, then the platform's plain
    // file icon.
    QIcon icon = QIcon::fromTheme(mime.iconName());
    if (icon.isNull()) {
        icon = QIcon::fromTheme(mime.genericIconName());
    }
    if (icon.isNull()) {
        icon = QFileIconProvider().icon(QAbstractFileIconProvider::File);
    }
    return icon;
}

}  // namespace larkvault
