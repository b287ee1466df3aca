#include "platform/sandbox/DecoderSandbox.h"
#include "foundation/imaging/LoadPic.h"
#include "foundation/settings/Settings.h"
#include "platform/imagebox/view/ImgView.h"
#include "core/VbError.h"
#include "tests/platform/imagebox/view/imagefiles_fixture.h"
#include "tests/platform/sandbox/decoder_processes.h"
#include "tests/support/TestEnv.h"
#include <FreeImage.h>
#include <QElapsedTimer>
#include <QFile>
#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <unistd.h>
#include <gtest/gtest.h>
#include <atomic>
#include <csignal>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

QByteArray be16(int v) { return QByteArray{char(v >> 8), char(v)}; }
QByteArray be32(int v) { return be16(v >> 16) + be16(v & 0xFFFF); }

// Hostile files, made by hand after what fuzzing the decoders found.
QByteArray psdOfDepth9()
{
    QByteArray b("8BPS");
    b += be16(1) + QByteArray(6, 0) + be16(3) + be32(64) + be32(64) + be16(9) + be16(3);
    b += be32(0) + be32(0) + be32(0) + be16(0);
    b += QByteArray(400, '\x55');
    return b;
}

struct Hostile {
    const char* name;
    QByteArray bytes;
    bool unreadable = true;  // false: a picture may come out of it; what matters is that nothing breaks
};

std::vector<Hostile> hostileFiles()
{
    QByteArray wal58(58, 0);  // a WAL header asking for a 65535 x 65535 texture
    wal58.replace(0, 6, "hostil");
    wal58.replace(32, 8, QByteArray("\xff\xff\0\0\xff\xff\0\0", 8));
    QByteArray pgm95("P5\n65535 1\n255\n");
    pgm95 += QByteArray(95 - pgm95.size(), '\x7f');
    return {
        {"depth9.psd", psdOfDepth9()},
        {"twice.wal", QByteArray("\x01\x02\x03\x04", 4)},
        {"huge.wal", wal58},
        {"twice.pgm", pgm95, false},
        {"slow.pbm", QByteArray("P1\n16000 16000\n1 0 1 0 1 0 1 0 1 0 1 0 1")},  // a few bytes announcing 256 M pixels
        {"garbage.psp", QByteArray(64, '\xff')},
        {"hdr.hdr", QByteArray("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 30000 +X 30000\n")},
    };
}

class SandboxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QImageReader::setAllocationLimit(1024);
        sandbox::setWallClockLimitMs(2000);
    }
    void TearDown() override
    {
        qunsetenv("VT_DECODER");
        sandbox::shutdownPool();
        sandbox::setWallClockLimitMs(5000);
    }
    QString dir = testenv::freshDir(QStringLiteral("sandbox"));
    QString file(const QString& name) const { return dir + u'/' + name; }
};

TEST_F(SandboxTest, DecoderIsFound) { EXPECT_FALSE(sandbox::decoderExecutable().isEmpty()); }

TEST_F(SandboxTest, DecodesLikeTheLibraryDoes)
{
    const QImage q = fixtures::quadrants(40, 30);
    const QString pcx = fixtures::writePcx(file("a.pcx"), q);
    EXPECT_EQ(sandbox::probeFreeImageFormat(pcx), FIF_PCX);
    const QImage img = sandbox::decodeWithFreeImage(pcx, FIF_PCX, false);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), q.size());
    EXPECT_EQ(img.pixel(1, 1), q.pixel(1, 1));
    EXPECT_EQ(img.pixel(39, 29), q.pixel(39, 29));
    // The content decides: a PCX is not given to the PSD loader, whatever was asked.
    EXPECT_TRUE(sandbox::decodeWithFreeImage(pcx, FIF_PSD, false).isNull());
    const QImage pix =
        sandbox::decodeWithDevil(fixtures::writePix(file("a.pix"), 9, 7, qRgb(200, 50, 10)), QStringLiteral("pix"));
    ASSERT_EQ(pix.size(), QSize(9, 7));
    EXPECT_EQ(pix.pixel(4, 3), qRgb(200, 50, 10));
}

