// A window run whose files changed after they were added to the list, or whose
// output disk fills: the rows show the failure and why, the status panels and the
// run report bar count it, nothing partial is left, the sources stay as they are,
// and the window stays usable (a retry, an edit of the list, a second run).

#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeView>

#include "small_disk.h"
#include "ui/list/file_list_model.h"
#include "window_fixture.h"

using namespace larkvault;
using namespace larkvault::test;

namespace {

namespace fs = std::filesystem;

constexpr char kRules[] = "[Everything whole]\nEncryptMethod=0\n";

// The list, sorted by name: a.txt, b.txt, sub/c.txt.
const std::vector<std::string> kNames{"a.txt", "b.txt", "sub/c.txt"};

enum class TChange {
    SourceVanishes,
    SourceBecomesAFolder,
    SourceBecomesAFifo,
    FolderBecomesAFile,
    SourceUnreadable
};

// Makes the change below d; false when this user cannot make it bite.
bool Apply(TChange change, const fs::path& d) {
    switch (change) {
        case TChange::SourceVanishes:
            fs::remove(d / "b.txt");
            return true;
        case TChange::SourceBecomesAFolder:
            fs::remove(d / "b.txt");
            fs::create_directory(d / "b.txt");
            return true;
        case TChange::SourceBecomesAFifo:
            fs::remove(d / "b.txt");
            return ::mkfifo((d / "b.txt").c_str(), 0600) == 0;
        case TChange::FolderBecomesAFile:
            fs::remove_all(d / "sub");
            WriteFileBytes(d / "sub", "a file now");
            return true;
        case TChange::SourceUnreadable:
            fs::permissions(d / "b.txt", fs::perms::none);
            return ::geteuid() != 0;
    }
    return false;
}

// Puts the tree back as it was listed.
void Undo(const fs::path& d) {
    fs::remove_all(d / "b.txt");
    fs::remove_all(d / "sub");
    fs::create_directories(d / "sub");
    for (const std::string& name : kNames) {
        WriteFileBytes(d / name, "content of " + name);
    }
}

// Every entry below folder, links not followed, with what a regular file holds.
std::map<std::string, std::string> TreeOf(const fs::path& folder) {
    std::map<std::string, std::string> tree;
    if (!fs::exists(folder)) {
        return tree;
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const fs::file_status status = fs::symlink_status(entry.path());
        tree[fs::relative(entry.path(), folder).string()] =
            fs::is_regular_file(status) ? ReadFileBytes(entry.path()) : std::to_string(int(status.type()));
    }
    return tree;
}

// The regular files below folder, relative to it, sorted.
std::vector<std::string> FilesBelow(const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& [name, content] : TreeOf(folder)) {
        if (fs::is_regular_file(fs::symlink_status(folder / name))) {
            files.push_back(name);
        }
    }
    return files;
}

// A window with the files of d in its list, a fixed output folder and a password typed.
struct TChangeFixture {
    explicit TChangeFixture(int jobs) : Window("[Configure]\nJobs=" + std::to_string(jobs) + "\n", kRules) {
        Window.Module.OutputIndex = 2;
        Window.Module.CustomPath = Out().string();
        Window.Prompts.ReplaceAnswer = true;
    }

    void Add(const std::vector<std::pair<std::string, std::string>>& files) {
        for (const auto& [name, content] : files) {
            Window.MakeFile("d/" + name, content);
        }
        Window.Window->AddFolder(Q(D()));
        Window.Find<QLineEdit>("sedtPassword")->setText(QStringLiteral("pw"));
    }
    fs::path D() const { return Window.Files() / "d"; }
    fs::path Out() const { return Window.Files() / "out"; }
    QWidget* Bar() const { return Window.Find<QWidget>("spnlRunReport"); }
    QString BarText() const { return Window.Find<QLabel>("slblRunReport")->text(); }
    const TListRow& Row(int row) const { return Window.Window->Files().Row(row); }

    // The failed rows show why, name their file in the line under the list, and are logged.
    void ExpectFailuresShown(const QList<int>& failed) const {
        auto* view = Window.Find<QTreeView>("slstvwFiles");
        for (const int row : failed) {
            const TListRow& listRow = Row(row);
            const QString path = QString::fromStdString(listRow.Path);
            // The source, or the output that could not be made.
            QVERIFY2(listRow.Error.contains(path) || listRow.Error.contains(Q(Out())),
                     qPrintable(listRow.Error));
            QCOMPARE(ShownToolTip(Window.Window->Files()
                                      .data(Window.Window->Files().index(row, TFileListModel::ColStatus),
                                            Qt::ToolTipRole)
                                      .toString()),
                     listRow.Error);
            view->setCurrentIndex(Window.Window->Files().index(row, 0));
            QVERIFY2(Window.Find<QLabel>("slblDetails")->text().contains(listRow.Error),
                     qPrintable(Window.Find<QLabel>("slblDetails")->text()));
            const auto messages = Window.LogMessages();
            QVERIFY2(std::any_of(messages.begin(), messages.end(),
                                 [&](const std::string& line) {
                                     return line.find(listRow.Path) != std::string::npos &&
                                            line.find("EncryptFiles") != std::string::npos;
                                 }),
                     listRow.Path.c_str());
        }
    }

