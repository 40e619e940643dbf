// What a window run leaves for the user: the bar that counts its failed rows,
// Show failed and Retry failed, and File > Save Report.

#include <sys/stat.h>

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeView>

#include "report_csv.h"
#include "ui/list/file_list_model.h"
#include "ui/run/batch_worker.h"
#include "window_fixture.h"

using namespace larkvault;
using namespace larkvault::test;

namespace {

// Two rules, picked by their index in scbbRule: index 0 takes every file, index 1 limits work to
// .txt names, which is why d.png ends as Unencrypt under rule 1 without counting as a failure.
constexpr char kRules[] =
    "[Everything whole]\nEncryptMethod=0\n"
    "[Text only]\nEncryptMethod=0\nEncryptFileSW=1\nEncryptFileType=.txt\n";

// Which file an output is, and when it was written: a rewritten output is a new
// file, whatever time it was given.
std::string Identity(const std::filesystem::path& file) {
    // The inode and the change time together tell whether an output was rewritten: POSIX lets a
    // program set a file's access and modification times but not its change time, so only the
    // ctime shows that the file was written again.
    struct stat facts {};
    if (::stat(file.c_str(), &facts) != 0) {
        return "missing";
    }
    return std::to_string(facts.st_ino) + "@" + std::to_string(facts.st_ctim.tv_sec) + "." +
           std::to_string(facts.st_ctim.tv_nsec);
}

// A window with the files of the list below files/d and a password typed.
struct TReportFixture {
    TReportFixture() : Window({}, kRules) {}

    // Outputs go to the custom folder files/out, so every run, the retry included, writes to one
    // place that Identity can watch. The files are made before AddFolder so that the folder's
    // listing holds them.
    void Start(const std::vector<std::string>& names, int rule) {
        Window.Module.OutputIndex = 2;
        Window.Module.CustomPath = Out().string();
        for (const std::string& name : names) {
            Window.MakeFile("d/" + name, "content of " + name);
        }
        Window.Window->AddFolder(Q(Window.Files() / "d"));
        Window.Find<QComboBox>("scbbRule")->setCurrentIndex(rule);
        Window.Find<QLineEdit>("sedtPassword")->setText(QStringLiteral("pw"));
    }
    std::filesystem::path Out() const { return Window.Files() / "out"; }
    QWidget* Bar() const { return Window.Find<QWidget>("spnlRunReport"); }
    QString BarText() const { return Window.Find<QLabel>("slblRunReport")->text(); }

    TWindowFixture Window;
};

}  // namespace

