/*
 * Implements the real modal boxes and file pickers behind TWindowPrompts with Qt message boxes and
 * file dialogs, each shown with exec() so the call returns only once the user answers.
 * OpenInBrowser goes through the prompts interface, so a failed browser start is both logged and
 * shown in that interface's Error box. Error trims long text with ElideBoxText, using a line
 * budget that BoxLinesFor derives from the screen height and a fixed character budget per line.
 */
#include "ui/window_prompts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <algorithm>

#include "log/log.h"
#include "ui/language/message_text.h"

namespace larkvault {

// Every box shows its text as plain text: a file name in it stays a name, never a
// link or a styled line.
void TDialogPrompts::Information(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool TDialogPrompts::Question(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

namespace {

const QChar kEllipsis(0x2026);

// About two lines of a message box each.
constexpr int kBoxLineChars = 120;

// Keeps the start and end with one character left for the ellipsis, the head taking any odd extra:
// for lineChars 10, tail is 4 and head is 5, giving 5 + 1 + 4 = 10 characters.
QString ElideLine(const QString& line, int lineChars) {
    if (line.size() <= lineChars) {
        return line;
    }
    const qsizetype tail = (lineChars - 1) / 2;
    const qsizetype head = lineChars - 1 - tail;
    return line.left(head) + kEllipsis + line.right(tail);
}

// As many lines as fit in about half the screen's height at two lines each.
int BoxLinesFor(const QWidget* parent) {
    // With no parent the primary screen is used; with no screen at all the budget falls back to
    // the upper bound of 20.
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return 20;
    }
    const int lineHeight = QFontMetrics(QApplication::font()).lineSpacing();
    // For 1000 pixels of available height and a line spacing of 20: 1000 / 2 / 40 = 12 lines,
    // clamped to between 3 and 20. The max with 1 keeps a zero line spacing from dividing by zero.
    return std::clamp(screen->availableGeometry().height() / 2 / (2 * std::max(lineHeight, 1)), 3, 20);
}

}  // namespace

void OpenInBrowser(TWindowPrompts& prompts, QWidget* parent, const QUrl& url) {
    if (!prompts.OpenUrl(url)) {
        const std::string address = url.toString().toStdString();
        Log().WarnFmt("Browser: none could be started for %s", {address});
        prompts.Error(parent, FormatMsgText(SCnLangFmtCannotOpenLink, {address}));
    }
}

QString ElideBoxText(const QString& text, int maxLines, int lineChars) {
    QStringList lines = text.split(QLatin1Char('\n'));
    // A maxLines below 1 turns line trimming off. For maxLines 5 there are 4 slots besides the
    // ellipsis: head 2, tail 2. For maxLines 1 both are 0, so only the ellipsis line is left.
    if (maxLines >= 1 && lines.size() > maxLines) {
        const qsizetype head = (maxLines - 1) - (maxLines - 1) / 2;
        const qsizetype tail = (maxLines - 1) / 2;
        QStringList kept = lines.mid(0, head);
        kept.append(QString(kEllipsis));
        kept.append(lines.mid(lines.size() - tail));
        lines = kept;
    }
    // A lineChars below 1 leaves every line whole. Lines are split on '\n' only, so a '\r' counts
    // as a character of its line.
    if (lineChars >= 1) {
        for (QString& line : lines) {
            line = ElideLine(line, lineChars);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void TDialogPrompts::Error(QWidget* parent, const QString& text) {
    const QString shown = ElideBoxText(text, BoxLinesFor(parent), kBoxLineChars);
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), shown, QMessageBox::Ok,
                    parent);
    box.setTextFormat(Qt::PlainText);
    // Any cut by ElideBoxText changes the string, so this comparison alone tells whether the text
    // was shortened.
    if (shown != text) {
        // The whole text, to read or copy, one click away.
        box.setDetailedText(text);
    }
    box.exec();
}

bool TDialogPrompts::ConfirmReplace(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text, QMessageBox::Cancel,
                    parent);
    box.setTextFormat(Qt::PlainText);
    // The result is decided by which button was clicked, so Cancel or any other way of closing the
    // box returns false.
    QPushButton* replace = box.addButton(MsgText(SCnLangReplace), QMessageBox::DestructiveRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == replace;
}

QString TDialogPrompts::PickFolder(QWidget* parent, const QString& title) {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Falls back to the home folder when the desktop path does not exist.
    return QFileDialog::getExistingDirectory(parent, title,
                                             QDir(desktop).exists() ? desktop : QDir::homePath());
}

QStringList TDialogPrompts::PickFiles(QWidget* parent) {
    return QFileDialog::getOpenFileNames(parent, QString(), QString(), MsgText(SCnLangFilterAllFiles));
}

QString TDialogPrompts::PickSaveFile(QWidget* parent, const QString& title, const QString& filter,
                                     const QString& defaultSuffix) {
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // A cancelled dialog or an empty selection both give an empty string, as the interface
    // promises.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

bool TDialogPrompts::OpenUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

void TDialogPrompts::ShowDialog(QDialog& dialog) {
    dialog.exec();
}

}  // namespace larkvault
