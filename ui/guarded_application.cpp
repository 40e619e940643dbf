#include "ui/guarded_application.h"

#include <QEvent>
#include <cstdio>
#include <string>

#include "log/format.h"
#include "log/log.h"
#include "ui/language/message_text.h"
#include "ui/window_prompts.h"

namespace larkvault {

TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        Report(&error, receiver, event);
    } catch (...) {
        Report(nullptr, receiver, event);
    }
    return false;
}

void TGuardedApplication::SetErrorDisplay(TErrorDisplay display) {
    m_display = std::move(display);
}

void TGuardedApplication::Report(const std::exception* error, QObject* receiver, QEvent* event) {
    const QString name = receiver == nullptr ? QStringLiteral("nothing")
                         : receiver->objectName().isEmpty()
                             ? QString::fromLatin1(receiver->metaObject()->className())
                             : receiver->objectName();
    Log().LogException(error, FormatText("event %d for %s",
                                         {static_cast<int>(event == nullptr ? QEvent::None : event->type()),
                                          name.toStdString()}));
    const QString text =
        error != nullptr ? QString::fromStdString(error->what()) : MsgText(SCnLangErrUnexpected);
    // A handler that fails on every event (a paint, say) fails again while its box
    // is open; the box says it already, so the repeats go to the log only.
    if (text != m_showingText && !m_pending.contains(text)) {
        m_pending.append(text);
    }
    if (!m_showScheduled) {
        m_showScheduled = true;
        QMetaObject::invokeMethod(this, &TGuardedApplication::ShowPending, Qt::QueuedConnection);
    }
}

void TGuardedApplication::ShowPending() {
    m_showScheduled = false;
    if (m_showing) {
        // The box that is open shows these when it closes.
        return;
    }
    m_showing = true;
    while (!m_pending.isEmpty()) {
        m_showingText = m_pending.takeFirst();
        ShowError(m_showingText);
    }
    m_showingText.clear();
    m_showing = false;
}

void TGuardedApplication::ShowError(const QString& text) const {
    if (m_display) {
        m_display(text);
        return;
    }
    const QString platform = platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        std::fprintf(stderr, "larkvault: %s\n", text.toLocal8Bit().constData());
        return;
    }
    // The window's own error box: a long text is cut to the screen, whole under its details.
    TDialogPrompts().Error(activeWindow(), text);
}

}  // namespace larkvault
