/*
 * Runs TBatchWorker through whole batches and checks what reaches the test's thread: the order of
 * its signals, the arguments of RowFinished and Finished, the byte progress, and what is left in
 * the destination folder. Each test fills source and destination scratch folders, starts a request
 * built by MakeRequest and MakeRows, then waits through a QSignalSpy on Finished or through
 * WaitForFinished. Very large files keep a batch busy long enough to cancel it or destroy the
 * worker midway. Start is expected to refuse a second batch while one runs.
 */
#include "ui/run/batch_worker.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <memory>

#include "core/text/messages.h"
#include "log/log.h"
#include "run_test_support.h"
#include "scratch_folder.h"

using namespace larkvault;
using namespace larkvault::test;

namespace {

// Large enough that the batch is still inside it when the test, sharing the machine,
// gets to act; sparse, so it costs no disk.
constexpr std::int64_t kLargeFileSize = std::int64_t{1} << 30;

// Reads the TFileStat carried as Finished's second argument from its first emission, so the spy
// must already hold a Finished.
TFileStat StatOf(const QSignalSpy& finished) {
    return finished.first().at(1).value<TFileStat>();
}

}  // namespace

class BatchWorkerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Runs once before every test; all workers share the log folder held by m_logs, which
        // lives as long as the test object.
        RegisterLanguageStrings();
        Log().SetLogDir(m_logs.Path().string());
    }

    // Rows, lines and counts arrive in the batch's order, on the window's thread.
    void reportsRowsAndCountsInOrder() {
        TScratchFolder sources;
        TScratchFolder dest;
        WriteFileBytes(sources.File("a.txt"), "first file");
        WriteFileBytes(sources.File("b.doc"), std::string(70000, 'b'));
        WriteFileBytes(sources.File("c.txt"), "");

        TBatchWorker worker;
        QStringList order;
        bool offThread = false;
        const auto note = [&](const QString& what) {
            // Records whether any report is handled on a thread other than the one the worker
            // object lives on, which is the test's thread.
            offThread = offThread || QThread::currentThread() != worker.thread();
            order << what;
        };
        connect(&worker, &TBatchWorker::BatchStarted, this, [&](const QString& title, int style, int total) {
            note(QStringLiteral("started %1 %2 %3").arg(title).arg(style).arg(total));
        });
        connect(&worker, &TBatchWorker::TaskMessage, this, [&](const QString& text) { note(text); });
        connect(&worker, &TBatchWorker::FileMessage, this, [&](const QString& text) { note(text); });
        connect(&worker, &TBatchWorker::RowFinished, this,
                [&](int index, const QString& status, const QString&, const QString& error) {
                    // Status and error are joined with no space, so an empty error leaves just
                    // "row 0 Encrypted".
                    note(QStringLiteral("row %1 %2%3").arg(index).arg(status, error));
                });
        QSignalSpy rows(&worker, &TBatchWorker::RowFinished);
        QSignalSpy finished(&worker, &TBatchWorker::Finished);

        // Start returns at once with the batch running in the background, so IsRunning is already
        // true; finished.wait spins the event loop for up to 20 s.
        QVERIFY(worker.Start(MakeRequest(MakeRows(sources, {"a.txt", "b.doc", "c.txt"}), dest)));
        QVERIFY(worker.IsRunning());
        QVERIFY(finished.wait(20000));

        QVERIFY(!offThread);
        QVERIFY(!worker.IsRunning());
        // The title is "Encrypt Progress", the style 0 and the total 3. Each file brings a count
        // line, a file line and its row, and the final 3/3 follows the last row.
        const QStringList expected{
            "started Encrypt Progress 0 3",
            "Completed/Total: 0/3",
            "Current File: a.txt",
            "row 0 Encrypted",
            "Completed/Total: 1/3",
            "Current File: b.doc",
            "row 1 Encrypted",
            "Completed/Total: 2/3",
            "Current File: c.txt",
            "row 2 Encrypted",
            "Completed/Total: 3/3",
        };
        QCOMPARE(order, expected);
        for (int row = 0; row < 3; ++row) {
            // RowFinished's third argument is the output path. Each one must exist, and b.doc's
            // must be dest's file of the same name.
            const QString output = rows.at(row).at(2).toString();
            QVERIFY2(QFile::exists(output), qPrintable(output));
        }
        QCOMPARE(rows.at(1).at(2).toString(), QString::fromStdString(dest.File("b.doc")));
        QCOMPARE(finished.first().at(0).toBool(), false);
        QCOMPARE(StatOf(finished).Texts(), (std::vector<std::string>{"0", "3", "0"}));
        QCOMPARE(finished.first().at(2).toString(), QString());
        const TBatchWorker::Progress progress = worker.CurrentProgress();
        QCOMPARE(progress.rowsDone, 3);
        // Sum of the source sizes: 10 bytes for "first file", 70000 for b.doc, and 0 for the empty
        // c.txt.
        QCOMPARE(progress.bytesTotal, std::int64_t{10 + 70000});
        QCOMPARE(progress.bytesDone, progress.bytesTotal);
        // Encrypting must leave the source untouched.
        QCOMPARE(ReadFileBytes(sources.File("a.txt")), std::string("first file"));
    }

    // Rows run beside each other: the file line names the first unfinished row and
    // how many more run, and the bars count the batch's bytes and files.
    void parallelRowsShowTheFirstUnfinishedAndHowManyMore() {
        TScratchFolder sources;
        TScratchFolder dest;
        // 64 MiB each, so the two large files are still running together when file lines are sent.
        constexpr std::int64_t kSize = std::int64_t{64} << 20;
        MakeLargeFile(sources.File("first.bin"), kSize);
        MakeLargeFile(sources.File("second.bin"), kSize);
        WriteFileBytes(sources.File("third.txt"), "small");

        TBatchWorker worker;
        QStringList fileLines;
        connect(&worker, &TBatchWorker::FileMessage, this, [&](const QString& text) { fileLines << text; });
        QSignalSpy rows(&worker, &TBatchWorker::RowFinished);
        QSignalSpy finished(&worker, &TBatchWorker::Finished);
        TBatchSettings settings = MakeSettings();
        // Jobs = 2 lets two rows run at once.
        settings.Jobs = 2;
        QVERIFY(worker.Start(
            MakeRequest(MakeRows(sources, {"first.bin", "second.bin", "third.txt"}), dest, settings)));
        QVERIFY(finished.wait(60000));

        // While first.bin and second.bin run together, the line names first.bin with "+1 more".
        // The whole list is printed on failure.
        QVERIFY2(fileLines.contains(QStringLiteral("Current File: first.bin (+1 more)")),
                 qPrintable(fileLines.join(QLatin1Char('|'))));
        QCOMPARE(rows.count(), 3);
        for (int row = 0; row < 3; ++row) {
            // Even when rows run in parallel, RowFinished comes in row order 0, 1, 2.
            QCOMPARE(rows.at(row).at(0).toInt(), row);
        }
        const TBatchWorker::Progress progress = worker.CurrentProgress();
        QCOMPARE(progress.rowsDone, 3);
        // 2 × 64 MiB plus 5 bytes for "small".
        QCOMPARE(progress.bytesTotal, 2 * kSize + 5);
        QCOMPARE(progress.bytesDone, progress.bytesTotal);
    }

    // A list batch that fails on a file stops there: the failed row is reported with
    // its error, the rows after it are not, and Finished() names the file.
    void listBatchStopsAtFailingFile() {
        TScratchFolder sources;
        TScratchFolder dest;
        WriteFileBytes(sources.File("big.txt"), std::string(100, 'x'));
        WriteFileBytes(sources.File("tiny.txt"), "ten bytes!");
        WriteFileBytes(sources.File("after.txt"), std::string(100, 'y'));

        TBatchWorker worker;
        QSignalSpy rows(&worker, &TBatchWorker::RowFinished);
        QSignalSpy finished(&worker, &TBatchWorker::Finished);
        // With these settings the 10-byte tiny.txt is expected to fail, while the 100-byte big.txt
        // before it succeeds.
        QVERIFY(worker.Start(MakeRequest(MakeRows(sources, {"big.txt", "tiny.txt", "after.txt"}), dest,
                                         MakeSettings(kEncryptMethodFast, ".txt"))));
        QVERIFY(finished.wait(20000));

        // Two rows arrive: big.txt encrypted, then row 1 with a non-empty error in its fourth
        // argument. after.txt is never reported.
        QCOMPARE(rows.count(), 2);
        QCOMPARE(rows.at(0).at(1).toString(), QStringLiteral("Encrypted"));
        QCOMPARE(rows.at(1).at(0).toInt(), 1);
        QVERIFY(!rows.at(1).at(3).toString().isEmpty());
        QCOMPARE(finished.first().at(0).toBool(), false);
        const QString failed = finished.first().at(2).toString();
        QVERIFY2(failed.contains(QString::fromStdString(sources.File("tiny.txt"))), qPrintable(failed));
        // Only big.txt's output remains in the destination.
        QCOMPARE(dest.Entries(), std::vector<std::string>{"big.txt"});
    }

    // Cancel from the window's thread in the middle of a large file: its output is
    // removed, the rows after it are not touched, the counts so far are reported.
    void cancelMidFileLeavesNoPartialOutput() {
        TScratchFolder sources;
        TScratchFolder dest;
        WriteFileBytes(sources.File("first.txt"), "done before the cancel");
        MakeLargeFile(sources.File("large.bin"), kLargeFileSize);
        WriteFileBytes(sources.File("later.txt"), "never reached");

        TBatchWorker worker;
        QSignalSpy rows(&worker, &TBatchWorker::RowFinished);
        QSignalSpy finished(&worker, &TBatchWorker::Finished);
        QVERIFY(worker.Start(MakeRequest(MakeRows(sources, {"first.txt", "large.bin", "later.txt"}), dest)));
        // The cancel is sent only once the worker reports being inside the large file.
        QVERIFY(WaitUntilInsideFile(worker, kLargeFileSize));
        const TBatchWorker::Progress inside = worker.CurrentProgress();
        // 22 bytes of first.txt, 13 of later.txt, plus the large file.
        QCOMPARE(inside.bytesTotal, kLargeFileSize + 22 + 13);
        // bytesDone already holds all of first.txt plus the position reached in large.bin.
        QVERIFY(inside.bytesDone >= 22 + inside.filePosition);
        QCOMPARE(inside.rowsDone, 1);
        worker.Cancel();
        QVERIFY(finished.wait(20000));

        // A true first argument marks a cancelled batch.
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(StatOf(finished).Texts(), (std::vector<std::string>{"0", "1", "0"}));
        QCOMPARE(rows.count(), 1);
        QCOMPARE(rows.at(0).at(0).toInt(), 0);
        QCOMPARE(dest.Entries(), std::vector<std::string>{"first.txt"});
        // The cancel leaves the source's size as it was.
        QCOMPARE(static_cast<std::int64_t>(std::filesystem::file_size(sources.File("large.bin"))),
                 kLargeFileSize);
    }

    // The window may close during a run: destroying the worker stops the batch and
    // waits for it, leaves no partial output, and no signal comes afterwards.
    void destroyingTheWorkerStopsTheBatch() {
        TScratchFolder sources;
        TScratchFolder dest;
        MakeLargeFile(sources.File("large.bin"), kLargeFileSize);
        MakeLargeFile(sources.File("second.bin"), kLargeFileSize);

        auto worker = std::make_unique<TBatchWorker>();
        bool signalled = false;
        connect(worker.get(), &TBatchWorker::RowFinished, this, [&] { signalled = true; });
        connect(worker.get(), &TBatchWorker::Finished, this, [&] { signalled = true; });
        QVERIFY(worker->Start(MakeRequest(MakeRows(sources, {"large.bin", "second.bin"}), dest)));
        QVERIFY(WaitUntilInsideFile(*worker, kLargeFileSize));
        // Destroys the worker mid-file. dest is checked right after, so the destructor must have
        // stopped the batch and removed the partial output before it returns.
        worker.reset();

        QVERIFY(dest.Entries().empty());
        // Delivers anything queued before the worker died; no slot may run.
        QCoreApplication::processEvents();
        QVERIFY(!signalled);
    }

    // WaitForFinished() returns with every report delivered; a second batch may follow
    // at once, and no second batch starts while one runs.
    void oneBatchAtATime() {
        TScratchFolder sources;
        TScratchFolder dest;
        // At 1 MiB the first batch is meant to still be running when the second Start is tried.
        WriteFileBytes(sources.File("large.bin"), std::string(1 << 20, 'l'));
        WriteFileBytes(sources.File("small.txt"), "small");

        TBatchWorker worker;
        QSignalSpy rows(&worker, &TBatchWorker::RowFinished);
        QSignalSpy finished(&worker, &TBatchWorker::Finished);
        QVERIFY(worker.Start(MakeRequest(MakeRows(sources, {"large.bin"}), dest)));
        QVERIFY(!worker.Start(MakeRequest(MakeRows(sources, {"small.txt"}), dest)));
        // On return the spies have already counted both RowFinished and Finished, with no further
        // event loop.
        worker.WaitForFinished();
        QCOMPARE(rows.count(), 1);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!worker.IsRunning());

        QVERIFY(worker.Start(MakeRequest(MakeRows(sources, {"small.txt"}), dest)));
        worker.WaitForFinished();
        QCOMPARE(finished.count(), 2);
        // The second batch numbers its rows from 0 again.
        QCOMPARE(rows.at(1).at(0).toInt(), 0);
        QCOMPARE(dest.Entries(), (std::vector<std::string>{"large.bin", "small.txt"}));
    }

private:
    TScratchFolder m_logs;
};

// Uses a core application without widgets, which is enough for the worker's signals and the spies.
QTEST_GUILESS_MAIN(BatchWorkerTest)
#include "batch_worker_test.moc"
