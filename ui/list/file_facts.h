#pragma once

#include <QDateTime>
#include <QIcon>
#include <QLocale>
#include <QMimeDatabase>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace larkvault {

// A size as the file list shows it ("0B", "1,024B", "10K", "1.00M"), with the
// locale's group separator and decimal point.
QString SizeText(std::int64_t size, const QLocale& locale = QLocale());

// A time as the file list shows it, "yyyy-MM-dd hh:mm:ss", with the locale's time
// separator between hours, minutes and seconds.
QString DateText(const QDateTime& time, const QLocale& locale = QLocale());

// The character(s) between hours, minutes and seconds in the locale's times.
QString TimeSeparator(const QLocale& locale);

// The texts of one file in the list. Open fails (and no facts are given) for a
// file that cannot be read.
struct TFileFacts {
    QString Size;
    QString Type;
    QString Modified;
};

// Reads the facts of files: each file is opened once for its size and time, its
// type name comes from its extension alone.
class TFileFactsReader {
public:
    TFileFactsReader();

    // The facts of the file at path (the system's bytes), or nothing with error set
    // to the reason naming the file.
    std::optional<TFileFacts> Read(const std::string& path, QString& error);

    // The type name of a file by its extension ("PNG image"), as for any file of
    // that extension; "File" for a name without one and "XYZ File" for an extension
    // of no known type.
    QString TypeName(std::string_view fileName);

private:
    QMimeDatabase m_mimes;
    // Type names by extension as written: the type database tells some extensions
    // apart by case (".C" and ".c"), and asking it is slow.
    std::unordered_map<std::string, QString> m_byExtension;
    QLocale m_locale;
    QString m_timeSeparator;
};

// The small icon of a file type, one per extension (compared without case), kept
// for the life of the list.
class TIconList {
public:
    // The icon of the file name's extension, asked for once per extension.
    QIcon IconFor(std::string_view fileName);
    // How many extensions have been asked for.
    int Count() const { return static_cast<int>(m_byExtension.size()); }

private:
    QIcon LookUp(std::string_view extension);

    QMimeDatabase m_mimes;
    std::unordered_map<std::string, QIcon> m_byExtension;
};

// The extension of a file name or path with its dot, as written ("report.DOCX":
// ".DOCX"); empty without one.
std::string_view FileExtension(std::string_view fileName);

}  // namespace larkvault
