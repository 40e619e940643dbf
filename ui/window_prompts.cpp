#include "ui/window_prompts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

namespace larkvault {

void TDialogPrompts::Information(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox::information(parent, caption, text, QMessageBox::Ok);
}

bool TDialogPrompts::Question(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    return box.exec() == QMessageBox::Yes;
}

void TDialogPrompts::Error(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
}

bool TDialogPrompts::ConfirmReplace(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text, QMessageBox::Cancel,
                    parent);
    QPushButton* replace = box.addButton(QObject::tr("&Replace"), QMessageBox::DestructiveRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == replace;
}

QString TDialogPrompts::PickFolder(QWidget* parent, const QString& title) {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QFileDialog::getExistingDirectory(parent, title,
                                             QDir(desktop).exists() ? desktop : QDir::homePath());
}

QStringList TDialogPrompts::PickFiles(QWidget* parent) {
    return QFileDialog::getOpenFileNames(parent, QString(), QString(), QObject::tr("All File (*)"));
}

void TDialogPrompts::OpenUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

void TDialogPrompts::ShowDialog(QDialog& dialog) {
    dialog.exec();
}

}  // namespace larkvault
