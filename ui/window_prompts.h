#pragma once

#include <QString>
#include <QStringList>

class QDialog;
class QUrl;
class QWidget;

namespace larkvault {

// The modal questions and pickers of the main window, behind one seam so that
// tests answer them without a modal box waiting for a click.
class TWindowPrompts {
public:
    virtual ~TWindowPrompts() = default;

    // Information icon, OK button.
    virtual void Information(QWidget* parent, const QString& caption, const QString& text) = 0;
    // Warning icon, Yes and No buttons; true for Yes.
    virtual bool Question(QWidget* parent, const QString& caption, const QString& text) = 0;
    // An error box with the error's text.
    virtual void Error(QWidget* parent, const QString& text) = 0;
    // Warning icon, Replace and Cancel buttons (Cancel the default); true for Replace.
    virtual bool ConfirmReplace(QWidget* parent, const QString& text) = 0;
    // A folder, or empty when the user cancelled.
    virtual QString PickFolder(QWidget* parent, const QString& title) = 0;
    // Files to fill an empty list with ("All File|*.*", several allowed); empty
    // when the user cancelled.
    virtual QStringList PickFiles(QWidget* parent) = 0;
    // A file to save to, with a title and a filter ("CSV File (*.csv)"); a name
    // without an extension takes defaultSuffix. Empty when the user cancelled.
    virtual QString PickSaveFile(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& defaultSuffix) = 0;
    // Opens a web page or a local page in the user's browser; false when none
    // could be started.
    virtual bool OpenUrl(const QUrl& url) = 0;
    // Shows a dialog of the window modally until the user closes it.
    virtual void ShowDialog(QDialog& dialog) = 0;
};

// Opens url in the user's browser; when none can be started, says so in an
// error box with the address, where the user sees it (not only in the log).
void OpenInBrowser(TWindowPrompts& prompts, QWidget* parent, const QUrl& url);

// What an error box shows of Text so that it stays on the screen: at most maxLines
// lines (the middle ones left out) of at most lineChars characters each (a longer
// line keeps its start and its end), with "\u2026" where something was cut.
QString ElideBoxText(const QString& text, int maxLines, int lineChars);

// The real dialogs.
class TDialogPrompts final : public TWindowPrompts {
public:
    void Information(QWidget* parent, const QString& caption, const QString& text) override;
    bool Question(QWidget* parent, const QString& caption, const QString& text) override;
    void Error(QWidget* parent, const QString& text) override;
    bool ConfirmReplace(QWidget* parent, const QString& text) override;
    QString PickFolder(QWidget* parent, const QString& title) override;
    QStringList PickFiles(QWidget* parent) override;
    QString PickSaveFile(QWidget* parent, const QString& title, const QString& filter,
                         const QString& defaultSuffix) override;
    bool OpenUrl(const QUrl& url) override;
    void ShowDialog(QDialog& dialog) override;
};

}  // namespace larkvault
