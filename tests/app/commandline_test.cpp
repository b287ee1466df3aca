// The command line: the parse table, and the built program's answers and exit codes (no display needed
// for --help, --version and a wrong option).
#include "app/CommandLine.h"
#include "tests/support/TestEnv.h"
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <gtest/gtest.h>

TEST(CommandLine, ParseTable)
{
    using cmdline::Action;
    struct Case {
        QStringList args;
        Action action;
        QStringList paths;
        QString unknown;
    } cases[] = {
        {{}, Action::Start, {}, {}},
        {{"/photos"}, Action::Start, {"/photos"}, {}},
        {{"a.jpg", "b dir/c.tif"}, Action::Start, {"a.jpg", "b dir/c.tif"}, {}},
        {{"--help"}, Action::Help, {}, {}},
        {{"-h", "x.jpg"}, Action::Help, {"x.jpg"}, {}},
        {{"--version"}, Action::Version, {}, {}},
        {{"-V"}, Action::Version, {}, {}},
        {{"--bogus"}, Action::Unknown, {}, "--bogus"},
        {{"x.jpg", "-q"}, Action::Unknown, {"x.jpg"}, "-q"},
        // Qt's own options are Qt's, with or without their value.
        {{"-platform", "offscreen", "x.jpg"}, Action::Start, {"x.jpg"}, {}},
        {{"-style=Fusion", "-reverse", "y.png"}, Action::Start, {"y.png"}, {}},
        // After "--" everything is a path, and "-" alone is one too.
        {{"--", "--help", "-x.jpg"}, Action::Start, {"--help", "-x.jpg"}, {}},
        {{"-"}, Action::Start, {"-"}, {}},
    };
    // Each row is parsed on its own, and its joined arguments label a failure. The rows also fix
    // that paths are still collected beside an option: "-h x.jpg" gives Help with x.jpg in the
    // list.
    for (const Case& c : cases) {
        const cmdline::Parsed p = cmdline::parse(c.args);
        const std::string where = c.args.join(' ').toStdString();
        EXPECT_EQ(int(p.action), int(c.action)) << where;
        // The paths are not compared for an unknown option, so the x.jpg in the "-q" row is not
        // checked.
        if (c.action != Action::Unknown) {
            EXPECT_EQ(p.paths, c.paths) << where;
        }
        // Compared for every row: where no option is unknown the expected text is empty, so a
        // stray report fails too.
        EXPECT_EQ(p.unknown, c.unknown) << where;
    }
}

TEST(CommandLine, PathsAreMadeAbsoluteAndMissingOnesNamed)
{
    const QString dir = testenv::freshDir("cmdline");
    QFile f(dir + "/a.jpg");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An empty file will do, since the test is about paths and not about content.
    f.close();
    QStringList missing;
    // One input of each kind: a "/./" that must be cleaned away, a missing file that must go to
    // the second list, and a folder whose trailing slash must be dropped. The found paths keep
    // their order.
    const QStringList got = cmdline::existingAbsolutePaths({dir + "/./a.jpg", dir + "/gone.jpg", dir + "/"}, missing);
    EXPECT_EQ(got, QStringList({dir + "/a.jpg", dir}));
    EXPECT_EQ(missing, QStringList{dir + "/gone.jpg"});
}

TEST(CommandLine, TheProgramAnswersWithoutADisplay)
{
    const QString program = qEnvironmentVariable("VT_BINARY_DIR") + "/app/VelmoraTessivoF";
    struct Run {
        QStringList args;
        // The table expects 0 for an answered question, 2 for a wrong option and 1 for a path that
        // does not exist.
        int exitCode;
        const char* stdoutStart;
        const char* stderrStart;
    } runs[] = {
        {{"--help"}, 0, "Usage: VelmoraTessivoF [FILE|FOLDER]...\n", ""},
        {{"-h"}, 0, "Usage: VelmoraTessivoF", ""},
        {{"--version"}, 0, "VelmoraTessivoF 1.0.0\n", ""},
        {{"--frobnicate"}, 2, "", "VelmoraTessivoF: unknown option '--frobnicate'\n\nUsage:"},
        {{"/no/such/folder/at/all"}, 1, "", "VelmoraTessivoF: no such file or folder: /no/such/folder/at/all\n"},
    };
    for (const Run& r : runs) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Takes away any X display the test run itself has, so that a run depending on one would
        // show up here.
        env.remove("DISPLAY");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(program, r.args);
        ASSERT_TRUE(p.waitForFinished(30000)) << r.args.join(' ').toStdString();
        const std::string where = r.args.join(' ').toStdString();
        // Checked beside the exit code because that code means nothing after a crash.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << where;
        EXPECT_EQ(p.exitCode(), r.exitCode) << where;
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        // Nothing where nothing is expected.
        for (const auto& [got, want] : {std::pair{out, r.stdoutStart}, std::pair{err, r.stderrStart}}) {
            // Every text starts with an empty string, so the prefix test below would pass whatever
            // was printed. An empty expectation therefore demands empty output.
            if (*want == 0)
                EXPECT_TRUE(got.isEmpty()) << where << ": " << qPrintable(got);
            else
                EXPECT_TRUE(got.startsWith(QLatin1String(want))) << where << ": " << qPrintable(got);
        }
    }
}

// A second start while another instance holds the lock: without files the message of old and 0; with
// files that the other instance does not take (it does not listen), the message, a word on stderr and 1.
TEST(CommandLine, SecondStartExitCodes)
{
    const QString program = qEnvironmentVariable("VT_BINARY_DIR") + "/app/VelmoraTessivoF";
    const QString dir = testenv::freshDir("second");
    QFile f(dir + "/a.jpg");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The test process plays the first instance by holding the lock file. The lock object must
    // outlive the loop below, as its destructor releases the lock.
    QLockFile lock(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/VelmoraTessivoF.lock");
    // A timeout of 0 means no waiting: if something else already holds the lock, the test stops
    // here.
    ASSERT_TRUE(lock.tryLock(0));
    // The title and the text of the message, joined by a bar. Both runs must print it, whether or
    // not files were given.
    const QString message = "Velmora Tessivo Free|There is already an instance of Velmora Tessivo running!\r\n"
                            "Multiple instance is unsupported.\n";
    struct Run {
        QStringList args;
        int exitCode;
        const char* stderrStart;
    } runs[] = {
        {{}, 0, ""},
        {{dir + "/a.jpg"}, 1, "VelmoraTessivoF: the running instance did not take the files\n"},
    };
    for (const Run& r : runs) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Set so that the message can be read from standard output, where the comparison below
        // expects it.
        env.insert("VT_ECHO_MESSAGES", "1");
        p.setProcessEnvironment(env);
        p.start(program, r.args);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), r.exitCode) << r.args.join(' ').toStdString();
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), message);
        // Compared whole and not by its start, so any additional line on stderr fails the test.
        EXPECT_EQ(QString::fromLocal8Bit(p.readAllStandardError()), QString::fromLatin1(r.stderrStart));
    }
}
