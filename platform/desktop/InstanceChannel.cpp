/*
 * Passes a list of paths between two processes over a local socket. A message is a 4-byte length
 * followed by a body that holds a marker number and the list; the receiver replies with a short
 * confirmation. The sender blocks in timed waits, while the receiver collects bytes as signals
 * arrive. Marker, stream version and confirmation text must stay the same on both ends.
 */
#include "platform/desktop/InstanceChannel.h"
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <memory>
#include <sys/stat.h>

namespace {
constexpr quint32 kMagic = 0x56544631;            // "VTF1"
constexpr qint64 kMaxMessageBytes = 1024 * 1024;  // paths of one start, more than any command line holds
const QByteArray kConfirm = QByteArrayLiteral("OK\n");
}

namespace instancechannel {

QString socketPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/VelmoraTessivoF.socket");
}

// The timeout applies to each wait separately, so the whole call can last longer than timeoutMs.
bool sendToRunningInstance(const QStringList& paths, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        // A fixed version keeps the list's layout the same when the two programs run with
        // different Qt releases.
        out.setVersion(QDataStream::Qt_6_0);
        out << kMagic << paths;
    }
    QByteArray framed;
    {
        QDataStream out(&framed, QIODevice::WriteOnly);
        // The length counts the body alone: a body of 50 bytes makes a frame of 54.
        out << quint32(message.size());
    }
    framed += message;
    socket.write(framed);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    // The reply may come in pieces; the loop ends once three bytes are there or a wait fails.
    while (answer.size() < kConfirm.size() && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    return answer.startsWith(kConfirm);
}

}  // namespace instancechannel

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::onConnection);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen()
{
    const QString path = instancechannel::socketPath();
    QLocalServer::removeServer(path);
    if (!m_server->listen(path))
        return false;
    ::chmod(QFile::encodeName(path).constData(), 0600);
    return true;
}

bool InstanceServer::listening() const { return m_server->isListening(); }

void InstanceServer::onConnection()
{
    // Several connections may be waiting by the time the slot runs, so the queue is drained.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // One buffer per connection, kept alive by the lambda, joins the parts of a message that
        // arrives over several reads.
        auto pending = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, pending] {
            QByteArray& buffer = *pending;
            buffer += socket->readAll();
            if (buffer.size() < 4)
                return;
            quint32 length = 0;
            {
                QDataStream in(buffer.left(4));
                in >> length;
            }
            // Checked before the body is awaited, so an oversized claim ends the connection at
            // once.
            if (length > kMaxMessageBytes) {
                socket->abort();
                return;
            }
            if (buffer.size() < qint64(length) + 4)
                return;
            QDataStream in(buffer.mid(4, length));
            in.setVersion(QDataStream::Qt_6_0);
            quint32 magic = 0;
            QStringList paths;
            in >> magic >> paths;
            buffer.clear();
            if (magic != kMagic || in.status() != QDataStream::Ok) {
                socket->abort();
                return;
            }
            // The confirmation goes out before the signal, so slow work in a connected slot does
            // not use up the sender's timeout.
            socket->write(kConfirm);
            socket->flush();
            Q_EMIT pathsReceived(paths);
        });
    }
}
