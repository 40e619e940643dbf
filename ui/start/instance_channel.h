#pragma once

#include <QObject>
#include <QString>
#include <string>

#include "ui/start/window_command_line.h"

class QLocalServer;

namespace larkvault {

// The one window of a user and data folder takes the starts of later ones through
// a local socket in the user's runtime folder: a right click on one selection
// after another fills one list.

// The socket's path for this user and data folder: in $XDG_RUNTIME_DIR, else in a
// folder of the temporary folder that only this user may enter. Empty when no
// such folder can be had.
QString InstanceSocketPath(const std::string& dataFolder);

// Hands a start to the window listening at socketPath; false when none took it
// (none is running, or the socket is not this user's).
bool HandOverStart(const QString& socketPath, const TWindowStart& start);

// Listens for the starts that later programs hand over.
class TInstanceServer final : public QObject {
    Q_OBJECT
public:
    explicit TInstanceServer(QObject* parent = nullptr);

    // Starts listening; a socket left behind by an ended program is replaced, one
    // of another user never. False when it cannot listen.
    bool Listen(const QString& socketPath);

signals:
    void StartReceived(const larkvault::TWindowStart& start);

private:
    void Accept();

    QLocalServer* m_server = nullptr;
};

}  // namespace larkvault
