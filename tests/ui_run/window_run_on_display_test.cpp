// Drives the real main window on an X server (run by with_xvfb.sh): keys go through
// the window's shortcuts, the batch runs on the worker, the progress dialog shows.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "answering_prompts.h"
#include "core/data_module.h"
#include "core/text/messages.h"
#include "log/log.h"
#include "run_test_support.h"
#include "scratch_folder.h"
#include "ui/list/file_list_model.h"
#include "ui/main_window/main_window.h"
#include "ui/run/progress_dialog.h"

using namespace larkvault;
using namespace larkvault::test;

namespace {

constexpr std::int64_t kLargeFileSize = 48 * 1024 * 1024;
// Large enough that the batch is still inside it when the test gets to act; sparse.
constexpr std::int64_t kHugeFileSize = std::int64_t{1} << 30;

QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

}  // namespace

class WindowRunOnDisplayTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_data = std::make_unique<TScratchFolder>();
        m_module = std::make_unique<TDMCommon>();
        m_module->DataModuleCreate(m_data->Path().string());
        m_window = std::make_unique<TfrmMain>(*m_module, &m_prompts);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void cleanup() {
        m_window.reset();
        m_module.reset();
        m_data.reset();
    }

    // F7 encrypts the list of an added folder while the progress dialog shows and the
    // input stays locked; F8 on the outputs gives back every source byte for byte.
    void encryptThenDecryptByKeys() {
        TScratchFolder sources;
        TScratchFolder encrypted;
        TScratchFolder decrypted;
        std::filesystem::create_directory(sources.Path() / "sub");
        WriteFileBytes(sources.File("a.txt"), "the first file");
        WriteFileBytes(sources.File("sub/b.doc"), std::string(300000, 'b'));
        MakeLargeFile(sources.File("large.bin"), kLargeFileSize);

        m_window->AddFolder(Q(sources.Path()));
        QCOMPARE(m_window->Files().Count(), 3);
        auto* password = m_window->findChild<QLineEdit*>(QStringLiteral("sedtPassword"));
        password->setText(QStringLiteral("window test"));
        m_prompts.Folder = Q(encrypted.Path());
        QSignalSpy runs(m_window.get(), &TfrmMain::RunFinished);
        // Looked at while the batch reports, between the dialog's opening and closing.
        bool dialogShown = false;
        bool inputLocked = true;
        connect(&m_window->Worker(), &TBatchWorker::RowFinished, this, [&] {
            dialogShown = IsDialogShown();
            inputLocked = inputLocked && !password->isEnabled() &&
                          !m_window->findChild<QAction*>(QStringLiteral("actEncryptFiles"))->isEnabled() &&
                          !m_window->findChild<QAction*>(QStringLiteral("actNew"))->isEnabled();
        });
        QTest::keyClick(password, Qt::Key_F7);

        QVERIFY(m_window->IsRunning());
        QVERIFY(runs.wait(60000));
        QVERIFY(dialogShown);
        QVERIFY(inputLocked);
        QVERIFY2(m_prompts.Messages.isEmpty(), qPrintable(m_prompts.Messages.join('\n')));
        QCOMPARE(m_window->PanelText(TfrmMain::TPanel::Ignored), QStringLiteral("0"));
        QCOMPARE(m_window->PanelText(TfrmMain::TPanel::Done), QStringLiteral("3"));
        QCOMPARE(m_window->PanelText(TfrmMain::TPanel::NotDone), QStringLiteral("0"));
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(m_window->Files().Row(row).Status, QStringLiteral("Encrypted"));
        }
        QTRY_VERIFY(!IsDialogShown());
        QVERIFY(password->isEnabled());
        QVERIFY(std::filesystem::exists(encrypted.Path() / "sub" / "b.doc"));
        QVERIFY(ReadFileBytes(encrypted.File("a.txt")) != "the first file");

        m_window->FillFileList({});
        m_window->AddFolder(Q(encrypted.Path()));
        m_prompts.Folder = Q(decrypted.Path());
        QTest::keyClick(password, Qt::Key_F8);
        QVERIFY(runs.wait(60000));
        QCOMPARE(m_window->PanelText(TfrmMain::TPanel::Done), QStringLiteral("3"));
        for (const char* name : {"a.txt", "sub/b.doc", "large.bin"}) {
            QVERIFY2(ReadFileBytes(decrypted.File(name)) == ReadFileBytes(sources.File(name)), name);
        }
    }

    // Closing the window during a run stops the batch after its current block; the
    // window goes once the batch has, and leaves no partial output.
    void closingDuringARunStopsIt() {
        TScratchFolder sources;
        TScratchFolder encrypted;
        MakeLargeFile(sources.File("large.bin"), kHugeFileSize);
        MakeLargeFile(sources.File("second.bin"), kHugeFileSize);
        m_window->AddFolder(Q(sources.Path()));
        m_window->findChild<QLineEdit*>(QStringLiteral("sedtPassword"))->setText(QStringLiteral("pw"));
        m_prompts.Folder = Q(encrypted.Path());
        QSignalSpy runs(m_window.get(), &TfrmMain::RunFinished);
        m_window->findChild<QAction*>(QStringLiteral("actEncryptFiles"))->trigger();
        QVERIFY(WaitUntilInsideFile(m_window->Worker(), kHugeFileSize));

        m_window->close();
        QVERIFY(runs.wait(60000));
        QTRY_VERIFY(!m_window->isVisible());
        QVERIFY(encrypted.Entries().empty());
        QCOMPARE(m_window->Files().Row(0).Status, QString());
    }

private:
    bool IsDialogShown() const {
        const auto* dialog = m_window->findChild<TfrmProgress*>(QStringLiteral("frmProgress"));
        return dialog != nullptr && dialog->isVisible();
    }

    TAnsweringPrompts m_prompts;
    std::unique_ptr<TScratchFolder> m_data;
    std::unique_ptr<TDMCommon> m_module;
    std::unique_ptr<TfrmMain> m_window;
};

QTEST_MAIN(WindowRunOnDisplayTest)
#include "window_run_on_display_test.moc"