// Every hostile file gives "cannot read" on every road, within the wall-clock limit, and the decoders
// still answer afterwards.
TEST_F(SandboxTest, HostileFilesCannotBeReadAndNothingHangs)
{
    const QString good = fixtures::writePcx(file("good.pcx"), fixtures::quadrants(20, 10));
    for (const Hostile& h : hostileFiles()) {
        const QString path = fixtures::writeBytes(file(QString::fromLatin1(h.name)), h.bytes);
        QElapsedTimer t;
        t.start();
        const bool loaded = !LoadPic(path, 1, 55, 40, 0xFFFFFF).isNull();
        const bool decoded = !sandbox::decodeWithFreeImage(path, -1, true).isNull();
        if (h.unreadable) {
            EXPECT_FALSE(loaded) << h.name;
            EXPECT_FALSE(decoded) << h.name;
        }
        EXPECT_LT(t.elapsed(), 2 * sandbox::wallClockLimitMs() + 1500) << h.name;
        EXPECT_FALSE(LoadPic(good, 0, 0, 0, 0).isNull()) << "after " << h.name;
    }
    ImgView v;
    const QString psd = fixtures::writeBytes(file("bad.psd"), psdOfDepth9());
    try {
        v.ImgLoadFile(psd);
        ADD_FAILURE() << "a PSD of depth 9 was loaded";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), vb::errUnexpected);  // what every unreadable file gives
    }
}

// JPEG bytes named ".pct" go to the JPEG loader: the name never picks the loader.
TEST_F(SandboxTest, TheContentPicksTheLoader)
{
    const QImage q = fixtures::quadrants(30, 20);
    const QString jpg = fixtures::writeQt(file("a.jpg"), q, "jpeg", 95);
    QFile::rename(jpg, file("a.pct"));
    QElapsedTimer t;
    t.start();
    const QImage img = LoadPic(file("a.pct"), 0, 0, 0, 0);
    EXPECT_LT(t.elapsed(), sandbox::wallClockLimitMs());
    ASSERT_EQ(img.size(), q.size());
}

// A decoder that crashes, hangs or answers nonsense costs one file; the next one loads.
TEST_F(SandboxTest, DecoderKilledMidDecodeLeavesTheListingGoing)
{
    const QString good = fixtures::writePcx(file("good.pcx"), fixtures::quadrants(20, 10));
    struct Fake {
        const char* name;
        const char* script;
    };
    const Fake fakes[] = {
        {"hangs", "#!/bin/sh\nexec sleep 60\n"},
        {"crashes", "#!/bin/sh\nkill -SEGV $$\n"},
        {"lies", "#!/bin/sh\nhead -c 40 /dev/urandom >&3; exec sleep 60\n"},
    };
    sandbox::setWallClockLimitMs(500);
    for (const Fake& f : fakes) {
        const QString exe = fixtures::writeBytes(file(QString::fromLatin1(f.name)), f.script);
        chmod(QFile::encodeName(exe).constData(), 0755);
        qputenv("VT_DECODER", QFile::encodeName(exe));
        sandbox::shutdownPool();
        QElapsedTimer t;
        t.start();
        EXPECT_TRUE(sandbox::decodeWithFreeImage(good, -1, false).isNull()) << f.name;
        EXPECT_EQ(sandbox::probeFreeImageFormat(good), -1) << f.name;
        EXPECT_LT(t.elapsed(), 2500) << f.name;
        qunsetenv("VT_DECODER");
        EXPECT_FALSE(sandbox::decodeWithFreeImage(good, -1, false).isNull()) << "after " << f.name;
    }
    // A real decoder killed in the middle of a long decode (16 million pixels take it far longer than
    // the 100 ms allowed here).
    const QString big = fixtures::writePcx(file("big.pcx"), QImage(4000, 4000, QImage::Format_RGB32));
    sandbox::setWallClockLimitMs(100);
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(sandbox::decodeWithFreeImage(big, -1, false).isNull());
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_FALSE(sandbox::decodeWithFreeImage(good, -1, false).isNull());
    sandbox::setWallClockLimitMs(5000);
    EXPECT_EQ(sandbox::decodeWithFreeImage(big, -1, false).width(), 4000);
}

