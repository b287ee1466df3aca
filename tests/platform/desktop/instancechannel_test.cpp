// The channel of a second start: the paths arrive in order and whole, the socket is the owner's only,
// and a start with nothing listening is told so.
#include "platform/desktop/InstanceChannel.h"
#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(InstanceChannel, PathsArriveAndTheSocketIsPrivate)
{
    EXPECT_FALSE(instancechannel::sendToRunningInstance({"/a"}, 500));  // nobody listens yet

    InstanceServer server;
    ASSERT_TRUE(server.listen());
    const QString path = instancechannel::socketPath();
    EXPECT_EQ(path, qEnvironmentVariable("XDG_RUNTIME_DIR") + "/VelmoraTessivoF.socket");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << st.st_mode;
    EXPECT_EQ(st.st_uid, ::getuid());

    QStringList got;
    QObject::connect(&server, &InstanceServer::pathsReceived, [&](const QStringList& p) { got = p; });
    const QStringList sent{"/photos/a b.jpg", "/photos/\xc3\xa4\n.png", "/photos"};
    bool confirmed = false;
    // The client blocks; the server answers on this thread, so the client runs on another.
    QThread* client = QThread::create([&] { confirmed = instancechannel::sendToRunningInstance(sent, 5000); });
    client->start();
    for (int i = 0; i < 500 && !client->isFinished(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    client->wait();
    delete client;
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(got, sent);

    // Junk from a stranger is dropped and raises nothing.
    got.clear();
    QLocalSocket junk;
    junk.connectToServer(path);
    ASSERT_TRUE(junk.waitForConnected(2000));
    junk.write(QByteArray("\x00\x00\x00\x04JUNK", 8));
    junk.flush();
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(got.isEmpty());
}
