// The texts and icons of the file list: size and date texts under different
// locales, type names, the icon cache, rows and files that cannot be read, the
// display text of path bytes, and the file lists of the clipboard.

#include "ui/list/file_facts.h"

#include <QFileIconProvider>
#include <QIcon>
#include <QLocale>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "scratch_folder.h"
#include "ui/list/clipboard_files.h"
#include "ui/list/display_path.h"
#include "ui/list/file_list_model.h"
#include "ui/list/row_builder.h"
#include "window_fixture.h"

using namespace larkvault;
using larkvault::test::TScratchFolder;
using larkvault::test::WriteFileBytes;

class FileFactsTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before sizeText and runs sizeText once for each row added here, with
    // QFETCH reading the columns by their names. The table sets the thresholds: a size up to and
    // including 1024 stays in bytes, so 1024 gives "1,024B" while 1025 moves to K. K is a whole
    // number rounded to nearest, so 1535/1024 ≈ 1.499 gives 1K and 1536/1024 = 1.5 gives 2K. M and
    // G carry two decimals, and G is the largest unit, so 5 × 1024 G reads "5,120.00G".
    void sizeText_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("text");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QLocale german(QLocale::German, QLocale::Germany);
        // Each case carries both locales' texts for one size, so English and German differ only in
        // their group and decimal separators.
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
        // Two rows per case, named by locale and size, for example "en 1024" and "de 1024".
        for (const auto& c : cases) {
            QTest::addRow("en %lld", c.size) << english << c.size << QString::fromLatin1(c.english);
            QTest::addRow("de %lld", c.size) << german << c.size << QString::fromLatin1(c.german);
        }
    }
    void sizeText() {
        QFETCH(QLocale, locale);
        QFETCH(qint64, size);
        QFETCH(QString, text);
        // The locale is passed explicitly, so the result does not depend on the machine's own
        // locale.
        QCOMPARE(SizeText(size, locale), text);
    }

    // The date part is always yyyy-MM-dd. Only the separator inside the time follows the locale.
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
        // The time is built as local time from fixed fields, so the expected text holds whatever
        // the machine's time zone is.
        const QDateTime time(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::LocalTime);
        QCOMPARE(DateText(time, locale), text);
    }

    // Read returns an optional set of display texts for one file and reports failures through the
    // error out-parameter.
    void readsFactsOfAFile() {
        TScratchFolder folder;
        const std::string file = folder.File("picture.png");
        WriteFileBytes(file, std::string(2048, 'x'));
        TFileFactsReader reader;
        QString error;
        const auto facts = reader.Read(file, error);
        QVERIFY(facts.has_value());
        // SizeText with one argument uses its default locale, the same one the reader uses, so the
        // check holds under any machine locale.
        QCOMPARE(facts->Size, SizeText(2048));
        // The type comes from the MIME database's comment for PNG, so the text follows the
        // database's language.
        QCOMPARE(facts->Type, QMimeDatabase().mimeTypeForName(QStringLiteral("image/png")).comment());
        // The modification time is whatever the write just left, so only the shape of its first
        // ten characters, a yyyy-MM-dd date, is checked.
        QVERIFY(QDateTime::fromString(facts->Modified.left(10), QStringLiteral("yyyy-MM-dd")).isValid());
        QVERIFY(error.isEmpty());
    }

    // Names the MIME database knows get its comment. An unknown extension gives the extension
    // without its dot, in capitals, followed by " File". A name with no extension gives just
    // "File".
    void typeNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        const QMimeDatabase types;
        const auto comment = [&](const char* mime) {
            return types.mimeTypeForName(QString::fromLatin1(mime)).comment();
        };
        QTest::newRow("known extension") << "photo.png" << comment("image/png");
        QTest::newRow("extension in capitals") << "PHOTO.PNG" << comment("image/png");
        QTest::newRow("last extension decides") << "backup.tar.gz" << comment("application/gzip");
        // The expected type is the plain-text one, the same as for any other .txt name.
        QTest::newRow("whole name known to the database") << "CMakeLists.txt" << comment("text/plain");
        QTest::newRow("unknown extension") << "data.zqx"
                                           << "ZQX File";
        QTest::newRow("no dot") << "Makefile"
                                << "File";
        // Only the last path component is searched for a dot, so the dot in "x.d" does not count.
        QTest::newRow("dot in the folder only") << "/x.d/data"
                                                << "File";
    }
    void typeNames() {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QCOMPARE(TFileFactsReader().TypeName(name.toStdString()), type);
    }

    // The type of a name must not depend on which names were typed before it.
    void typeNameDoesNotDependOnTheNamesBefore_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        const struct {
            const char* one;
            const char* other;
        } pairs[] = {
            {"CMakeLists.txt", "notes.txt"}, {"a.tar.gz", "b.gz"},
            {"meson.build", "x.build"},      {"main.C", "main.c"},
            {"REPORT.PDF", "report.pdf"},    {"archive.tar.bz2", "single.bz2"},
        };
        for (const auto& pair : pairs) {
            QTest::addRow("%s then %s", pair.one, pair.other) << pair.one << pair.other;
            QTest::addRow("%s then %s", pair.other, pair.one) << pair.other << pair.one;
        }
    }
    // alone comes from a fresh reader. The second reader is asked about first beforehand, so any
    // state kept between calls would show up as a difference.
    void typeNameDoesNotDependOnTheNamesBefore() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        const QString alone = TFileFactsReader().TypeName(second.toStdString());
        TFileFactsReader reader;
        reader.TypeName(first.toStdString());
        QCOMPARE(reader.TypeName(second.toStdString()), alone);
        // And an extension's type is the same whatever the rest of the name.
        const std::string extension(FileExtension(second.toStdString()));
        // For example, "notes.txt" gives ".txt", and "other.txt" must get the same type. For
        // "CMakeLists.txt", this requires the same type as any .txt file.
        QCOMPARE(alone, TFileFactsReader().TypeName("other" + extension));
    }

    // The name holds a byte that is not UTF-8 text, and the file is never written. The error must
    // name it in DisplayPath's escaped form, the form a user can read.
    void fileThatCannotBeReadGivesNoRowAndNamesTheFile() {
        TScratchFolder folder;
        const std::string missing = folder.File("gone\xff.txt");
        TRowBuilder rows;
        QString error;
        // Build returns no row. The empty byte array stands for a row with no base path.
        QVERIFY(!rows.Build(missing, QByteArray(), error).has_value());
        QVERIFY2(error.contains(DisplayPath(missing)), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("No such file")), qPrintable(error));
        // A folder is no file either.
        QVERIFY(!rows.Build(folder.Path().string(), QByteArray(), error).has_value());
        QVERIFY2(error.contains(QStringLiteral("folder")), qPrintable(error));
    }

    // The name holds a byte that is not UTF-8 text. The row must keep it raw in Path and show it
    // escaped in Name.
    void rowOfAFileKeepsItsBytesAndShowsItsName() {
        TScratchFolder folder;
        const std::string file = folder.File("caf\xe9 menu.PNG");
        WriteFileBytes(file, "x");
        const QByteArray base = QByteArray::fromStdString(folder.Path().string());
        TRowBuilder rows;
        QString error;
        const std::optional<TListRow> row = rows.Build(file, base, error);
        QVERIFY2(row.has_value(), qPrintable(error));
        QCOMPARE(row->Path, file);
        // BasePath is kept exactly as passed.
        QCOMPARE(row->BasePath, base);
        QCOMPARE(row->Name, QStringLiteral("caf\\xe9 menu.PNG"));
        QCOMPARE(row->Size, QStringLiteral("1B"));
        // The capital ".PNG" gets the same type as a lower-case png name.
        QCOMPARE(row->Type, TFileFactsReader().TypeName("other.png"));
        // A freshly built row has an icon and no status yet.
        QVERIFY(!row->Icon.isNull());
        QVERIFY(row->Status.isEmpty());
    }

    // "invoice<U+202E>fdp.exe" would show as "invoiceexe.pdf".
    void listNameAndPathShowCharactersThatReorderAsEscapes() {
        TScratchFolder folder;
        const std::string file = folder.File(
            "invoice\xe2\x80\xae"
            "fdp.exe");
        WriteFileBytes(file, "x");
        TRowBuilder rows;
        QString error;
        const std::optional<TListRow> row =
            rows.Build(file, QByteArray::fromStdString(folder.Path().string()), error);
        QVERIFY2(row.has_value(), qPrintable(error));
        QCOMPARE(row->Name, QStringLiteral("invoice\\u202efdp.exe"));
        TFileListModel model;
        // Append takes a list of rows, here just one.
        model.Append({*row});
        const QString shownPath = model.data(model.index(0, TFileListModel::ColPath)).toString();
        // The path column is the base folder, a slash and the escaped name.
        QCOMPARE(shownPath,
                 QString::fromStdString(folder.Path().string()) + QStringLiteral("/invoice\\u202efdp.exe"));
        QCOMPARE(test::ShownToolTip(
                     model.data(model.index(0, TFileListModel::ColName), Qt::ToolTipRole).toString()),
                 shownPath);
    }

    // IconFor keys its cache on the lower-cased extension. "a.png" and "/x/B.PNG" share one entry,
    // so the cache keys are equal and Count is 1. Names without an extension, including
    // "/x.d/README", share a second entry, which makes Count 2.
    void iconsAreCachedPerExtensionWithoutCase() {
        TIconList icons;
        const QIcon png = icons.IconFor("a.png");
        QVERIFY(!png.isNull());
        QCOMPARE(icons.IconFor("/x/B.PNG").cacheKey(), png.cacheKey());
        QCOMPARE(icons.Count(), 1);
        const QIcon none = icons.IconFor("Makefile");
        QVERIFY(!none.isNull());
        QCOMPARE(icons.IconFor("/x.d/README").cacheKey(), none.cacheKey());
        QCOMPARE(icons.Count(), 2);
    }

    // FileExtension takes everything from the last dot in the last path component, dot included
    // and case kept. It gives an empty result when there is no such dot, and a leading dot counts,
    // so ".bashrc" is its own extension.
    void fileExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("plain") << "report.DOCX"
                               << ".DOCX";
        QTest::newRow("two dots") << "backup.tar.gz"
                                  << ".gz";
        QTest::newRow("none") << "Makefile"
                              << "";
        QTest::newRow("dot in folder only") << "/a.b/readme"
                                            << "";
        QTest::newRow("hidden file") << ".bashrc"
                                     << ".bashrc";
    }
    void fileExtension() {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QCOMPARE(QString::fromStdString(std::string(FileExtension(name.toStdString()))), extension);
    }

    // Valid UTF-8 passes through unchanged. Each byte that does not belong to a valid sequence is
    // shown on its own as \x with two lower-case hex digits. That covers stray bytes, cut-off,
    // overlong, surrogate and beyond-Unicode sequences.
    void displayPath_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("/tmp/a b.txt") << QStringLiteral("/tmp/a b.txt");
        QTest::newRow("utf-8") << QByteArray("/tmp/caf\xc3\xa9/\xe2\x82\xac.txt")
                               << QStringLiteral("/tmp/caf\u00e9/\u20ac.txt");
        QTest::newRow("four-byte utf-8")
            << QByteArray("\xf0\x9f\x90\xa6.txt") << QString::fromUtf8("\xf0\x9f\x90\xa6.txt");
        QTest::newRow("latin-1 byte")
            << QByteArray("/tmp/bad\xff.txt") << QStringLiteral("/tmp/bad\\xff.txt");
        QTest::newRow("stray bytes each shown") << QByteArray("\xfe\xff") << QStringLiteral("\\xfe\\xff");
        QTest::newRow("stray continuation") << QByteArray(
                                                   "a\x80"
                                                   "b")
                                            << QStringLiteral("a\\x80b");
        // A sequence cut short at the end of the input has its bytes escaped rather than dropped.
        QTest::newRow("cut-off sequence at the end") << QByteArray("a\xc3") << QStringLiteral("a\\xc3");
        // Decoding picks up again at the byte that broke the sequence. Here the "x" survives while
        // the two bytes before it are escaped.
        QTest::newRow("cut-off sequence before ascii")
            << QByteArray("\xe2\x82x") << QStringLiteral("\\xe2\\x82x");
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QStringLiteral("\\xc0\\xaf");
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << QStringLiteral("\\xed\\xa0\\x80");
        QTest::newRow("beyond unicode")
            << QByteArray("\xf4\x90\x80\x80") << QStringLiteral("\\xf4\\x90\\x80\\x80");
        // Control characters are escaped byte by byte in \x form, newline and escape included. So
        // is a two-byte control character, whose UTF-8 bytes each get their own escape.
        QTest::newRow("controls") << QByteArray("a\nb\x1b[2J\x7f\xc2\x9b")
                                  << QStringLiteral("a\\x0ab\\x1b[2J\\x7f\\xc2\\x9b");
        QTest::newRow("right-to-left override") << QByteArray(
                                                       "/tmp/invoice\xe2\x80\xae"
                                                       "fdp.exe")
                                                << QStringLiteral("/tmp/invoice\\u202efdp.exe");
        QTest::newRow("isolate, zero-width space, word joiner, byte order mark")
            << QByteArray(
                   "\xe2\x81\xa6"
                   "a\xe2\x80\x8b"
                   "b\xe2\x81\xa0"
                   "c\xef\xbb\xbf"
                   "d")
            << QStringLiteral("\\u2066a\\u200bb\\u2060c\\ufeffd");
        // Joiners are kept, so multi-part emoji and joined words display as they should.
        QTest::newRow("joiners stay") << QByteArray(
                                             "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb a\xe2\x80\x8c"
                                             "b")
                                      << QString::fromUtf8(
                                             "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb a\xe2\x80\x8c"
                                             "b");
        // Empty input gives a null QString.
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void displayPath() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        // The size is passed along with the data, so the view covers every byte of the array and
        // does not stop at a zero byte.
        QCOMPARE(DisplayPath(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))),
                 text);
    }

    // PathBytes turns typed text into UTF-8 bytes. The list form converts each entry and keeps the
    // order.
    void pathBytesOfTypedTextIsUtf8() {
        QCOMPARE(PathBytes(QStringLiteral("/tmp/caf\u00e9.txt")), std::string("/tmp/caf\xc3\xa9.txt"));
        QCOMPARE(PathBytes(QStringList{"/a", "/b"}), (std::vector<std::string>{"/a", "/b"}));
    }

    // MimeFileList reads text/uri-list or GNOME's copied-files format. Percent escapes are decoded
    // into raw bytes without requiring UTF-8, and either hex case is accepted. A folder's trailing
    // slash is dropped.
    void clipboardFileList_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QByteArray>>("files");
        const QString uriList = QStringLiteral("text/uri-list");
        const QString gnome = QStringLiteral("x-special/gnome-copied-files");
        QTest::newRow("files in order")
            << uriList << QByteArray("file:///tmp/b.txt\r\nfile:///tmp/a%20b.txt\r\n") << ""
            << QList<QByteArray>{"/tmp/b.txt", "/tmp/a b.txt"};
        QTest::newRow("name that is not utf-8") << uriList << QByteArray("file:///tmp/bad%FF%fe.txt\r\n")
                                                << "" << QList<QByteArray>{"/tmp/bad\xff\xfe.txt"};
        QTest::newRow("utf-8 name") << uriList << QByteArray("file:///tmp/caf%C3%A9\r\n") << ""
                                    << QList<QByteArray>{"/tmp/caf\xc3\xa9"};
        QTest::newRow("folder without its slash")
            << uriList << QByteArray("file:///tmp/dir/\r\n") << "" << QList<QByteArray>{"/tmp/dir"};
        // "localhost" and the "file:/" short form count as local, and lines starting with "#" are
        // skipped.
        QTest::newRow("local host and short form")
            << uriList << QByteArray("file://localhost/tmp/x\r\nfile:/tmp/y\r\n# a comment\r\n") << ""
            << QList<QByteArray>{"/tmp/x", "/tmp/y"};
        // Links that are not file URIs, and file URIs naming another host, are left out. The local
        // file after them is still taken.
        QTest::newRow("web links and other hosts left out")
            << uriList
            << QByteArray("https://example.org/a.txt\r\nfile://far.example/tmp/d\r\nfile:///tmp/c\r\n") << ""
            << QList<QByteArray>{"/tmp/c"};
        // In the GNOME format, the first line is the operation, "copy" or "cut", and is not taken
        // as a file.
        QTest::newRow("gnome copy") << gnome << QByteArray("copy\nfile:///tmp/one%20a\nfile:///tmp/two%FF")
                                    << "" << QList<QByteArray>{"/tmp/one a", "/tmp/two\xff"};
        QTest::newRow("gnome cut") << gnome << QByteArray("cut\nfile:///tmp/moved\n") << ""
                                   << QList<QByteArray>{"/tmp/moved"};
        // Plain text alone gives no files, even when it looks like a path.
        QTest::newRow("text only") << "" << QByteArray() << "/tmp/a.txt" << QList<QByteArray>{};
    }
    void clipboardFileList() {
        QFETCH(QString, format);
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        QFETCH(QList<QByteArray>, files);
        QMimeData data;
        // An empty format or empty text means that part is not set at all. This is how the "text
        // only" row leaves out the uri list.
        if (!format.isEmpty()) {
            data.setData(format, content);
        }
        if (!text.isEmpty()) {
            data.setText(text);
        }
        std::vector<std::string> expected;
        for (const QByteArray& file : files) {
            expected.push_back(file.toStdString());
        }
        QCOMPARE(MimeFileList(&data), expected);
    }

    // Qt's own URI lists (a drag from a Qt program) carry the same bytes.
    void clipboardFileListOfQtUrls() {
        QMimeData data;
        // setUrls writes Qt's own uri list. fromLocalFile percent-encodes the name's non-ASCII
        // characters as UTF-8 bytes, and the https link is dropped.
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/caf\u00e9 1.txt")),
                      QUrl(QStringLiteral("https://x.org/"))});
        QCOMPARE(MimeFileList(&data), std::vector<std::string>{"/tmp/caf\xc3\xa9 1.txt"});
    }
};

QTEST_MAIN(FileFactsTest)
#include "file_facts_test.moc"