class WindowRunReportTest : public QObject {
    Q_OBJECT

private slots:
    // The failed column holds row indices in the sorted list. It is empty when the run leaves
    // nothing for the bar to report.
    void failedRowsAreCountedShownAndRetried_data() {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QList<int>>("failed");
        // The list is sorted by name: a.txt, b.txt, c.txt, d.png, e.txt.
        QTest::newRow("every file: two that cannot be read")
            << 0 << QStringList{"b.txt", "e.txt"}
            << QStringList{"Encrypted", "Unencrypt", "Encrypted", "Encrypted", "Unencrypt"}
            << QList<int>{1, 4};
        // Under rule 1 the missing c.txt stops the run, so rows 3 and 4 keep an empty status and
        // are counted with it: three rows, failed {2, 3, 4}.
        QTest::newRow("encrypt list: the copy is no failure, the stop and the rows after it are")
            << 1 << QStringList{"c.txt"} << QStringList{"Encrypted", "Encrypted", "Unencrypt", "", ""}
            << QList<int>{2, 3, 4};
        QTest::newRow("encrypt list: nothing failed")
            << 1 << QStringList{}
            << QStringList{"Encrypted", "Encrypted", "Encrypted", "Unencrypt", "Encrypted"} << QList<int>{};
    }
    void failedRowsAreCountedShownAndRetried() {
        QFETCH(int, rule);
        QFETCH(QStringList, missing);
        QFETCH(QStringList, statuses);
        QFETCH(QList<int>, failed);
        TReportFixture f;
        const std::vector<std::string> names{"a.txt", "b.txt", "c.txt", "d.png", "e.txt"};
        f.Start(names, rule);
        // Removing the files before the run makes their rows fail, while the rest of the list
        // still runs.
        for (const QString& name : missing) {
            std::filesystem::remove(f.Window.Files() / "d" / name.toStdString());
        }
        QVERIFY(WaitForRun(f.Window, [&] { f.Window.Action("actEncryptFiles")->trigger(); }));
        QCOMPARE(Statuses(*f.Window.Window), statuses);
        // The report can be saved after any finished run, also one with no failures.
        QVERIFY(f.Window.Action("actSaveReport")->isEnabled());
        if (failed.isEmpty()) {
            QVERIFY(!f.Bar()->isVisible());
            return;
        }
        QVERIFY(f.Bar()->isVisible());
        QCOMPARE(f.BarText(), QStringLiteral("%1 file(s) failed or were not done.").arg(failed.size()));

        // Show failed selects exactly the failed rows and makes the first of them current; in the
        // second case the current row is 2.
        f.Window.Find<QPushButton>("sbtnShowFailed")->click();
        QCOMPARE(SelectedRows(f.Window), failed);
        QCOMPARE(f.Window.Find<QTreeView>("slstvwFiles")->currentIndex().row(), failed.front());

        // The files come back; Retry runs only the failed rows, into the same folder.
        for (const QString& name : missing) {
            f.Window.MakeFile("d/" + name.toStdString(), "content of " + name.toStdString());
        }
        // Rows that did not fail are recorded now, so the checks after the retry can show that
        // their outputs were not written again. In the second case only a.txt and b.txt are
        // recorded.
        std::map<std::string, std::string> untouched;
        for (int row = 0; row < static_cast<int>(names.size()); ++row) {
            if (!failed.contains(row)) {
                untouched[names[static_cast<std::size_t>(row)]] =
                    Identity(f.Out() / names[static_cast<std::size_t>(row)]);
            }
        }
        QVERIFY(WaitForRun(f.Window, [&] { f.Window.Find<QPushButton>("sbtnRetryFailed")->click(); }));
        // The worker's results cover only the retried rows, in the order of the failed list, so
        // entry i matches names[failed[i]].
        const std::vector<TRowResult>& retried = f.Window.Window->Worker().Results();
        QCOMPARE(retried.size(), static_cast<std::size_t>(failed.size()));
        for (std::size_t i = 0; i < retried.size(); ++i) {
            QCOMPARE(retried[i].Source,
                     (f.Window.Files() / "d" / names[static_cast<std::size_t>(failed[static_cast<int>(i)])])
                         .string());
        }
        for (const auto& [name, identity] : untouched) {
            QCOMPARE(Identity(f.Out() / name), identity);
        }
        // After the retry every row is done. Under rule 1, d.png is still Unencrypt, yet its copy
        // is in out (checked just below), and the bar hides because nothing failed.
        const QStringList done =
            rule == 0 ? QStringList{"Encrypted", "Encrypted", "Encrypted", "Encrypted", "Encrypted"}
                      : QStringList{"Encrypted", "Encrypted", "Encrypted", "Unencrypt", "Encrypted"};
        QCOMPARE(Statuses(*f.Window.Window), done);
        for (const std::string& name : names) {
            QVERIFY2(std::filesystem::exists(f.Out() / name), name.c_str());
        }
        QVERIFY(!f.Bar()->isVisible());
    }

    // The retry reads the password box when it is clicked, not the password of the first run. With
    // the box cleared it only shows an information prompt and writes nothing.
    void retryTakesThePasswordAsItIsNow() {
        TReportFixture f;
        f.Start({"a.txt", "b.txt"}, 0);
        std::filesystem::remove(f.Window.Files() / "d/b.txt");
        QVERIFY(WaitForRun(f.Window, [&] { f.Window.Action("actEncryptFiles")->trigger(); }));
        f.Window.MakeFile("d/b.txt", "content of b.txt");
        f.Window.Find<QLineEdit>("sedtPassword")->clear();
        f.Window.Find<QPushButton>("sbtnRetryFailed")->click();
        QCOMPARE(f.Window.Prompts.Kinds(), QStringList{"information"});
        QVERIFY(!f.Window.Window->IsRunning());
        QVERIFY(!std::filesystem::exists(f.Out() / "b.txt"));
    }

