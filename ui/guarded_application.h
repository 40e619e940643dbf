#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

namespace larkvault {

// The window program's application object. An exception that an event handler
// lets out would end the program (Qt cannot pass it on); here each one is logged
// with what received the event, shown in an error box, and the program goes on.
class TGuardedApplication : public QApplication {
    Q_OBJECT
public:
    using TErrorDisplay = std::function<void(const QString& text)>;

    TGuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // How an error is shown. By default an error box; on a platform without a
    // screen (offscreen, minimal), where nobody could close a box, standard error.
    void SetErrorDisplay(TErrorDisplay display);

private:
    void Report(const std::exception* error, QObject* receiver, QEvent* event);
    void ShowPending();
    void ShowError(const QString& text) const;

    TErrorDisplay m_display;
    // Errors wait for the event loop, so a box never opens inside the handler that
    // failed, and never while another error box is open.
    QStringList m_pending;
    bool m_showScheduled = false;
    bool m_showing = false;
    QString m_showingText;
};

}  // namespace larkvault
