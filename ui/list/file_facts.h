#pragma once

#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QLocale>
#include <QMimeDatabase>
#include <QString>
#include <QVector>
#include <cstdint>
#include <optional>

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
// type name comes from its name alone. Type names are cached per MIME type.
class TFileFactsReader {
public:
    // The facts, or nothing with Error set to the reason naming the file.
    TFileFactsReader();

    std::optional<TFileFacts> Read(const QString& path, QString& error);

    // The type name of a file by its name ("PNG image"); "File" for a name without
    // a dot and "XYZ File" for an extension of no known type.
    QString TypeName(const QString& path);

private:
    QString TypeNameByDatabase(const QString& path);

    QMimeDatabase m_mimes;
    // Type names by the name's part from its first dot ("tar.gz", "txt"), which
    // decides the type of most names: the type database matches patterns slowly.
    QHash<QString, QString> m_bySuffix;
    QHash<QString, QString> m_comments;
    QLocale m_locale;
    QString m_timeSeparator;
};

// The small icon of a file type, one per extension (compared without case), kept
// for the life of the list; the index is what a row stores.
class TIconList {
public:
    // The index of the icon of the file's extension, asked for once per extension.
    int IndexFor(const QString& fileName);
    QIcon Icon(int index) const { return index >= 0 && index < m_icons.size() ? m_icons[index] : QIcon(); }
    int Count() const { return static_cast<int>(m_icons.size()); }

private:
    QIcon LookUp(const QString& extension);

    QMimeDatabase m_mimes;
    QHash<QString, int> m_byExtension;
    QVector<QIcon> m_icons;
};

// The extension of a file name with its dot, lower case; empty without one.
QString ExtensionKey(const QString& fileName);

}  // namespace larkvault
