#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

// Starts the built program twice: the second one shows the message and ends, the first goes on.
TEST(SingleInstance, SecondStartShowsTheMessageAndExits)
{
    const QString program = qEnvironmentVariable("VT_BINARY_DIR") + QStringLiteral("/app/VelmoraTessivoF");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VT_ECHO_MESSAGES"), QStringLiteral("1"));
    QProcess first, second;
    first.setProcessEnvironment(env);
    second.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(10000)) << qPrintable(program);
    // Wait until the first instance holds its lock in the (test's private) runtime folder.
    const QString lock = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/VelmoraTessivoF.lock");
    for (int i = 0; i < 200 && !QFile::exists(lock); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(lock));
    ASSERT_EQ(first.state(), QProcess::Running);
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(20000));
    const QString out = QString::fromUtf8(second.readAllStandardOutput());
    EXPECT_EQ(out, QStringLiteral("Velmora Tessivo Free|There is already an instance of Velmora Tessivo running!\r\n"
                                  "Multiple instance is unsupported.\n"));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(QString::fromUtf8(first.readAllStandardOutput()).isEmpty());
    first.terminate();
    first.waitForFinished(10000);
}
