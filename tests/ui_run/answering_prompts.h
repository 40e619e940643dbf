#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

#include "ui/window_prompts.h"

namespace larkvault::test {

// Answers the main window's questions and pickers without a modal box: the folder
// picker gives Folder, every message is kept for the test to look at.
class TAnsweringPrompts final : public TWindowPrompts {
public:
    QString Folder;
    QStringList Messages;

    void Information(QWidget*, const QString&, const QString& text) override { Messages << text; }
    bool Question(QWidget*, const QString&, const QString& text) override {
        Messages << text;
        return false;
    }
    void Error(QWidget*, const QString& text) override { Messages << text; }
    bool ConfirmReplace(QWidget*, const QString& text) override {
        Messages << text;
        return true;
    }
    QString PickFolder(QWidget*, const QString&) override { return Folder; }
    QStringList PickFiles(QWidget*) override { return {}; }
    QString PickSaveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    bool OpenUrl(const QUrl&) override { return true; }
    void ShowDialog(QDialog& dialog) override {
        if (OnDialog) {
            OnDialog(dialog);
        }
    }

    // What to do with a dialog the window would show modally; nothing by default.
    std::function<void(QDialog&)> OnDialog;
};

}  // namespace larkvault::test
