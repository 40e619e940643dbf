#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>

class QLabel;
class QToolButton;

namespace larkvault {

// A line above the file list that tells the user of something that needs no
// answer (settings that cannot be saved, values in the settings file that were not
// used) without stopping them: no modal box at start-up. Hidden until there is
// something to say; the user closes it.
class TNoticeBar final : public QFrame {
    Q_OBJECT
public:
    explicit TNoticeBar(QWidget* parent = nullptr);

    // Adds a line to the notice and shows it; a line already there is not repeated.
    void AddNotice(const QString& text);
    QStringList Notices() const { return m_notices; }

private:
    void Dismiss();

    QStringList m_notices;
    QLabel* m_text = nullptr;
    QToolButton* m_close = nullptr;
};

}  // namespace larkvault
