#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <string>

#include "ui/start/window_command_line.h"

class QLocalServer;
class QLocalSocket;
class QTimer;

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

// What one later program may ask of the window's socket: it is the user's own, but
// a stuck or hostile program of the user must not hold the window up, fill its
// memory or end its listening.
struct TInstanceLimits {
    // A start's message, its paths with it; a longer one is dropped unread.
    qint64 MaxMessageBytes = 8 * 1024 * 1024;
    // From the connection to the whole message: a slower or idle one is dropped.
    int ConnectionTimeMs = 10000;
    // Connections served at once; the oldest goes when one more comes.
    int MaxConnections = 16;
    // How often the server checks that it still listens (Qt stops listening for
    // good when it cannot accept a connection, for one when out of descriptors).
    int ListenCheckMs = 2000;
};

// Listens for the starts that later programs hand over.
class TInstanceServer final : public QObject {
    Q_OBJECT
public:
    explicit TInstanceServer(QObject* parent = nullptr, TInstanceLimits limits = {});

    // Starts listening; a socket left behind by an ended program is replaced, one
    // of another user never. False when it cannot listen.
    bool Listen(const QString& socketPath);

signals:
    void StartReceived(const larkvault::TWindowStart& start);

private:
    void Accept();
    void Serve(QLocalSocket* socket);
    void Drop(QLocalSocket* socket, const char* reason);
    void Forget(QLocalSocket* socket);
    void ListenAgainIfStopped();

    TInstanceLimits m_limits;
    QLocalServer* m_server = nullptr;
    QTimer* m_listenCheck = nullptr;
    QString m_socketPath;
    // The connections being served, oldest first.
    QList<QLocalSocket*> m_connections;
};

}  // namespace larkvault