    // The bar counts the failed rows and Show failed selects them.
    void ExpectBarOffers(const QList<int>& failed) const {
        QVERIFY(Bar()->isVisible());
        QCOMPARE(BarText(), QStringLiteral("%1 file(s) failed or were not done.").arg(failed.size()));
        Window.Find<QPushButton>("sbtnShowFailed")->click();
        QCOMPARE(SelectedRows(Window), failed);
    }

    TWindowFixture Window;
};

}  // namespace

class WindowRunChangesTest : public QObject {
    Q_OBJECT

private slots:
    void changedSourcesFailInTheirRows_data() {
        QTest::addColumn<TChange>("change");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<QList<int>>("failed");
        for (const int jobs : {1, 4}) {
            const QByteArray n = QByteArray::number(jobs);
            QTest::newRow("vanished, jobs " + n) << TChange::SourceVanishes << jobs << QList<int>{1};
            QTest::newRow("now a folder, jobs " + n)
                << TChange::SourceBecomesAFolder << jobs << QList<int>{1};
            QTest::newRow("now a fifo, jobs " + n) << TChange::SourceBecomesAFifo << jobs << QList<int>{1};
            QTest::newRow("its folder now a file, jobs " + n)
                << TChange::FolderBecomesAFile << jobs << QList<int>{2};
            QTest::newRow("unreadable, jobs " + n) << TChange::SourceUnreadable << jobs << QList<int>{1};
        }
    }
    void changedSourcesFailInTheirRows() {
        QFETCH(TChange, change);
        QFETCH(int, jobs);
        QFETCH(QList<int>, failed);
        TChangeFixture f(jobs);
        std::vector<std::pair<std::string, std::string>> files;
        for (const std::string& name : kNames) {
            files.emplace_back(name, "content of " + name);
        }
        f.Add(files);
        QCOMPARE(f.Window.Window->Files().Count(), 3);
        if (!Apply(change, f.D())) {
            QSKIP(
                "root reads a file whatever its permissions; ui_window_run_changes_as_nobody runs this case "
                "as "
                "another user");
        }
        const auto sources = TreeOf(f.D());

        QVERIFY(WaitForRun(f.Window, [&] { f.Window.Action("actEncryptFiles")->trigger(); }));
        QStringList statuses{"Encrypted", "Encrypted", "Encrypted"};
        std::vector<std::string> outputs;
        for (int row = 0; row < 3; ++row) {
            if (failed.contains(row)) {
                statuses[row] = QStringLiteral("Unencrypt");
            } else {
                outputs.push_back(kNames[static_cast<std::size_t>(row)]);
            }
        }
        QCOMPARE(Statuses(*f.Window.Window), statuses);
        QCOMPARE(CountPanels(*f.Window.Window),
                 (QStringList{"0", QString::number(3 - failed.size()), QString::number(failed.size())}));
        QCOMPARE(FilesBelow(f.Out()), outputs);
        QCOMPARE(TreeOf(f.D()), sources);
        f.ExpectFailuresShown(failed);
        f.ExpectBarOffers(failed);

        // Put back, the failed rows run again, into the same folder.
        Undo(f.D());
        QVERIFY(WaitForRun(f.Window, [&] { f.Window.Find<QPushButton>("sbtnRetryFailed")->click(); }));
        QCOMPARE(Statuses(*f.Window.Window), (QStringList{"Encrypted", "Encrypted", "Encrypted"}));
        QCOMPARE(FilesBelow(f.Out()), kNames);
        QVERIFY(!f.Bar()->isVisible());

        // The list can be edited, and a whole run made again.
        auto* list = f.Window.Find<QTreeView>("slstvwFiles");
        list->selectionModel()->select(f.Window.Window->Files().index(0, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        f.Window.Action("actRemove")->trigger();
        QCOMPARE(f.Window.Window->Files().Count(), 2);
        QVERIFY(WaitForRun(f.Window, [&] { f.Window.Action("actEncryptFiles")->trigger(); }));
        QCOMPARE(Statuses(*f.Window.Window), (QStringList{"Encrypted", "Encrypted"}));
        QCOMPARE(CountPanels(*f.Window.Window), (QStringList{"0", "2", "0"}));
        QVERIFY(!f.Window.Window->IsRunning());
    }

    // An output folder that became a file fails every row, naming it; made a folder
    // again, a retry puts every output there.
    void anOutputFolderTurnedIntoAFileFailsEveryRow() {
        TChangeFixture f(4);
        std::vector<std::pair<std::string, std::string>> files;
        for (const std::string& name : kNames) {
            files.emplace_back(name, "content of " + name);
        }
        f.Add(files);
        WriteFileBytes(f.Out(), "not a folder");
        const auto sources = TreeOf(f.D());

        QVERIFY(WaitForRun(f.Window, [&] { f.Window.Action("actEncryptFiles")->trigger(); }));
        QCOMPARE(Statuses(*f.Window.Window), (QStringList{"Unencrypt", "Unencrypt", "Unencrypt"}));
        QCOMPARE(CountPanels(*f.Window.Window), (QStringList{"0", "0", "3"}));
        QCOMPARE(ReadFileBytes(f.Out()), std::string("not a folder"));
        QCOMPARE(TreeOf(f.D()), sources);
        f.ExpectFailuresShown({0, 1, 2});
        f.ExpectBarOffers({0, 1, 2});

        fs::remove(f.Out());
        QVERIFY(WaitForRun(f.Window, [&] { f.Window.Find<QPushButton>("sbtnRetryFailed")->click(); }));
        QCOMPARE(Statuses(*f.Window.Window), (QStringList{"Encrypted", "Encrypted", "Encrypted"}));
        QCOMPARE(FilesBelow(f.Out()), kNames);
        QVERIFY(!f.Bar()->isVisible());
    }

    // The output disk fills on the second file: its row fails with the reason, the
    // outputs that fit are complete, and nothing of the one that did not is left.
    // With rows beside each other the third may be written while the disk is full.
    void aDiskThatFillsFailsTheRowThatDidNotFit_data() {
        QTest::addColumn<int>("jobs");
        QTest::newRow("one at a time") << 1;
        QTest::newRow("four at once") << 4;
    }
    void aDiskThatFillsFailsTheRowThatDidNotFit() {
        QFETCH(int, jobs);
        TChangeFixture f(jobs);
        const TSmallDisk disk(f.Out(), 512 * 1024);
        if (!disk.Mounted()) {
            QSKIP(disk.Why().c_str());
        }
        f.Add(
            {{"a.txt", std::string(100000, 'a')}, {"b.txt", std::string(2000000, 'b')}, {"sub/c.txt", "c"}});
        const auto sources = TreeOf(f.D());

        QVERIFY(WaitForRun(f.Window, [&] { f.Window.Action("actEncryptFiles")->trigger(); }));
        const QStringList statuses = Statuses(*f.Window.Window);
        QCOMPARE(statuses.mid(0, 2), (QStringList{"Encrypted", "Unencrypt"}));
        const bool thirdDone = statuses[2] == QLatin1String("Encrypted");
        if (jobs == 1) {
            QVERIFY(thirdDone);
        }
        QList<int> failed{1};
        std::vector<std::string> outputs{"a.txt"};
        if (thirdDone) {
            outputs.push_back("sub/c.txt");
        } else {
            QCOMPARE(statuses[2], QStringLiteral("Unencrypt"));
            failed.append(2);
        }
        QCOMPARE(CountPanels(*f.Window.Window),
                 (QStringList{"0", QString::number(3 - failed.size()), QString::number(failed.size())}));
        QCOMPARE(FilesBelow(f.Out()), outputs);
        QCOMPARE(TreeOf(f.D()), sources);
        f.ExpectFailuresShown(failed);
        f.ExpectBarOffers(failed);

        // Room made, the failed rows go through.
        fs::remove(f.Out() / "a.txt");
        f.Window.MakeFile("d/b.txt", "b, smaller now");
        QVERIFY(WaitForRun(f.Window, [&] { f.Window.Find<QPushButton>("sbtnRetryFailed")->click(); }));
        QCOMPARE(Statuses(*f.Window.Window), (QStringList{"Encrypted", "Encrypted", "Encrypted"}));
        QCOMPARE(FilesBelow(f.Out()), (std::vector<std::string>{"b.txt", "sub/c.txt"}));
    }
};

QTEST_MAIN(WindowRunChangesTest)
#include "window_run_changes_test.moc"
