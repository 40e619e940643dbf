#include "ui/start/instance_channel.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>
#include <cerrno>
#include <optional>

#include "log/log.h"

namespace larkvault {

namespace {

constexpr int kHandOverTimeoutMs = 3000;
constexpr int kProbeTimeoutMs = 500;
constexpr char kTaken = 'k';

enum class TWireCommand : quint8 { None = 0, Encrypt = 1, Decrypt = 2 };

bool OwnedByMe(const struct stat& info) {
    return info.st_uid == geteuid();
}

// A folder that is this user's alone: created 0700 when missing, refused when
// someone else owns it or may enter it.
bool PrivateFolder(const QByteArray& folder) {
    if (mkdir(folder.constData(), S_IRWXU) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat info {};
    if (lstat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || !OwnedByMe(info)) {
        return false;
    }
    return (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// A socket at the path that another user made is never spoken to nor replaced.
bool ForeignSocket(const QString& socketPath) {
    struct stat info {};
    return lstat(QFile::encodeName(socketPath).constData(), &info) == 0 && !OwnedByMe(info);
}

QByteArray EncodeStart(const TWindowStart& start) {
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    TWireCommand command = TWireCommand::None;
    if (start.Command) {
        command = *start.Command == TBatchDirection::Encrypt ? TWireCommand::Encrypt : TWireCommand::Decrypt;
    }
    QList<QByteArray> paths;
    for (const std::string& path : start.Paths) {
        paths << QByteArray(path.data(), static_cast<qsizetype>(path.size()));
    }
    out << static_cast<quint8>(command) << paths;
    return message;
}

enum class TMessageState { Incomplete, Invalid, Complete };

// Reads a start as EncodeStart writes it (QDataStream's layout: the command byte,
// the number of paths, each path's length and bytes, big-endian), bounded by what
// arrived: a number or a length that the bytes cannot hold is never allocated.
TMessageState DecodeStart(const QByteArray& message, TWindowStart& start) {
    const auto* bytes = reinterpret_cast<const uchar*>(message.constData());
    const qsizetype size = message.size();
    qsizetype at = 0;
    auto readCount = [&](quint32& value) {
        if (size - at < 4) {
            return false;
        }
        value = qFromBigEndian<quint32>(bytes + at);
        at += 4;
        return true;
    };
    if (size < 1) {
        return TMessageState::Incomplete;
    }
    const quint8 command = bytes[at++];
    if (command > static_cast<quint8>(TWireCommand::Decrypt)) {
        return TMessageState::Invalid;
    }
    quint32 count = 0;
    if (!readCount(count)) {
        return TMessageState::Incomplete;
    }
    start = {};
    for (quint32 i = 0; i < count; ++i) {
        quint32 length = 0;
        if (!readCount(length)) {
            return TMessageState::Incomplete;
        }
        constexpr quint32 kNullArray = 0xFFFFFFFF;
        if (length == kNullArray) {
            length = 0;
        }
        if (size - at < static_cast<qsizetype>(length)) {
            return TMessageState::Incomplete;
        }
        start.Paths.emplace_back(message.constData() + at, length);
        at += static_cast<qsizetype>(length);
    }
    if (at != size) {
        return TMessageState::Invalid;  // One start per connection, nothing after it.
    }
    if (command == static_cast<quint8>(TWireCommand::Encrypt)) {
        start.Command = TBatchDirection::Encrypt;
    } else if (command == static_cast<quint8>(TWireCommand::Decrypt)) {
        start.Command = TBatchDirection::Decrypt;
    }
    return TMessageState::Complete;
}

}  // namespace

QString InstanceSocketPath(const std::string& dataFolder) {
    QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (folder.isEmpty() || lstat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        !OwnedByMe(info)) {
        folder = QFile::encodeName(QDir::tempPath()) + "/larkvault-" + QByteArray::number(geteuid());
        if (!PrivateFolder(folder)) {
            Log().WarnFmt("Single instance: no private folder for the socket (%s)", {folder.toStdString()});
            return {};
        }
    }
    const QByteArray key =
        QCryptographicHash::hash(QByteArray::fromStdString(dataFolder), QCryptographicHash::Sha256).toHex();
    return QFile::decodeName(folder + "/larkvault-" + key.left(32) + ".socket");
}

bool HandOverStart(const QString& socketPath, const TWindowStart& start) {
    if (socketPath.isEmpty() || !QFile::exists(socketPath)) {
        return false;
    }
    if (ForeignSocket(socketPath)) {
        Log().WarnFmt("Single instance: %s belongs to another user, not used", {socketPath.toStdString()});
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(kHandOverTimeoutMs)) {
        return false;
    }
    socket.write(EncodeStart(start));
    socket.flush();
    // Taken only once the window says so: a window that is closing takes nothing.
    while (socket.bytesAvailable() == 0) {
        if (!socket.waitForReadyRead(kHandOverTimeoutMs)) {
            return false;
        }
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == kTaken;
}

TInstanceServer::TInstanceServer(QObject* parent, TInstanceLimits limits)
    : QObject(parent), m_limits(limits), m_server(new QLocalServer(this)), m_listenCheck(new QTimer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TInstanceServer::Accept);
    connect(m_listenCheck, &QTimer::timeout, this, &TInstanceServer::ListenAgainIfStopped);
}

bool TInstanceServer::Listen(const QString& socketPath) {
    if (socketPath.isEmpty()) {
        return false;
    }
    if (ForeignSocket(socketPath)) {
        Log().WarnFmt("Single instance: %s belongs to another user, not replaced; no later start is taken",
                      {socketPath.toStdString()});
        return false;
    }
    if (QFile::exists(socketPath)) {
        // A window that started at the same moment may have just taken the name:
        // its socket stays. Else what is there is a socket of a program that ended
        // without removing it. (Listening with user access would replace either.)
        QLocalSocket probe;
        probe.connectToServer(socketPath);
        if (probe.waitForConnected(kProbeTimeoutMs)) {
            Log().WarnFmt("Single instance: another window listens at %s", {socketPath.toStdString()});
            return false;
        }
        QLocalServer::removeServer(socketPath);
    }
    if (m_server->listen(socketPath)) {
        m_socketPath = socketPath;
        m_listenCheck->start(m_limits.ListenCheckMs);
        return true;
    }
    Log().WarnFmt("Single instance: cannot listen at %s: %s",
                  {socketPath.toStdString(), m_server->errorString().toStdString()});
    return false;
}

void TInstanceServer::ListenAgainIfStopped() {
    if (m_server->isListening()) {
        return;
    }
    m_listenCheck->stop();
    Log().WarnFmt("Single instance: stopped listening at %s (%s), listening again",
                  {m_socketPath.toStdString(), m_server->errorString().toStdString()});
    if (!Listen(m_socketPath)) {
        // Tried again at the next check: the cause (no descriptor left) may pass.
        m_listenCheck->start(m_limits.ListenCheckMs);
    }
}

void TInstanceServer::Accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_connections.size() >= m_limits.MaxConnections) {
            Drop(m_connections.constFirst(), "too many connections at once, the oldest");
        }
        m_connections.append(socket);
        // Bounded so that a message past the limit is seen to be, not buffered whole.
        socket->setReadBufferSize(m_limits.MaxMessageBytes + 1);
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this,
                [this, socket] { Drop(socket, "no whole message in time"); });
        deadline->start(m_limits.ConnectionTimeMs);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { Forget(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Serve(socket); });
        // Bytes may have come with the connection, before readyRead was connected.
        if (socket->bytesAvailable() > 0) {
            Serve(socket);
        }
    }
}

void TInstanceServer::Serve(QLocalSocket* socket) {
    if (!m_connections.contains(socket)) {
        return;  // Answered or dropped already.
    }
    if (socket->bytesAvailable() > m_limits.MaxMessageBytes) {
        Drop(socket, "message longer than the limit");
        return;
    }
    TWindowStart start;
    const TMessageState state = DecodeStart(socket->peek(socket->bytesAvailable()), start);
    if (state == TMessageState::Incomplete) {
        return;  // The rest of the message is still on its way.
    }
    if (state == TMessageState::Invalid) {
        Drop(socket, "not a start message");
        return;
    }
    socket->readAll();
    Forget(socket);
    socket->putChar(kTaken);
    socket->flush();
    socket->disconnectFromServer();
    emit StartReceived(start);
}

void TInstanceServer::Drop(QLocalSocket* socket, const char* reason) {
    if (!m_connections.contains(socket)) {
        return;
    }
    Log().WarnFmt("Single instance: a connection dropped: %s", {std::string(reason)});
    Forget(socket);
    socket->abort();
}

void TInstanceServer::Forget(QLocalSocket* socket) {
    if (m_connections.removeOne(socket)) {
        socket->disconnect(this);
        socket->deleteLater();
    }
}

}  // namespace larkvault
