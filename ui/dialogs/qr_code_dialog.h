#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace larkvault {

class TQrCodeView;
class TWindowPrompts;

// The way to the users' group: a QR code of the contact page and a link to it.
class TfrmQRCode : public QDialog {
    Q_OBJECT
public:
    // The link opens through prompts.
    explicit TfrmQRCode(TWindowPrompts& prompts, QWidget* parent = nullptr);

    // The contact page this build was made with.
    static QString ContactUrl();

private:
    TWindowPrompts& m_prompts;
    TQrCodeView* tsimgQRCode = nullptr;
    QLabel* tslblAddMe = nullptr;
    QLabel* slblContactUrl = nullptr;
    QPushButton* sbtnCancel = nullptr;
};

}  // namespace larkvault
