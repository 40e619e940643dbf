// The checksum dialog: MD5 and SHA-256 of a file computed off the interface thread,
// a vanished file (empty boxes, a log line, no box), a file that cannot be opened
// (an error, no dialog), and Cancel on a large file while the event loop turns.
// Opened from the main window's Check Sum command too.

#include "ui/dialogs/checksum_dialog.h"

#include <sys/stat.h>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeView>

#include "core/text/messages.h"
#include "large_file.h"
#include "window_fixture.h"

using namespace larkvault;
using namespace larkvault::test;

namespace {

// Long enough that reading it takes many chunks.
constexpr std::uintmax_t kLargeFileSize = std::uintmax_t{4} << 30;

// Looks a child line edit up by its object name and gives its text.
QString Box(const QDialog& dialog, const char* name) {
    return dialog.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
}

QString State(const QDialog& dialog) {
    return dialog.findChild<QLabel*>(QStringLiteral("slblChecksumState"))->text();
}

// An exact whole-line match, so a logged line with any extra text does not count.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Waits until the dialog's computing has ended, if it runs.
bool WaitForEnd(TfrmChecksum& dialog) {
    // Returns true at once when nothing is running; otherwise waits up to 60 s for ChecksumEnded.
    QSignalSpy ended(&dialog, &TfrmChecksum::ChecksumEnded);
    return !dialog.IsComputing() || ended.wait(60000);
}

}  // namespace

