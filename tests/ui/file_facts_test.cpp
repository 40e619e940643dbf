// The texts and icons of the file list: size and date texts under different
// locales, type names, the icon cache, and files that cannot be read.

#include "ui/list/file_facts.h"

#include <QFileIconProvider>
#include <QIcon>
#include <QLocale>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "scratch_folder.h"
#include "ui/list/clipboard_files.h"
#include "ui/list/file_list_model.h"

using namespace larkvault;
using larkvault::testing::TScratchFolder;
using larkvault::testing::WriteFileBytes;

class FileFactsTest : public QObject {
    Q_OBJECT
private slots:
    void sizeText_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("text");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QLocale german(QLocale::German, QLocale::Germany);
        const struct {
            qint64 size;
            const char* english;
            const char* german;
        } cases[] = {
            {0, "0B", "0B"},
            {1, "1B", "1B"},
            {1024, "1,024B", "1.024B"},
            {1025, "1K", "1K"},
            {1535, "1K", "1K"},
            {1536, "2K", "2K"},
            {10240, "10K", "10K"},
            {1048576, "1,024K", "1.024K"},
            {1048577, "1.00M", "1,00M"},
            {1073741824, "1,024.00M", "1.024,00M"},
            {1073741825, "1.00G", "1,00G"},
            {5LL * 1024 * 1073741824, "5,120.00G", "5.120,00G"},
        };
        for (const auto& c : cases) {
            QTest::addRow("en %lld", c.size) << english << c.size << QString::fromLatin1(c.english);
            QTest::addRow("de %lld", c.size) << german << c.size << QString::fromLatin1(c.german);
        }
    }
    void sizeText() {
        QFETCH(QLocale, locale);
        QFETCH(qint64, size);
        QFETCH(QString, text);
        QCOMPARE(SizeText(size, locale), text);
    }

    void dateText_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("colon") << QLocale(QLocale::English, QLocale::UnitedStates) << "2024-03-05 14:07:09";
        // Finnish writes times with points: 14.07.09.
        QTest::newRow("point") << QLocale(QLocale::Finnish, QLocale::Finland) << "2024-03-05 14.07.09";
    }
    void dateText() {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        const QDateTime time(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::LocalTime);
        QCOMPARE(DateText(time, locale), text);
    }

    void readsFactsOfAFile() {
        TScratchFolder folder;
        const std::string file = folder.File("picture.png");
        WriteFileBytes(file, std::string(2048, 'x'));
        TFileFactsReader reader;
        QString error;
        const auto facts = reader.Read(QString::fromStdString(file), error);
        QVERIFY(facts.has_value());
        QCOMPARE(facts->Size, SizeText(2048));
        QCOMPARE(facts->Type, QMimeDatabase().mimeTypeForName(QStringLiteral("image/png")).comment());
        QVERIFY(QDateTime::fromString(facts->Modified.left(10), QStringLiteral("yyyy-MM-dd")).isValid());
        QVERIFY(error.isEmpty());
    }

    void typeNames_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("type");
        const QMimeDatabase types;
        const auto comment = [&](const char* mime) {
            return types.mimeTypeForName(QString::fromLatin1(mime)).comment();
        };
        // Asked in this order of one reader, so that a cached answer for one name
        // must not leak to another.
        QTest::newRow("unknown extension") << QStringList{"/x/data.zqx"} << "ZQX File";
        QTest::newRow("no dot") << QStringList{"/x.d/data", "/x/Makefile"} << "File";
        QTest::newRow("double extension")
            << QStringList{"/x/a.tar.gz", "/y/b.tar.gz"} << comment("application/x-compressed-tar");
        QTest::newRow("single of a double") << QStringList{"/x/a.gz"} << comment("application/gzip");
        QTest::newRow("case of the extension") << QStringList{"/x/a.PNG", "/x/b.png"} << comment("image/png");
    }
    void typeNames() {
        QFETCH(QStringList, paths);
        QFETCH(QString, type);
        TFileFactsReader reader;
        reader.TypeName(QStringLiteral("/x/first.gz"));
        for (const QString& path : paths) {
            QCOMPARE(reader.TypeName(path), type);
        }
    }

    void fileThatCannotBeReadGivesNoRowAndNamesTheFile() {
        TScratchFolder folder;
        const QString missing = QString::fromStdString(folder.File("gone.txt"));
        TFileFactsReader reader;
        TIconList icons;
        QString error;
        QVERIFY(!BuildRow(reader, icons, missing, QString(), error).has_value());
        QVERIFY2(error.contains(missing), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("No such file")), qPrintable(error));
        // A folder is no file either.
        QVERIFY(!BuildRow(reader, icons, QString::fromStdString(folder.Path().string()), QString(), error)
                     .has_value());
    }

    void iconsAreCachedPerExtensionWithoutCase() {
        TIconList icons;
        const int png = icons.IndexFor(QStringLiteral("a.png"));
        QVERIFY(png >= 0);
        QVERIFY(!icons.Icon(png).isNull());
        QCOMPARE(icons.IndexFor(QStringLiteral("B.PNG")), png);
        QCOMPARE(icons.Count(), 1);
        const int none = icons.IndexFor(QStringLiteral("Makefile"));
        QVERIFY(none != png);
        QCOMPARE(icons.IndexFor(QStringLiteral("README")), none);
        QCOMPARE(icons.Count(), 2);
    }

    void extensionKey_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << "report.DOCX"
                               << ".docx";
        QTest::newRow("two dots") << "backup.tar.gz"
                                  << ".gz";
        QTest::newRow("none") << "Makefile"
                              << "";
        QTest::newRow("dot in folder only") << "/a.b/readme"
                                            << "";
        QTest::newRow("hidden file") << ".bashrc"
                                     << ".bashrc";
    }
    void extensionKey() {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(ExtensionKey(name), key);
    }

    void clipboardFileList_data() {
        QTest::addColumn<QString>("uriList");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("files in order") << "file:///tmp/b.txt\r\nfile:///tmp/a%20b.txt\r\n"
                                        << "" << QStringList{"/tmp/b.txt", "/tmp/a b.txt"};
        QTest::newRow("folder without its slash") << "file:///tmp/dir/\r\n"
                                                  << "" << QStringList{"/tmp/dir"};
        QTest::newRow("web links left out") << "https://example.org/a.txt\r\nfile:///tmp/c\r\n"
                                            << "" << QStringList{"/tmp/c"};
        QTest::newRow("text only") << ""
                                   << "/tmp/a.txt" << QStringList{};
    }
    void clipboardFileList() {
        QFETCH(QString, uriList);
        QFETCH(QString, text);
        QFETCH(QStringList, files);
        QMimeData data;
        if (!uriList.isEmpty()) {
            data.setData(QStringLiteral("text/uri-list"), uriList.toUtf8());
        }
        if (!text.isEmpty()) {
            data.setText(text);
        }
        QCOMPARE(MimeFileList(&data), files);
    }
};

QTEST_MAIN(FileFactsTest)
#include "file_facts_test.moc"
