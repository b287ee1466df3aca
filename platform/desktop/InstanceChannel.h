#pragma once
// The channel between a second start of the program and the one already running: a local socket in
// the user's runtime folder, owner-only, over which the second start hands its files and folders.
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace instancechannel {
// <runtime folder>/VelmoraTessivoF.socket (the temporary folder when there is no runtime folder).
QString socketPath();
// Hands the paths to the running instance; true once it has confirmed them.
bool sendToRunningInstance(const QStringList& paths, int timeoutMs = 5000);
}

// The running instance's end: listens while it lives and raises pathsReceived for each second start.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;
    // Starts listening; a socket file left by an ended instance is replaced (the caller holds the
    // single-instance lock, so no live instance listens there).
    bool listen();
    bool listening() const;

Q_SIGNALS:
    void pathsReceived(const QStringList& paths);

private:
    void onConnection();
    QLocalServer* m_server;
};
