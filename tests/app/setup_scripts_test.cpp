// The set-up of the README: scripts/install-deps.sh installs what building and running need (run.sh)
// or that and the test tools (test.sh), as root directly, as another user through sudo, and without
// sudo says plainly what to do. Run against stand-ins of dpkg-query, id, sudo and apt-get that record
// what they were asked.
#include "tests/support/TestEnv.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
// VT_SOURCE_DIR must name the source tree. If it is unset the path starts at the file system root,
// and the scripts are not found.
QString source(const QString& rel) { return qEnvironmentVariable("VT_SOURCE_DIR") + u'/' + rel; }

// Writes a small bash program under the given name. ASSERT_TRUE returns from this helper alone, so
// a failed open is recorded but the calling test goes on.
void script(const QString& path, const QByteArray& body)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/bash\n" + body);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The exit code stays -1 when the script did not finish in time, a value that none of the tests
// expects.
struct Outcome {
    int exitCode = -1;
    QString err;
    QStringList calls;
};

Outcome runInstall(const QString& what, int uid, bool withSudo, bool allInstalled)
{
    const QString bin = testenv::freshDir("fakebin");
    const QString log = bin + "/calls.log";
    script(bin + "/dpkg-query", allInstalled ? "echo -n 'install ok installed'\n" : "exit 1\n");
    // Only %1 is filled in with the uid: `id -u` prints the number, `id -un` prints tester, the
    // name that the adduser hint must show.
    script(bin + "/id", QStringLiteral("case \"$1\" in -u) echo %1;; -un) echo tester;; esac\n").arg(uid).toUtf8());
    script(bin + "/apt-get", "echo \"apt-get $*\" >> " + log.toUtf8() + "\n");
    if (withSudo)
        script(bin + "/sudo", "echo sudo >> " + log.toUtf8() + "\nexec \"$@\"\n");
    // With PATH cut down to the fake directory, the real grep and cat can only be reached through
    // links.
    for (const char* tool : {"grep", "cat"})
        QFile::link(QStringLiteral("/bin/") + tool, bin + "/" + tool);
    QProcess p;
    QProcessEnvironment env;
    // The environment starts empty, so PATH is the one variable set here and nothing from the
    // tester's own session leaks in.
    env.insert("PATH", bin);
    p.setProcessEnvironment(env);
    QStringList args{source("scripts/install-deps.sh")};
    if (!what.isEmpty())
        args << what;
    p.start("/bin/bash", args);
    Outcome o;
    if (!p.waitForFinished(30000))
        return o;
    o.exitCode = p.exitCode();
    o.err = QString::fromUtf8(p.readAllStandardError());
    QFile l(log);
    if (l.open(QIODevice::ReadOnly))
        o.calls = QString::fromUtf8(l.readAll()).split('\n', Qt::SkipEmptyParts);
    return o;
}
}

TEST(SetupScripts, InstallDepsAsRootAsAUserWithSudoAndWithout)
{
    const Outcome root = runInstall({}, 0, false, false);
    EXPECT_EQ(root.exitCode, 0) << qPrintable(root.err);
    // This has to be an ASSERT, since the lines below index both entries.
    ASSERT_EQ(root.calls.size(), 2);
    EXPECT_TRUE(root.calls[0].startsWith("apt-get -o DPkg::Lock::Timeout=300 update"));
    EXPECT_TRUE(root.calls[1].contains(" install -y -q --no-install-recommends cmake "));
    EXPECT_TRUE(root.calls[1].contains(" qt6-base-dev "));
    // The run command installs what building and running need, not the test tools.
    for (const char* testTool : {"libgtest-dev", "xvfb", "hyperfine", "libvips-tools", "imagemagick"})
        EXPECT_FALSE(root.calls[1].contains(QLatin1String(testTool))) << testTool;

    const Outcome tests = runInstall("test", 0, false, false);
    EXPECT_EQ(tests.exitCode, 0);
    ASSERT_EQ(tests.calls.size(), 2);
    for (const char* testTool : {"libgtest-dev", "xvfb", "xdotool", "desktop-file-utils", "appstream", "libvips-tools"})
        EXPECT_TRUE(tests.calls[1].contains(QLatin1String(testTool))) << testTool;

    const Outcome user = runInstall({}, 1000, true, false);
    EXPECT_EQ(user.exitCode, 0) << qPrintable(user.err);
    // Two apt-get calls, update and install, each preceded by its sudo line, make four.
    EXPECT_EQ(user.calls.size(), 4);
    EXPECT_EQ(user.calls.value(0), "sudo");
    EXPECT_TRUE(user.calls.value(1).startsWith("apt-get"));

    // An ordinary user without sudo gets exit code 1 and the commands to type, and apt-get is
    // never called.
    const Outcome stuck = runInstall({}, 1000, false, false);
    EXPECT_EQ(stuck.exitCode, 1);
    EXPECT_TRUE(stuck.calls.isEmpty());
    EXPECT_TRUE(stuck.err.contains("sudo is not installed")) << qPrintable(stuck.err);
    EXPECT_TRUE(stuck.err.contains("apt-get install --no-install-recommends cmake ninja-build"))
        << qPrintable(stuck.err);
    EXPECT_TRUE(stuck.err.contains("adduser tester sudo"));

    // With every package reported as installed, neither root nor sudo is needed.
    const Outcome done = runInstall({}, 1000, false, true);
    EXPECT_EQ(done.exitCode, 0);
    EXPECT_TRUE(done.calls.isEmpty());
    // An unknown set name gives 2, even though nothing would have to be installed.
    EXPECT_EQ(runInstall("everything", 0, false, true).exitCode, 2);
}

// The README's two commands: run.sh installs the run-time set and starts the program, test.sh the full set.
TEST(SetupScripts, RunAndTestAskForTheirSets)
{
    QFile run(source("scripts/run.sh")), test(source("scripts/test.sh")), readme(source("README.md"));
    ASSERT_TRUE(run.open(QIODevice::ReadOnly) && test.open(QIODevice::ReadOnly) && readme.open(QIODevice::ReadOnly));
    const QString r = QString::fromUtf8(run.readAll()), t = QString::fromUtf8(test.readAll());
    // The line breaks on both sides demand a whole line, so the call with the argument "test"
    // would not pass for this one.
    EXPECT_TRUE(r.contains("\nbash scripts/install-deps.sh\n"));
    EXPECT_TRUE(t.contains("\nbash scripts/install-deps.sh test\n"));
    const QString text = QString::fromUtf8(readme.readAll());
    EXPECT_TRUE(text.contains("    bash scripts/run.sh      # installs the packages, builds, and starts the program\n"
                              "    bash scripts/test.sh     # installs the packages, builds, and runs every test\n"));
}