// The listing decodes on several threads at once: each gets its own decoder and its own picture.
TEST_F(SandboxTest, ThreadsShareThePool)
{
    std::vector<QString> files;
    for (int i = 0; i < 8; ++i)
        files.push_back(
            fixtures::writePcx(file(QStringLiteral("t%1.pcx").arg(i)), QImage(10 + i, 5, QImage::Format_RGB32)));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 40; ++k) {
                const int i = (k + t) % 8;
                if (sandbox::decodeWithFreeImage(files[size_t(i)], FIF_PCX, false).width() != 10 + i)
                    ++wrong;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(SandboxTest, OnlyRegularFilesAreHandedOver)
{
    EXPECT_EQ(sandbox::probeFreeImageFormat(QStringLiteral("/dev/zero")), -1);
    EXPECT_TRUE(sandbox::decodeWithDevil(QStringLiteral("/dev/zero"), QStringLiteral("raw")).isNull());
    const QString fifo = file("pipe.pcx");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(sandbox::decodeWithFreeImage(fifo, -1, false).isNull());
    EXPECT_LT(t.elapsed(), 500);
}

}

TEST_F(SandboxTest, WallClockLimitComesFromTheSetting)
{
    qunsetenv("VT_DECODER_TIMEOUT_MS");
    subRegSaveSetting(QString::fromLatin1(imaging::kDecoderSettingsSection),
                      QString::fromLatin1(imaging::kDecoderTimeLimitKey), QStringLiteral("1234"));
    imaging::applyImageAllocationLimit();
    EXPECT_EQ(sandbox::wallClockLimitMs(), 1234);
}

QByteArray procFile(int pid, const char* name)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The decoder processes run locked down: a system-call filter, no new privileges, no capability (as
// root: the user nobody), an address-space limit from the image allocation bound and a CPU limit.
TEST_F(SandboxTest, DecodersRunLockedDown)
{
    const QString pcx = fixtures::writePcx(file("a.pcx"), fixtures::quadrants(8, 8));
    ASSERT_GE(sandbox::probeFreeImageFormat(pcx), 0);  // one decoder is now idle in the pool
    const QList<int> decoders = sandboxfx::decoderChildren();
    ASSERT_GE(decoders.size(), 1);
    for (int pid : decoders) {
        const QByteArray st = procFile(pid, "status");
        EXPECT_TRUE(st.contains("NoNewPrivs:\t1"));
        EXPECT_TRUE(st.contains("Seccomp:\t2"));
        EXPECT_TRUE(st.contains("CapEff:\t0000000000000000")) << st.toStdString();
        EXPECT_TRUE(st.contains("CapPrm:\t0000000000000000")) << st.toStdString();
        EXPECT_TRUE(st.contains("CapAmb:\t0000000000000000")) << st.toStdString();
        if (geteuid() == 0) {
            EXPECT_TRUE(st.contains("Uid:\t65534\t65534\t65534\t65534")) << st.toStdString();
            EXPECT_TRUE(QString::fromLatin1(st).contains(QRegularExpression(QStringLiteral("\nGroups:\\s*\n"))))
                << st.toStdString();
            EXPECT_TRUE(st.contains("CapBnd:\t0000000000000000")) << st.toStdString();
        }
        const QString l = QString::fromLatin1(procFile(pid, "limits"));
        const QString as = l.mid(l.indexOf(QStringLiteral("Max address space")), 80).simplified();
        const qint64 bytes = as.section(u' ', 3, 3).toLongLong();
        EXPECT_GT(bytes, 1024LL << 20) << as.toStdString();
        EXPECT_LE(bytes, 4LL << 30) << as.toStdString();
        EXPECT_FALSE(l.contains(QRegularExpression(QStringLiteral("Max cpu time\\s+unlimited")))) << l.toStdString();
    }
}

struct Probe {
    int exitCode = -1;
    bool killed = false;  // by a signal: exitCode is its number
    QByteArray out;
};

Probe runProbe(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(VT_FILTER_PROBE), args);
    p.waitForFinished(10000);
    return {p.exitCode(), p.exitStatus() == QProcess::CrashExit, p.readAllStandardOutput().trimmed()};
}

