// The file list with names that are not UTF-8, by every way a file comes in
// (arguments, Add Files, Paste, drops), through a run and back; and Ctrl+V in
// the password box with each kind of clipboard.

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTreeView>

#include "ui/list/file_list_model.h"
#include "window_fixture.h"

using namespace larkvault;
using namespace larkvault::test;

namespace {

// The rules text is the fixture's second argument. The round trip below relies on it producing
// output whose content differs from the input.
constexpr char kRules[] = "[Everything whole]\nEncryptMethod=0\n";
// The name is used for the source file and for both expected outputs. Each step must therefore
// keep the name's exact bytes.
constexpr char kBadName[] = "bad\xff.txt";

// Each value is one way a file can enter the list. Each one becomes a data row.
enum class TWay { PathList, AddFiles, PasteUriList, PasteGnomeFiles, Drop };

// A file URI as file managers write it: the path's bytes percent-encoded.
QByteArray FileUri(const std::string& path) {
    // toPercentEncoding("/") leaves the slashes alone and escapes every other reserved or
    // non-ASCII byte, so the raw byte reaches the URI as a percent escape.
    return "file://" + QByteArray::fromStdString(path).toPercentEncoding("/");
}

// The spy is attached before the trigger, so the finish signal is recorded from the start. wait
// gives false if no finish arrives within 30 seconds.
bool RunAndWait(TWindowFixture& f, const char* command) {
    QSignalSpy finished(f.Window.get(), &TfrmMain::RunFinished);
    f.Action(command)->trigger();
    return finished.wait(30000);
}

// Puts data on the clipboard; the clipboard owns it.
void SetClipboard(const QString& format, const QByteArray& content, const QString& text = {}) {
    // An empty format or text is left out, so a clipboard can carry only text, only files, or
    // nothing.
    auto* data = new QMimeData;
    if (!format.isEmpty()) {
        data->setData(format, content);
    }
    if (!text.isEmpty()) {
        data->setText(text);
    }
    QApplication::clipboard()->setMimeData(data);
}

}  // namespace

// The declaration lets TWay serve as a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(TWay)

class FileListTest : public QObject {
    Q_OBJECT
private slots:
    void nameThatIsNotUtf8IsAddedAndRunUnderItsBytes_data() {
        QTest::addColumn<TWay>("way");
        QTest::newRow("path list, as arguments") << TWay::PathList;
        QTest::newRow("add files") << TWay::AddFiles;
        QTest::newRow("paste of a uri list") << TWay::PasteUriList;
        QTest::newRow("paste of gnome's copied files") << TWay::PasteGnomeFiles;
        QTest::newRow("drop") << TWay::Drop;
    }
    void nameThatIsNotUtf8IsAddedAndRunUnderItsBytes() {
        QFETCH(TWay, way);
        const TScratchFolder out;
        // The settings point output at the scratch folder out. The encrypted file is looked for
        // there under the source's name.
        TWindowFixture f("[Configure]\nOutputIndex=2\nCustomPath=" + out.Path().string() + "\n", kRules);
        const std::string plain = "the content of a file whose name is no UTF-8 text";
        const std::string file = f.MakeFile(std::string("src/") + kBadName, plain).string();
        const QByteArray uri = FileUri(file);
        switch (way) {
            case TWay::PathList:
                f.Window->AddPaths({file});
                break;
            case TWay::AddFiles:
                // Add Files is answered by the fake prompts with the src folder, where the one
                // bad-named file lies.
                f.Prompts.Folders = {Q(f.Files() / "src")};
                f.Action("actAddFiles")->trigger();
                break;
            case TWay::PasteUriList:
                SetClipboard(QStringLiteral("text/uri-list"), uri + "\r\n");
                f.Action("actPaste")->trigger();
                break;
            case TWay::PasteGnomeFiles:
                // The GNOME format has "copy" on the first line and the URI after it, with no
                // trailing newline.
                SetClipboard(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + uri);
                f.Action("actPaste")->trigger();
                break;
            // The braces give the local QMimeData its own scope inside the case.
            case TWay::Drop: {
                QMimeData data;
                data.setData(QStringLiteral("text/uri-list"), uri + "\r\n");
                QVERIFY(f.DropOnList(data));
                break;
            }
        }
        // At most one prompt, and no error, is allowed. On failure, the last prompt's text is
        // printed.
        QVERIFY2(f.Prompts.Shown.size() <= 1 && !f.Prompts.Kinds().contains(QStringLiteral("error")),
                 f.Prompts.Shown.empty() ? "" : qPrintable(f.Prompts.Shown.back().Text));
        QCOMPARE(f.Window->Files().Count(), 1);
        const TListRow& row = f.Window->Files().Row(0);
        QCOMPARE(row.Path, file);
        QCOMPARE(row.Name, QStringLiteral("bad\\xff.txt"));
        const QString shownPath =
            f.Window->Files().data(f.Window->Files().index(0, TFileListModel::ColPath)).toString();
        QVERIFY2(shownPath.endsWith(QStringLiteral("/src/bad\\xff.txt")), qPrintable(shownPath));
        // The rows handed to a run keep the raw bytes as the file name.
        QCOMPARE(f.Window->Files().FileRows().front().FileName, file);

        // A password must be entered before the run can start.
        f.Find<QLineEdit>("sedtPassword")->setText(QStringLiteral("pw"));
        QVERIFY(RunAndWait(f, "actEncryptFiles"));
        QCOMPARE(f.Window->Files().Row(0).Status, QStringLiteral("Encrypted"));
        const std::filesystem::path encrypted = out.Path() / kBadName;
        QVERIFY(std::filesystem::exists(encrypted));
        // The output exists under the same bytes, and its content has been changed.
        QVERIFY(ReadFileBytes(encrypted) != plain);

        // Back again: the same bytes in, the same bytes out.
        const TScratchFolder back;
        // Decryption goes to a second folder, so the result cannot be mistaken for the source.
        // actNew is expected to empty the list, so that the encrypted file becomes row 0.
        f.Module.CustomPath = back.Path().string();
        f.Action("actNew")->trigger();
        f.Window->AddPaths({encrypted.string()});
        QVERIFY(RunAndWait(f, "actDecryptFiles"));
        QCOMPARE(f.Window->Files().Row(0).Status, QStringLiteral("Decrypted"));
        QCOMPARE(ReadFileBytes(back.Path() / kBadName), plain);
    }

