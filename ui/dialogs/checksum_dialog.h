#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace larkvault {

class TChecksumJob;

// Shows the MD5 and SHA-256 of one file, computed off the interface thread while
// the dialog shows that it is busy; Cancel stops the reading. Both digests can be
// selected and copied.
class TfrmChecksum : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChecksum(QWidget* parent = nullptr);

    // The file, as the system's bytes.
    void SetFileName(const std::string& fileName);
    // Opens the file and starts computing. The open error's text when the file
    // exists but cannot be opened: the dialog is then not to be shown. A file that
    // no longer exists leaves the digests empty.
    std::optional<QString> StartChecksum();
    bool IsComputing() const;

signals:
    // The computing has ended: with the digests shown, cancelled or failed.
    void ChecksumEnded();

public slots:
    void done(int result) override;

private:
    void Finished(const QString& md5, const QString& sha256);
    void Failed(const QString& error);
    void Cancelled();
    void ShowProgress();
    void EndComputing(const QString& state);

    std::string m_fileName;
    std::uint64_t m_fileSize = 0;
    TChecksumJob* m_job = nullptr;
    QTimer* m_progressTimer = nullptr;

    QLineEdit* sedtFileName = nullptr;
    QLineEdit* sedtMD5 = nullptr;
    QLineEdit* sedtSHA256 = nullptr;
    QProgressBar* spgbChecksum = nullptr;
    QLabel* slblChecksumState = nullptr;
    QPushButton* sbtnCancel = nullptr;
    QPushButton* sbtnOK = nullptr;
};

}  // namespace larkvault
