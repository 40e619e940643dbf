/*
 * Builds and drives the checksum dialog. SetFileName records the file, StartChecksum opens it and
 * hands it to a TChecksumJob, and a timer copies the job's byte count into the progress bar until
 * the job's Finished, Failed or Cancelled signal arrives. Each of those signals ends in
 * EndComputing, which hides the bar, disables Cancel and emits ChecksumEnded. Every way of closing
 * the dialog passes through done, which asks the job to stop; the job is a child of the dialog, so
 * its destructor waits for the reading when the dialog is deleted.
 */
#include "ui/dialogs/checksum_dialog.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

#include "core/text/messages.h"
#include "io/file_stream.h"
#include "log/log.h"
#include "ui/dialogs/checksum_job.h"
#include "ui/list/display_path.h"

namespace larkvault {

namespace {

constexpr int kBoxWidth = 401;
// The bar counts in thousandths of the file, so its resolution does not depend on the file's size.
constexpr int kProgressSteps = 1000;
// How often, in milliseconds, the timer copies the job's byte count to the bar.
constexpr int kProgressIntervalMs = 100;

QLineEdit* NewReadOnlyBox(const char* name, const QString& accessibleName, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Read-only, not disabled: the text can be selected and copied.
    box->setReadOnly(true);
    box->setMinimumWidth(kBoxWidth);
    box->setAccessibleName(accessibleName);
    return box;
}

QLabel* NewLabel(const QString& caption, const char* name, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setBuddy(buddy);
    return label;
}

}  // namespace

TfrmChecksum::TfrmChecksum(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmChecksum"));
    setWindowTitle(tr("Check Sum"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_job = new TChecksumJob(this);
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(kProgressIntervalMs);

    sedtFileName = NewReadOnlyBox("sedtFileName", tr("File name"), this);
    sedtMD5 = NewReadOnlyBox("sedtMD5", tr("MD5"), this);
    sedtSHA256 = NewReadOnlyBox("sedtSHA256", tr("SHA-256"), this);
    // Digits that line up are easier to compare.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    sedtMD5->setFont(fixed);
    sedtSHA256->setFont(fixed);
    // 64 digits fit without scrolling, with two more for the frame and the margins
    // whatever the theme's style makes of them.
    sedtSHA256->setMinimumWidth(sedtSHA256->fontMetrics().horizontalAdvance(QString(66, QLatin1Char('0'))) +
                                4 * sedtSHA256->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));

    spgbChecksum = new QProgressBar(this);
    spgbChecksum->setObjectName(QStringLiteral("spgbChecksum"));
    spgbChecksum->setRange(0, kProgressSteps);
    spgbChecksum->setTextVisible(false);
    spgbChecksum->setAccessibleName(tr("Checksum progress"));
    // Hidden until StartChecksum begins a computation, and hidden again by EndComputing.
    spgbChecksum->hide();
    slblChecksumState = new QLabel(this);
    slblChecksumState->setObjectName(QStringLiteral("slblChecksumState"));
    slblChecksumState->setWordWrap(true);
    slblChecksumState->setTextFormat(Qt::PlainText);
    slblChecksumState->setTextInteractionFlags(Qt::TextSelectableByMouse);

    sbtnCancel = new QPushButton(tr("Cancel"), this);
    sbtnCancel->setObjectName(QStringLiteral("sbtnCancel"));
    // Enabled only while a computation runs.
    sbtnCancel->setEnabled(false);
    sbtnOK = new QPushButton(tr("OK"), this);
    sbtnOK->setObjectName(QStringLiteral("sbtnOK"));
    sbtnOK->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(NewLabel(tr("File Name:"), "slblFileName", sedtFileName, this), 0, 0);
    grid->addWidget(sedtFileName, 0, 1);
    grid->addWidget(NewLabel(tr("MD5:"), "slblMD5", sedtMD5, this), 1, 0);
    grid->addWidget(sedtMD5, 1, 1);
    grid->addWidget(NewLabel(tr("SHA-256:"), "slblSHA256", sedtSHA256, this), 2, 0);
    grid->addWidget(sedtSHA256, 2, 1);
    grid->addWidget(spgbChecksum, 3, 1);
    grid->addWidget(slblChecksumState, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(sbtnCancel);
    buttons->addWidget(sbtnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // Room for the state line and the bar, so that they move nothing when they come.
    slblChecksumState->setMinimumHeight(2 * fontMetrics().lineSpacing());
    setMinimumSize(528, 163);

    connect(sbtnOK, &QPushButton::clicked, this, &QDialog::accept);
    // Cancel goes straight to the job, which only raises its stop flag; the dialog learns of the
    // end through the job's Cancelled signal.
    connect(sbtnCancel, &QPushButton::clicked, m_job, &TChecksumJob::Cancel);
    connect(m_job, &TChecksumJob::Finished, this, &TfrmChecksum::Finished);
    connect(m_job, &TChecksumJob::Failed, this, &TfrmChecksum::Failed);
    connect(m_job, &TChecksumJob::Cancelled, this, &TfrmChecksum::Cancelled);
    connect(m_progressTimer, &QTimer::timeout, this, &TfrmChecksum::ShowProgress);
}

// The raw name is kept for opening the file, while the box shows DisplayPath's form of it,
// scrolled so that a long path shows its beginning.
void TfrmChecksum::SetFileName(const std::string& fileName) {
    m_fileName = fileName;
    sedtFileName->setText(DisplayPath(fileName));
    sedtFileName->setCursorPosition(0);
}

// There are three outcomes. A missing file only writes a note in the state line and returns
// nothing. An open that throws returns the exception's text and starts nothing. A successful open
// starts the job and the timer and returns nothing. If checking existence fails, exists returns
// false, so the file counts as missing.
std::optional<QString> TfrmChecksum::StartChecksum() {
    Log().DebugFmt("Checksum dialog opened, file=%s", {m_fileName});
    std::error_code error;
    if (!std::filesystem::exists(m_fileName, error)) {
        // Gone since it was listed: nothing to compute, and nothing to interrupt the user for.
        Log().WarnFmt("Checksum: file does not exist, file=%s", {m_fileName});
        slblChecksumState->setText(QString::fromStdString(
            FormatMsg(SCnLangFmtChecksumNoFile, {DisplayPath(m_fileName).toStdString()})));
        return std::nullopt;
    }
    std::unique_ptr<FileStream> file;
    try {
        file = std::make_unique<FileStream>(m_fileName, FileStream::Mode::Read);
    } catch (const std::exception& e) {
        Log().LogException(&e, FormatText("Checksum: %s", {m_fileName}));
        return QString::fromStdString(e.what());
    }
    Log().DebugFmt("Checksum: computing MD5, file=%s", {m_fileName});
    // The size is read before the stream is moved into the job, because file is empty after the
    // move.
    m_fileSize = file->size();
    m_job->Start(std::move(file));
    spgbChecksum->setValue(0);
    spgbChecksum->show();
    slblChecksumState->setText(QString::fromStdString(Msg(SCnLangChecksumComputing)));
    sbtnCancel->setEnabled(true);
    m_progressTimer->start();
    return std::nullopt;
}

bool TfrmChecksum::IsComputing() const {
    return m_job->IsRunning();
}

// Stop is asked even when nothing runs; Start clears the flag, so a later computation is not
// affected.
void TfrmChecksum::done(int result) {
    // Closing stops the reading; the job waits for it when the dialog goes.
    m_job->Cancel();
    QDialog::done(result);
}

// Scales bytes read to the bar's 0 to 1000 range. For example, 3,000,000 of 12,000,000 bytes gives
// 3,000,000 × 1000 / 12,000,000 = 250. An empty file leaves the bar at 0 instead of dividing by
// zero.
void TfrmChecksum::ShowProgress() {
    if (m_fileSize > 0) {
        spgbChecksum->setValue(static_cast<int>(m_job->BytesRead() * kProgressSteps / m_fileSize));
    }
}

void TfrmChecksum::Finished(const QString& md5, const QString& sha256) {
    sedtMD5->setText(md5);
    sedtSHA256->setText(sha256);
    Log().InfoFmt("Checksum: file=%s md5=%s", {m_fileName, md5.toStdString()});
    Log().InfoFmt("Checksum: file=%s sha256=%s", {m_fileName, sha256.toStdString()});
    EndComputing({});
}

// The error text is wrapped in an exception only so that LogException can record it; an empty MD5
// is then logged for the file.
void TfrmChecksum::Failed(const QString& error) {
    const std::runtime_error failure(error.toStdString());
    Log().LogException(&failure, FormatText("GetFileMD5: %s", {m_fileName}));
    Log().InfoFmt("Checksum: file=%s md5=%s", {m_fileName, std::string()});
    EndComputing(QString::fromStdString(FormatMsg(SCnLangFmtChecksumFailed, {error.toStdString()})));
}

void TfrmChecksum::Cancelled() {
    Log().InfoFmt("Checksum: cancelled, file=%s", {m_fileName});
    EndComputing(QString::fromStdString(Msg(SCnLangChecksumCancelled)));
}

// The common end of all three outcomes. The timer stops before the bar hides, so no later tick
// updates it. The state text, which is empty after success, replaces the computing note.
void TfrmChecksum::EndComputing(const QString& state) {
    m_progressTimer->stop();
    spgbChecksum->hide();
    sbtnCancel->setEnabled(false);
    slblChecksumState->setText(state);
    sbtnOK->setFocus();
    emit ChecksumEnded();
}

}  // namespace larkvault
