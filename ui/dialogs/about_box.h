/*
 * Declares the About dialog; its labels and OK button are made in the constructor, and its version
 * texts are set each time it is shown.
 */
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace larkvault {

// The product's name, picture, version and legal notice.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* simgICON = nullptr;
    QLabel* slblProdName = nullptr;
    QLabel* slblVersion = nullptr;
    QLabel* slblQtVersion = nullptr;
    QLabel* tslblCopyright = nullptr;
    QLabel* slblComments = nullptr;
    QPushButton* sbtnOK = nullptr;
};

}  // namespace larkvault