    void removingRowsForgetsWhichFailed() {
        TReportFixture f;
        f.Start({"a.txt", "b.txt"}, 0);
        std::filesystem::remove(f.Window.Files() / "d/b.txt");
        QVERIFY(WaitForRun(f.Window, [&] { f.Window.Action("actEncryptFiles")->trigger(); }));
        QVERIFY(f.Bar()->isVisible());
        auto* list = f.Window.Find<QTreeView>("slstvwFiles");
        // Row 0 is a.txt, which did not fail, yet the bar still hides: removing any row drops the
        // record of failed rows, while the saved report stays available.
        list->selectionModel()->select(f.Window.Window->Files().index(0, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        f.Window.Action("actRemove")->trigger();
        QCOMPARE(f.Window.Window->Files().Count(), 1);
        QVERIFY(!f.Bar()->isVisible());
        QVERIFY2(f.Window.Action("actSaveReport")->isEnabled(), "the run's report stays");
    }

    void saveReportWritesTheLastRunsRows() {
        TReportFixture f;
        // Before any run there is no report to save.
        QVERIFY(!f.Window.Action("actSaveReport")->isEnabled());
        // A name holding a comma and quotes checks the CSV quoting. Rule 1 makes the missing file
        // stop the run, so d.txt is left undone.
        f.Start({"a.txt", "b,\"c\".txt", "d.txt"}, 1);
        std::filesystem::remove(f.Window.Files() / "d/b,\"c\".txt");
        QVERIFY(WaitForRun(f.Window, [&] { f.Window.Action("actEncryptFiles")->trigger(); }));
        // Clearing the prompts from the run makes Kinds below count only what Save Report shows.
        f.Window.Prompts.Shown.clear();

        const std::filesystem::path report = f.Window.Files() / "report.csv";
        f.Window.Prompts.SaveFiles = {Q(report)};
        f.Window.Action("actSaveReport")->trigger();
        QCOMPARE(f.Window.Prompts.Kinds(), QStringList{"save"});
        // One header line plus one line per row of the three-file run gives four lines.
        const auto lines = ParseCsv(ReadFileBytes(report));
        QCOMPARE(lines.size(), std::size_t{4});
        const std::string d = (f.Window.Files() / "d").string();
        QCOMPARE(lines[1], (std::vector<std::string>{"a.txt", "Encrypted", "", d + "/a.txt",
                                                     (f.Out() / "a.txt").string(), "16"}));
        QCOMPARE(lines[2][0], std::string("b,\"c\".txt"));
        QCOMPARE(lines[2][1], std::string("Unencrypt"));
        // The failed row's message names the file that could not be read.
        QVERIFY2(lines[2][2].find("b,\"c\".txt") != std::string::npos, lines[2][2].c_str());
        // d.txt was never run, so its status and output are empty.
        QCOMPARE(lines[3], (std::vector<std::string>{"d.txt", "", "", d + "/d.txt", "", "16"}));

        // A file that cannot be written is named in an error box.
        const std::filesystem::path nowhere = f.Window.Files() / "missing" / "report.csv";
        f.Window.Prompts.SaveFiles = {Q(nowhere)};
        f.Window.Action("actSaveReport")->trigger();
        // Prompts pile up across both saves: the first save dialog, the second, then the error
        // box.
        QCOMPARE(f.Window.Prompts.Kinds(), (QStringList{"save", "save", "error"}));
        QVERIFY(f.Window.Prompts.Shown[2].Text.contains(Q(nowhere)));
    }
};

QTEST_MAIN(WindowRunReportTest)
#include "window_run_report_test.moc"