class ChecksumDialogTest : public QObject {
    Q_OBJECT
private slots:
    // The MD5 column is expected in uppercase hex and the SHA-256 column in lowercase, as the
    // boxes show them.
    void showsMD5AndSHA256OfTheFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("md5");
        QTest::addColumn<QString>("sha256");
        QTest::newRow("empty") << QByteArray() << "D41D8CD98F00B204E9800998ECF8427E"
                               << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
        QTest::newRow("abc") << QByteArray("abc") << "900150983CD24FB0D6963F7D28E17F72"
                             << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    }

    void showsMD5AndSHA256OfTheFile() {
        QFETCH(QByteArray, content);
        QFETCH(QString, md5);
        QFETCH(QString, sha256);
        // Captures from debug level up, so every level of the lines checked at the end reaches the
        // folder.
        TLogCapture capture(TLogLevel::llDebug);
        TScratchFolder folder;
        const std::string file = folder.File("f.txt");
        WriteFileBytes(file, content.toStdString());
        TfrmChecksum dialog;
        dialog.SetFileName(file);
        // StartChecksum gives no value when the run starts and an error text when it cannot.
        QCOMPARE(dialog.StartChecksum(), std::nullopt);
        dialog.show();
        QVERIFY(WaitForEnd(dialog));
        QCOMPARE(Box(dialog, "sedtFileName"), QString::fromStdString(file));
        QCOMPARE(Box(dialog, "sedtMD5"), md5);
        QCOMPARE(Box(dialog, "sedtSHA256"), sha256);
        for (const char* name : {"sedtMD5", "sedtSHA256"}) {
            auto* box = dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
            QVERIFY(box->isReadOnly());
            QVERIFY(box->isEnabled());
        }
        // After a finished run the state label is empty and Cancel is disabled.
        QVERIFY(State(dialog).isEmpty());
        QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("sbtnCancel"))->isEnabled());
        const auto lines = capture.Messages();
        for (const std::string& line :
             {"Checksum dialog opened, file=" + file, "Checksum: computing MD5, file=" + file,
              "Checksum: file=" + file + " md5=" + md5.toStdString()}) {
            QVERIFY2(Contains(lines, line), line.c_str());
        }
    }

    // A missing file is not an error from StartChecksum: nothing runs, both boxes stay empty, the
    // state names the file and a line is logged.
    void aVanishedFileLeavesTheBoxesEmpty() {
        TLogCapture capture;
        TScratchFolder folder;
        const std::string file = folder.File("gone.txt");
        TfrmChecksum dialog;
        dialog.SetFileName(file);
        QCOMPARE(dialog.StartChecksum(), std::nullopt);
        QVERIFY(!dialog.IsComputing());
        QVERIFY(Box(dialog, "sedtMD5").isEmpty());
        QVERIFY(Box(dialog, "sedtSHA256").isEmpty());
        QVERIFY(State(dialog).contains(QString::fromStdString(file)));
        QVERIFY(Contains(capture.Messages(), "Checksum: file does not exist, file=" + file));
    }

    void aFileThatCannotBeOpenedIsAnError_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("fifo") << "fifo";
    }

    // A folder and a fifo both have to make StartChecksum return an error that names the path,
    // with no computing left running.
    void aFileThatCannotBeOpenedIsAnError() {
        QFETCH(QString, kind);
        TLogCapture capture;
        TScratchFolder folder;
        const std::string file = folder.File("special");
        if (kind == QLatin1String("folder")) {
            std::filesystem::create_directory(file);
        } else {
            QCOMPARE(::mkfifo(file.c_str(), 0600), 0);
        }
        TfrmChecksum dialog;
        dialog.SetFileName(file);
        const std::optional<QString> error = dialog.StartChecksum();
        QVERIFY(error.has_value());
        QVERIFY2(error->contains(QString::fromStdString(file)), qPrintable(*error));
        QVERIFY(!dialog.IsComputing());
    }

    // The reading runs while the event loop turns, and Cancel stops it with the
    // boxes empty.
    void cancelStopsTheReadingOfALargeFile() {
        TLogCapture capture;
        TScratchFolder folder;
        const std::string file = folder.File("large.bin");
        // A sparse 4 GiB file, large enough that the reading is still running when Cancel comes.
        MakeLargeFile(file, kLargeFileSize);
        TfrmChecksum dialog;
        dialog.SetFileName(file);
        QCOMPARE(dialog.StartChecksum(), std::nullopt);
        dialog.show();
        // The timer counts ticks of the event loop; reaching three while the dialog computes shows
        // the reading does not block the interface thread.
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(10);
        QTRY_VERIFY(ticks >= 3);
        QVERIFY(dialog.IsComputing());
        QVERIFY(dialog.findChild<QProgressBar*>(QStringLiteral("spgbChecksum"))->isVisible());
        QCOMPARE(State(dialog), QString::fromStdString(Msg(SCnLangChecksumComputing)));

        // The spy exists before the click, so the end signal cannot be missed.
        QSignalSpy ended(&dialog, &TfrmChecksum::ChecksumEnded);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("sbtnCancel")), Qt::LeftButton);
        QVERIFY(ended.wait(10000));
        QVERIFY(!dialog.IsComputing());
        QVERIFY(Box(dialog, "sedtMD5").isEmpty());
        QVERIFY(Box(dialog, "sedtSHA256").isEmpty());
        // A cancelled run leaves empty boxes and the cancelled state text rather than partial
        // results.
        QCOMPARE(State(dialog), QString::fromStdString(Msg(SCnLangChecksumCancelled)));
        QVERIFY(Contains(capture.Messages(), "Checksum: cancelled, file=" + file));
    }

    // Rejecting the dialog must end the reading within 10 s and leave the MD5 box empty.
    void closingTheDialogStopsTheReading() {
        TScratchFolder folder;
        const std::string file = folder.File("large.bin");
        MakeLargeFile(file, kLargeFileSize);
        auto dialog = std::make_unique<TfrmChecksum>();
        dialog->SetFileName(file);
        QCOMPARE(dialog->StartChecksum(), std::nullopt);
        dialog->show();
        QVERIFY(dialog->IsComputing());
        QSignalSpy ended(dialog.get(), &TfrmChecksum::ChecksumEnded);
        dialog->reject();
        QVERIFY(ended.wait(10000));
        QVERIFY(Box(*dialog, "sedtMD5").isEmpty());
    }

    // Runs the dialog through the main window: OnDialog is called when the window shows it, checks
    // that the window is its parent, waits for the end and keeps the MD5.
    void theCheckSumCommandShowsTheSelectedFile() {
        TWindowFixture f;
        const std::filesystem::path file = f.MakeFile("a.txt", "abc");
        f.Window->AddPaths({file.string()});
        f.Find<QTreeView>("slstvwFiles")->selectAll();
        QString md5;
        f.Prompts.OnDialog = [&](QDialog& dialog) {
            auto* checksum = qobject_cast<TfrmChecksum*>(&dialog);
            QVERIFY(checksum != nullptr);
            QCOMPARE(checksum->parentWidget(), f.Window.get());
            QVERIFY(WaitForEnd(*checksum));
            md5 = Box(dialog, "sedtMD5");
        };
        f.Action("actCheckSum")->trigger();
        // Exactly one prompt was shown, and it was this dialog, with the caption "Check Sum".
        QCOMPARE(f.Prompts.Kinds(), QStringList{"dialog"});
        QCOMPARE(f.Prompts.Shown.front().Caption, QStringLiteral("Check Sum"));
        // The same MD5 as the "abc" row of the data test above.
        QCOMPARE(md5, QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
        QVERIFY(f.Logged("Checksum: file=" + file.string() + " md5=900150983CD24FB0D6963F7D28E17F72"));
    }

    // Gone since it was listed: the dialog opens empty and no box interrupts; a
    // folder in its place cannot be opened: an error, and no dialog.
    void theCheckSumCommandOnAFileGoneOrReplaced() {
        TWindowFixture f;
        const std::filesystem::path file = f.MakeFile("a.txt", "abc");
        f.Window->AddPaths({file.string()});
        f.Find<QTreeView>("slstvwFiles")->selectAll();
        std::filesystem::remove(file);
        // Starts with a non-empty value, so the empty comparison below also proves the hook ran.
        QString md5 = QStringLiteral("not shown");
        f.Prompts.OnDialog = [&](QDialog& dialog) { md5 = Box(dialog, "sedtMD5"); };
        f.Action("actCheckSum")->trigger();
        QCOMPARE(f.Prompts.Kinds(), QStringList{"dialog"});
        QCOMPARE(md5, QString());
        QVERIFY(f.Logged("Checksum: file does not exist, file=" + file.string()));

        // Cleared so that Kinds() below counts only the prompts of the second trigger.
        f.Prompts.Shown.clear();
        std::filesystem::create_directory(file);
        f.Action("actCheckSum")->trigger();
        // A folder where the file was gives an error prompt that names the path, and no dialog.
        QCOMPARE(f.Prompts.Kinds(), QStringList{"error"});
        QVERIFY(f.Prompts.Shown.front().Text.contains(Q(file)));
    }
};

// QTEST_MAIN builds the application object the widgets need and runs each private slot in turn,
// each _data slot feeding the test of the same name.
QTEST_MAIN(ChecksumDialogTest)
#include "checksum_dialog_test.moc"