// The decoder's filter, applied by a small program that then tries one thing: threads and the calls a
// decoder needs work, anything that reaches another process or the file system fails or ends it.
TEST(DecoderFilter, AllowsWhatDecodersNeedAndNothingElse)
{
    QProcess bystander;
    bystander.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(bystander.waitForStarted());
    const QString other = QString::number(bystander.processId());
    struct Row {
        QStringList args;
        const char* out;  // nullptr: the process must end by SIGSYS
    };
    const Row rows[] = {
        {{QStringLiteral("tgkill"), other}, nullptr},
        {{QStringLiteral("tkill"), other}, nullptr},
        {{QStringLiteral("raise")}, "ok"},
        {{QStringLiteral("thread")}, "joined"},
        {{QStringLiteral("fork")}, nullptr},
        {{QStringLiteral("clone3")}, "ENOSYS"},
        {{QStringLiteral("fstat")}, "ok"},
        {{QStringLiteral("stat")}, "EACCES"},
        {{QStringLiteral("fstatat-path")}, "EACCES"},
        {{QStringLiteral("open")}, nullptr},
        {{QStringLiteral("localtime")}, "2023-11-14 22:13:20"},
        // what dav1d asks for its thread pool; no other use of prctl
        {{QStringLiteral("affinity")}, "ok"},
        {{QStringLiteral("threadname")}, "ok"},
        {{QStringLiteral("dumpable")}, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.args.join(u' ').toStdString());
        const Probe p = runProbe(r.args);
        if (r.out) {
            EXPECT_FALSE(p.killed) << "signal " << p.exitCode;
            EXPECT_EQ(p.out.toStdString(), r.out);
        } else {
            EXPECT_TRUE(p.killed);
            EXPECT_EQ(p.exitCode, SIGSYS);
            EXPECT_TRUE(p.out.isEmpty()) << p.out.toStdString();
        }
    }
    EXPECT_EQ(bystander.state(), QProcess::Running);
    bystander.kill();
    bystander.waitForFinished();
}

// A decoder never outlives the program: killed with it even while stopped in the middle of its work.
TEST_F(SandboxTest, DecoderEndsWithItsProgram)
{
    QProcess parent;
    parent.start(QStringLiteral(VT_FILTER_PROBE), {QStringLiteral("parent"), sandbox::decoderExecutable()});
    ASSERT_TRUE(parent.waitForReadyRead(5000));
    const int decoder = parent.readLine().trimmed().toInt();
    ASSERT_GT(decoder, 0);
    QElapsedTimer t;
    t.start();
    while (!procFile(decoder, "status").contains("Seccomp:\t2") && t.elapsed() < 5000)
        QThread::msleep(10);
    ASSERT_EQ(kill(decoder, SIGSTOP), 0);
    parent.kill();
    parent.waitForFinished();
    t.restart();
    auto gone = [decoder] {
        const QByteArray stat = procFile(decoder, "stat");
        return stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
    };
    while (!gone() && t.elapsed() < 3000)
        QThread::msleep(10);
    EXPECT_TRUE(gone());
    kill(decoder, SIGKILL);
}

// Decoders are started by one thread of their own: a decoder started for a worker thread that ended
// since still serves, and one killed while idle is replaced for the next file.
TEST_F(SandboxTest, IdleDecodersOutliveTheirThreadAndAreReplacedWhenKilled)
{
    const QString pcx = fixtures::writePcx(file("a.pcx"), fixtures::quadrants(8, 8));
    std::thread([&pcx] { EXPECT_GE(sandbox::probeFreeImageFormat(pcx), 0); }).join();
    QThread::msleep(200);
    const QList<int> idle = sandboxfx::decoderChildren();
    ASSERT_EQ(idle.size(), 1);
    EXPECT_FALSE(sandbox::decodeWithFreeImage(pcx, -1, false).isNull());
    EXPECT_EQ(sandboxfx::decoderChildren(), idle);
    kill(idle[0], SIGKILL);
    QThread::msleep(100);
    EXPECT_FALSE(sandbox::decodeWithFreeImage(pcx, -1, false).isNull());
}
