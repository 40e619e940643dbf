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
#include <cerrno>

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

TInstanceServer::TInstanceServer(QObject* parent) : QObject(parent), m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TInstanceServer::Accept);
}

bool TInstanceServer::Listen(const QString& socketPath) {
    if (socketPath.isEmpty() || ForeignSocket(socketPath)) {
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
        return true;
    }
    Log().WarnFmt("Single instance: cannot listen at %s: %s",
                  {socketPath.toStdString(), m_server->errorString().toStdString()});
    return false;
}

void TInstanceServer::Accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
            in.startTransaction();
            quint8 command = 0;
            QList<QByteArray> paths;
            in >> command >> paths;
            if (!in.commitTransaction()) {
                return;  // The rest of the message is still on its way.
            }
            TWindowStart start;
            if (command == static_cast<quint8>(TWireCommand::Encrypt)) {
                start.Command = TBatchDirection::Encrypt;
            } else if (command == static_cast<quint8>(TWireCommand::Decrypt)) {
                start.Command = TBatchDirection::Decrypt;
            }
            for (const QByteArray& path : paths) {
                start.Paths.push_back(path.toStdString());
            }
            socket->putChar(kTaken);
            socket->flush();
            emit StartReceived(start);
        });
    }
}

}  // namespace larkvault
