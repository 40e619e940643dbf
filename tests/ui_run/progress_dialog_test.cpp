/*
 * Tests the progress dialog that a TBatchWorker drives, in three ways: the fixed layout per
 * encryption style, the pure helpers FileBarValue and RateLine (directly and through
 * ShowProgress), and real batches started on the worker so that the dialog opens, fills and frees
 * itself. Each data slot feeds rows to the test slot of the same name. Real batches run on scratch
 * folders and wait on the worker's Finished signal with a 20 second limit.
 */
#include "ui/run/progress_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <limits>

#include "core/text/messages.h"
#include "log/log.h"
#include "run_test_support.h"
#include "scratch_folder.h"
#include "ui/run/batch_worker.h"
#include "ui/run/progress_figures.h"

using namespace larkvault;
using namespace larkvault::test;

namespace {

// Built from a qint64 shift so that products such as 5 * kGiB are computed in 64 bits instead of
// overflowing int.
constexpr qint64 kGiB = qint64{1} << 30;
constexpr qint64 kMiB = qint64{1} << 20;

// Looks a child up by object name; qFatal ends the whole run when it is missing, so callers
// dereference the result without checking.
template <typename Widget>
Widget* Child(QWidget& dialog, const char* name) {
    auto* widget = dialog.findChild<Widget*>(QLatin1String(name));
    if (widget == nullptr) {
        qFatal("no child %s", name);
    }
    return widget;
}

}  // namespace

class ProgressDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Logs go to the member scratch folder, and the default locale is pinned to US English so that
    // locale-formatted numbers in the expected texts do not vary with the machine.
    void initTestCase() {
        RegisterLanguageStrings();
        Log().SetLogDir(m_logs.Path().string());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Style 1 (Fast) hides the file bar and moves the task bar and its line up by 24 pixels (75 to
    // 51, 98 to 74); style 7, which is neither listed value, gets the same layout as Whole.
    void layoutByStyle_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("fileBarShown");
        QTest::addColumn<int>("taskBarTop");
        QTest::addColumn<int>("taskLineTop");
        QTest::newRow("Whole") << 0 << true << 75 << 98;
        QTest::newRow("Fast") << 1 << false << 51 << 74;
        QTest::newRow("other method") << 7 << true << 75 << 98;
    }

    // The places of the bars and lines; a Fast batch shows the task bar alone, moved up.
    void layoutByStyle() {
        QFETCH(int, style);
        QFETCH(bool, fileBarShown);
        QFETCH(int, taskBarTop);
        QFETCH(int, taskLineTop);
        TBatchWorker worker;
        TfrmProgress dialog(worker);
        // The dialog lives on the stack here, so deleting itself on close would free it twice.
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        // The 4 passed here becomes the task bar's maximum that is checked below.
        dialog.InitProgress(QStringLiteral("Encrypt Progress"), style, 0, 4, 0, 1);
        dialog.SetTaskMsg(QStringLiteral("Completed/Total: 0/4"));
        dialog.SetFileMsg(QStringLiteral("Current File: a.txt"));
        dialog.show();

        QCOMPARE(dialog.objectName(), QStringLiteral("frmProgress"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Encrypt Progress"));
        QCOMPARE(dialog.size(), QSize(483, 145));
        auto* fileBar = Child<QProgressBar>(dialog, "spbFile");
        auto* fileLine = Child<QLabel>(dialog, "slblFile");
        auto* taskBar = Child<QProgressBar>(dialog, "spbTask");
        auto* taskLine = Child<QLabel>(dialog, "slblTask");
        QCOMPARE(fileBar->isVisible(), fileBarShown);
        QCOMPARE(fileLine->isVisible(), fileBarShown);
        QCOMPARE(fileBar->geometry(), QRect(24, 25, 433, 17));
        QCOMPARE(fileLine->pos(), QPoint(24, 48));
        QCOMPARE(taskBar->geometry(), QRect(24, taskBarTop, 433, 17));
        QCOMPARE(taskLine->pos(), QPoint(24, taskLineTop));
        QCOMPARE(taskBar->maximum(), 4);
        QCOMPARE(taskLine->text(), QStringLiteral("Completed/Total: 0/4"));
        QCOMPARE(fileLine->text(), QStringLiteral("Current File: a.txt"));

        // Every text fits the dialog, and the lines stay clear of the Cancel button.
        const auto* cancel = Child<QPushButton>(dialog, "sbtnCancel");
        // Hidden children are skipped, so the file bar that Fast hides does not have to fit.
        for (const QWidget* child : dialog.findChildren<QWidget*>()) {
            if (child->isVisible()) {
                QVERIFY2(dialog.rect().contains(child->geometry()), qPrintable(child->objectName()));
            }
        }
        for (const char* line : {"slblTask", "slblRate"}) {
            QVERIFY(!Child<QLabel>(dialog, line)->geometry().intersects(cancel->geometry()));
        }
        QVERIFY(!cancel->geometry().intersects(taskBar->geometry()));
    }

    // Values are on the scale kFileBarRange, where half the file gives 5000. Worked: 4 GiB + 1 of
    // 5 GiB is 0.8 of the file, so 8000. A size of 0 gives 0 rather than a division by zero, a
    // file that outgrew its size is clamped at kFileBarRange, and max/4 of max must give 2500
    // without overflowing.
    void fileBarValue_data() {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("value");
        QTest::newRow("size not known yet") << qint64{0} << qint64{0} << 0;
        QTest::newRow("start") << qint64{0} << 5 * kGiB << 0;
        QTest::newRow("half of 5 GiB") << 5 * kGiB / 2 << 5 * kGiB << 5000;
        // The low 32 bits of this position are 1: a bar fed 32-bit counts would stand still.
        QTest::newRow("past 4 GiB of 5 GiB") << 4 * kGiB + 1 << 5 * kGiB << 8000;
        QTest::newRow("end of 5 GiB") << 5 * kGiB << 5 * kGiB << kFileBarRange;
        QTest::newRow("a file that grew") << 6 * kGiB << 5 * kGiB << kFileBarRange;
        QTest::newRow("8 EiB") << (std::numeric_limits<qint64>::max() / 4)
                               << std::numeric_limits<qint64>::max() << 2500;
    }

    // The file bar works on a fixed range, so files past 2 and 4 GiB show truly.
    void fileBarValue() {
        QFETCH(qint64, position);
        QFETCH(qint64, size);
        QFETCH(int, value);
        QCOMPARE(FileBarValue(position, size), value);

        TBatchWorker worker;
        TfrmProgress dialog(worker);
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        // Style 0 keeps the file bar in use.
        dialog.InitProgress(QStringLiteral("Encrypt Progress"), 0, 0, 1, 0, 1);
        // Only the two file fields are set; the rest of Progress keeps its defaults.
        TBatchWorker::Progress fake;
        fake.filePosition = position;
        fake.fileSize = size;
        dialog.ShowProgress(fake, 1000);
        QCOMPARE(Child<QProgressBar>(dialog, "spbFile")->value(), value);
    }

    // Worked: 100 MiB in 10 s is 10.0 MiB/s, and the 200 MiB left take 20 s, "0:20". With 7200 MiB
    // left at 1 MiB/s the 7200 s show as "2:00:00". One byte left still shows "0:01". No bytes
    // done, or only 100 ms elapsed, gives an empty line.
    void rateLine_data() {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("line");
        QTest::newRow("nothing done yet") << qint64{0} << 100 * kMiB << qint64{5000} << QString();
        QTest::newRow("too early to tell") << 10 * kMiB << 100 * kMiB << qint64{100} << QString();
        QTest::newRow("minutes left")
            << 100 * kMiB << 300 * kMiB << qint64{10000} << QStringLiteral("10.0 MiB/s, 0:20 left");
        QTest::newRow("hours left") << 1 * kMiB << 7201 * kMiB << qint64{1000}
                                    << QStringLiteral("1.0 MiB/s, 2:00:00 left");
        QTest::newRow("done") << 3 * kGiB << 3 * kGiB << qint64{2000}
                              << QStringLiteral("1.5 GiB/s, 0:00 left");
        QTest::newRow("part of a second rounds up")
            << 10 * kMiB << 10 * kMiB + 1 << qint64{1000} << QStringLiteral("10.0 MiB/s, 0:01 left");
    }

    // The rate of the batch so far and the time left for the bytes of the list.
    void rateLine() {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, line);
        QCOMPARE(RateLine(done, total, elapsedMs), line);
    }

    // The empty list must still finish and leave "0/0" on the task line.
    void runThroughTheDialog_data() {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("files");
        QTest::newRow("Whole, three files") << int{kEncryptMethodWhole} << 3;
        QTest::newRow("Fast, three files") << int{kEncryptMethodFast} << 3;
        QTest::newRow("empty list") << int{kEncryptMethodWhole} << 0;
    }

    // A batch opens the dialog, fills the task bar and line to the end, and the dialog
    // closes and frees itself when the batch has finished.
    void runThroughTheDialog() {
        QFETCH(int, method);
        QFETCH(int, files);
        TScratchFolder sources;
        TScratchFolder dest;
        std::vector<std::string> names;
        for (int i = 0; i < files; ++i) {
            names.push_back("file" + std::to_string(i) + ".txt");
            WriteFileBytes(sources.File(names.back()), std::string(1000 + i, 'x'));
        }
        TBatchWorker worker;
        // A QPointer, because the dialog deletes itself after the batch and the test then sees it
        // become null.
        QPointer<TfrmProgress> dialog = new TfrmProgress(worker);
        bool shown = false;
        // Connected before Start, so the first TaskMessage already records whether the dialog is
        // visible.
        connect(&worker, &TBatchWorker::TaskMessage, this, [&] { shown = shown || dialog->isVisible(); });
        QString lastTaskLine;
        int taskBar = -1;
        int taskBarMax = -1;
        bool fileBarShown = true;
        // The widgets are read inside the Finished handler, while the dialog still exists; after
        // that it frees itself.
        connect(&worker, &TBatchWorker::Finished, this, [&] {
            lastTaskLine = Child<QLabel>(*dialog, "slblTask")->text();
            taskBar = Child<QProgressBar>(*dialog, "spbTask")->value();
            taskBarMax = Child<QProgressBar>(*dialog, "spbTask")->maximum();
            fileBarShown = !Child<QProgressBar>(*dialog, "spbFile")->isHidden();
        });
        QSignalSpy finished(&worker, &TBatchWorker::Finished);
        QVERIFY(worker.Start(MakeRequest(MakeRows(sources, names), dest, MakeSettings(method))));
        QVERIFY(finished.wait(20000));

        QVERIFY(shown);
        QCOMPARE(lastTaskLine, QStringLiteral("Completed/Total: %1/%1").arg(files));
        QCOMPARE(taskBar, files);
        QCOMPARE(taskBarMax, files);
        // Only the Whole method keeps the file bar; Fast hides it.
        QCOMPARE(fileBarShown, method == kEncryptMethodWhole);
        QTRY_VERIFY(dialog.isNull());
    }

    // Cancel stops the batch after the current block; Escape does the same instead of
    // closing the dialog under a running batch.
    void cancelStopsTheBatch_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Escape key") << true;
    }

    void cancelStopsTheBatch() {
        QFETCH(bool, byEscape);
        // A 1 GiB file keeps the batch running long enough for the cancel to arrive in the middle
        // of it.
        constexpr std::int64_t kSize = kGiB;
        TScratchFolder sources;
        TScratchFolder dest;
        MakeLargeFile(sources.File("large.bin"), kSize);
        TBatchWorker worker;
        QPointer<TfrmProgress> dialog = new TfrmProgress(worker);
        QSignalSpy finished(&worker, &TBatchWorker::Finished);
        QVERIFY(worker.Start(MakeRequest(MakeRows(sources, {"large.bin"}), dest)));
        QTRY_VERIFY(dialog->isVisible());
        // Waits until the cipher has reported progress inside the file, so the cancel interrupts a
        // file rather than landing before or after it.
        QVERIFY(WaitUntilInsideFile(worker, kSize));
        if (byEscape) {
            QTest::keyClick(dialog.data(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(Child<QPushButton>(*dialog, "sbtnCancel"), Qt::LeftButton);
        }
        QVERIFY(finished.wait(20000));
        // A cancelled batch is expected to report true as the first argument of Finished.
        QCOMPARE(finished.first().at(0).toBool(), true);
        // The output folder stays empty: no partial file is left after the stop.
        QVERIFY(dest.Entries().empty());
        QTRY_VERIFY(dialog.isNull());
    }

private:
    // Holds the log directory set in initTestCase for the life of the test object.
    TScratchFolder m_logs;
};

QTEST_MAIN(ProgressDialogTest)
#include "progress_dialog_test.moc"