    // Text alone is pasted into the box at the cursor, giving "typedclip". When the clipboard
    // holds files, Ctrl+V adds them to the list and leaves the box as it was, even if text is
    // present as well. An empty clipboard changes neither.
    void ctrlVInThePasswordBox_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("password");
        const QString uriList = QStringLiteral("text/uri-list");
        const QString gnome = QStringLiteral("x-special/gnome-copied-files");
        // The file is listed twice, so that a pasted list differs from the one row before.
        QTest::newRow("text only: into the box") << QString() << QByteArray() << "clip" << 1 << "typedclip";
        QTest::newRow("files with their paths as text: the list")
            << uriList << QByteArray("FILE\r\nFILE\r\n") << "FILE" << 2 << "typed";
        QTest::newRow("gnome's copied files only: the list")
            << gnome << QByteArray("cut\nFILE\nFILE") << QString() << 2 << "typed";
        QTest::newRow("nothing: neither") << QString() << QByteArray() << QString() << 1 << "typed";
    }
    void ctrlVInThePasswordBox() {
        QFETCH(QString, format);
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        QFETCH(int, rows);
        QFETCH(QString, password);
        TWindowFixture f;
        const std::string file = f.MakeFile("x.txt", "x").string();
        f.Window->AddPaths({file});
        // The placeholder FILE becomes the real file's URI before the clipboard is filled.
        content.replace("FILE", FileUri(file));
        SetClipboard(format, content, text);

        auto* box = f.Find<QLineEdit>("sedtPassword");
        box->setText(QStringLiteral("typed"));
        // Key clicks go to the focused widget, and focus only arrives once the window is active,
        // so the test waits for it.
        f.Window->activateWindow();
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box->text(), password);
        QCOMPARE(f.Window->Files().Count(), rows);
        for (int i = 0; i < rows; ++i) {
            QCOMPARE(f.Window->Files().Row(i).Path, file);
        }
        // Whatever the clipboard, Ctrl+A there selects the rows, not the text.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        // Every row must be selected, and the box must select none of its own text.
        QCOMPARE(f.Find<QTreeView>("slstvwFiles")->selectionModel()->selectedRows().size(), rows);
        QVERIFY(!box->hasSelectedText());
    }
};

QTEST_MAIN(FileListTest)
#include "file_list_test.moc"
