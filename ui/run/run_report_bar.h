#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class QToolButton;

namespace larkvault {

// The line above the file list after a run with failures: how many rows failed,
// and the two things a user does next, Show failed (select them) and Retry failed
// (run only them again). Hidden until a run fails rows; the user closes it, and
// the next run replaces it.
class TRunReportBar final : public QFrame {
    Q_OBJECT
public:
    explicit TRunReportBar(QWidget* parent = nullptr);

    // Shows the bar with the number of failed rows; none hides it.
    void ShowFailed(int count);
    QString Text() const;

signals:
    void ShowFailedClicked();
    void RetryFailedClicked();

private:
    QLabel* m_text = nullptr;
    QPushButton* m_show = nullptr;
    QPushButton* m_retry = nullptr;
    QToolButton* m_close = nullptr;
};

}  // namespace larkvault
