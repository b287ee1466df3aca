// kill -9 at random moments of a real insertion (a child process: this program run again as
// CrashSafeChild.Insert) into a 300-page PDF made by qpdf and a 1,000-page TIFF made by tiffcp, from
// foreign files; then the program's recovery (at start-up, or on the next touch of the document): every
// time the document is byte for byte the original or the complete result, and qpdf --check / tiffinfo
// read it with the page count that goes with it.
#include "core/Leftovers.h"
#include "core/RollbackJournal.h"
#include "core/UnfinishedFiles.h"
#include "core/VbError.h"
#include "platform/imagebox/control/ImageCore.h"
#include "platform/imagebox/documents/ImgDocuments.h"
#include "platform/imagebox/documents/PdfInserter.h"
#include "platform/imagebox/documents/TiffInserter.h"
#include "tests/platform/imagebox/documents/documents_fixture.h"
#include "tests/support/TestEnv.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

namespace {
constexpr int kKills = 20;

// The page the child inserts: big enough that the insertion takes a while (a 1600 x 1600 photo-like
// picture: some 7.7 MB in an uncompressed TIFF page).
QImage bigPage()
{
    QImage img(1600, 1600, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = qRgb((x / 7) & 0xFF, (y / 5) & 0xFF, int(noise.bounded(64)) + ((x + y) / 13 & 0x7F));
    }
    img.setDotsPerMeterX(3937);  // 100 dpi
    img.setDotsPerMeterY(3937);
    return img;
}

void say(const char* text) { (void)!::write(STDOUT_FILENO, text, strlen(text)); }

// A 300-page PDF: img2pdf and Qt's PDF writer make the foreign pieces, qpdf joins them (with an object
// stream and a cross-reference stream).
QString pdf300(const QString& dir)
{
    const QString jpg = dir + QStringLiteral("/photo.jpg");
    testenv::writeTestPicture(jpg, 320, 240, QColor(200, 60, 40), "JPEG");
    const QString png = dir + QStringLiteral("/drawing.png");
    testenv::writeTestPicture(png, 200, 300, QColor(40, 160, 90), "PNG");
    const QString a = dir + QStringLiteral("/img2pdf.pdf");
    EXPECT_EQ(fx::run(QStringLiteral("img2pdf"), {jpg, png, jpg, QStringLiteral("-o"), a}).exitCode, 0);
    const QString b = dir + QStringLiteral("/qt.pdf");
    {
        QPdfWriter w(b);
        QPainter p(&w);
        for (int i = 0; i < 2; ++i) {
            if (i)
                w.newPage();
            p.setFont(QFont(QStringLiteral("DejaVu Sans"), 30));
            p.drawText(200, 800, QStringLiteral("Foreign text page %1").arg(i + 1));
        }
    }
    QStringList args{QStringLiteral("--empty"), QStringLiteral("--object-streams=generate"), QStringLiteral("--pages")};
    for (int i = 0; i < 60; ++i)
        args << a << b;  // 3 + 2 pages each
    const QString out = dir + QStringLiteral("/300.pdf");
    args << QStringLiteral("--") << out;
    EXPECT_EQ(fx::run(QStringLiteral("qpdf"), args).exitCode, 0);
    return out;
}

// A 1,000-page TIFF: ImageMagick writes small pages in three compressions, tiffcp joins 1,000 of them.
QString tiff1000(const QString& dir)
{
    QStringList parts;
    int n = 0;
    for (const char* compression : {"lzw", "zip", "none"}) {
        const QString png = dir + QStringLiteral("/p%1.png").arg(n);
        testenv::writeTestPicture(png, 64, 48, QColor::fromHsv(n * 100, 200, 200), "PNG");
        const QString tif = dir + QStringLiteral("/p%1.tif").arg(n++);
        EXPECT_EQ(
            fx::run(QStringLiteral("convert"), {png, QStringLiteral("-compress"), QLatin1String(compression), tif})
                .exitCode,
            0);
        parts << tif;
    }
    QStringList args;
    for (int i = 0; i < 1000; ++i)
        args << parts[i % 3];
    const QString out = dir + QStringLiteral("/1000.tif");
    args << out;
    EXPECT_EQ(fx::run(QStringLiteral("tiffcp"), args).exitCode, 0);
    return out;
}

struct ChildRun {
    bool killed = false;
    bool finished = false;  // printed "done"
    int lastStage = -1;
    qint64 goToDoneUs = 0;
    std::map<int, qint64> stageUs;  // when each stage was reached, in the child's time
};

// Runs the child on doc; with killAfterUs >= 0 it is killed that long after its insertion began.
ChildRun runChild(const QString& format, const QString& doc, const QString& state, qint64 killAfterUs,
                  int dieAtStage = -1)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (dieAtStage >= 0)
        env.insert(QStringLiteral("VT_CRASH_AT_STAGE"), QString::number(dieAtStage));
    env.insert(QStringLiteral("VT_CRASH_CHILD"), format);
    env.insert(QStringLiteral("VT_CRASH_DOC"), doc);
    env.insert(QStringLiteral("VT_CRASH_STATE"), state);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CrashSafeChild.Insert")});
    EXPECT_TRUE(p.waitForStarted());
    // The insertion has begun when the first stage is reported: the document is open for writing.
    QByteArray out;
    while (!out.contains("stage ") && p.state() == QProcess::Running) {
        p.waitForReadyRead(20);
        out += p.readAllStandardOutput();
    }
    QElapsedTimer clock;
    clock.start();
    ChildRun r;
    if (killAfterUs >= 0) {
        while (clock.nsecsElapsed() / 1000 < killAfterUs && p.state() == QProcess::Running)
            QThread::usleep(200);
        r.killed = p.state() == QProcess::Running;
        if (r.killed)
            ::kill(pid_t(p.processId()), SIGKILL);
    }
    p.waitForFinished(120000);
    r.killed = r.killed || (p.exitStatus() == QProcess::CrashExit);
    out += p.readAllStandardOutput();
    for (const QByteArray& line : out.split('\n')) {
        if (line.startsWith("stage ")) {
            const QList<QByteArray> f = line.split(' ');
            r.lastStage = f.value(1).toInt();
            r.stageUs[r.lastStage] = f.value(2).toLongLong();
        } else if (line.startsWith("done ")) {
            r.finished = true;
            r.goToDoneUs = line.mid(5).toLongLong();
        }
    }
    return r;
}

struct Format {
    QString name;
    int pages;
};

void killTest(const Format& f, const QString& original)
{
    const QString dir = QFileInfo(original).absolutePath();
    const QByteArray before = fx::readAll(original);
    const QString doc = dir + QStringLiteral("/doc.") + f.name;
    const QString state = dir + QStringLiteral("/state");
    unfinished::setFolderForTesting(state);

    // The complete result, and when the insertion runs (from the first stage to the end).
    fx::writeAll(doc, before);
    const ChildRun ref = runChild(f.name, doc, state, -1);
    ASSERT_TRUE(ref.finished);
    const QByteArray complete = fx::readAll(doc);
    ASSERT_GT(complete.size(), before.size());
    ASSERT_FALSE(ref.stageUs.empty());
    // The insertion runs from its first stage to its end; the kills land in that span.
    qint64 first = ref.goToDoneUs;
    for (const auto& [s, us] : ref.stageUs)
        first = std::min(first, us);
    const qint64 span = std::max<qint64>(1, ref.goToDoneUs - first);

    const quint32 seed = qEnvironmentVariableIsSet("VT_CRASH_SEED")
                             ? quint32(qEnvironmentVariableIntValue("VT_CRASH_SEED"))
                             : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    int originals = 0, completes = 0, atStartUp = 0, journalsSeen = 0, late = 0;
    std::map<int, int> byStage;
    QStringList log;
    for (int k = 0; k < kKills;) {
        fx::writeAll(doc, before);
        const qint64 at = qint64(random.bounded(quint32(span)));
        const ChildRun r = runChild(f.name, doc, state, at);
        if (!r.killed) {
            // The insertion ended before the moment came: not a kill during it, so another moment.
            ASSERT_LT(++late, 3 * kKills) << "the insertion ends before the kills land";
            ASSERT_TRUE(r.finished);
            continue;
        }
        ++byStage[r.lastStage];
        const bool hadJournal = QFileInfo::exists(rollbackjournal::pathFor(doc));
        journalsSeen += hadJournal ? 1 : 0;
        // The program's recovery: at its next start, or when it next touches the document.
        if (k % 2 == 0) {
            leftovers::sweepAtStart(true);
            ++atStartUp;
        } else {
            rollbackjournal::recoverDocument(doc);
        }
        const QByteArray now = fx::readAll(doc);
        const bool isOriginal = now == before, isComplete = now == complete;
        originals += isOriginal ? 1 : 0;
        completes += isComplete ? 1 : 0;
        log << QStringLiteral("kill %1 at %2 us: stage %3, journal %4, %5")
                   .arg(k)
                   .arg(at)
                   .arg(r.lastStage)
                   .arg(hadJournal ? u"yes" : u"no")
                   .arg(isOriginal   ? u"original"
                        : isComplete ? u"complete"
                                     : u"DAMAGED");
        EXPECT_TRUE(isOriginal || isComplete) << log.last().toStdString();
        if (f.name == u"pdf") {
            EXPECT_TRUE(fx::qpdfCheck(doc)) << log.last().toStdString();
            EXPECT_EQ(fx::pdfPages(doc), isComplete ? f.pages + 1 : f.pages) << log.last().toStdString();
        } else {
            EXPECT_EQ(peer::tiffinfoPages(doc), isComplete ? f.pages + 1 : f.pages) << log.last().toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(rollbackjournal::pathFor(doc)));
        ++k;
    }
    // Nothing is left beside the document, and the start-up recovery has no note left to act on.
    leftovers::sweepAtStart(true);
    EXPECT_EQ(QDir(dir).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList());
    EXPECT_TRUE(unfinished::all().empty());
    unfinished::setFolderForTesting(QString());
    QString stages;
    for (const auto& [s, n] : byStage)
        stages += QStringLiteral(" %1:%2").arg(s).arg(n);
    std::printf("%s: seed %u, insertion %lld us; %d kills (%d more moments fell after its end): %d original, "
                "%d complete; journal present at %d kills; recovered %d at start-up, %d on touch; kills by last "
                "stage reached:%s\n",
                qPrintable(f.name), seed, static_cast<long long>(span), kKills, late, originals, completes,
                journalsSeen, atStartUp, kKills - atStartUp, qPrintable(stages));
    EXPECT_EQ(originals + completes, kKills) << log.join(u'\n').toStdString();
}
}  // namespace

// The child: inserts bigPage() into the document at its middle, saying when it reaches each stage
// (the inserter's stages 0-4, the journal's 11 and 12) and when it is done.
TEST(CrashSafeChild, Insert)
{
    const QString format = qEnvironmentVariable("VT_CRASH_CHILD");
    if (format.isEmpty())
        GTEST_SKIP() << "runs only as the child of the kill test";
    unfinished::setFolderForTesting(qEnvironmentVariable("VT_CRASH_STATE"));
    const QString doc = qEnvironmentVariable("VT_CRASH_DOC");
    ImgDocuments box;
    box.setImage(bigPage());
    static QElapsedTimer clock;
    static int dieAt = -1;
    if (qEnvironmentVariableIsSet("VT_CRASH_AT_STAGE"))
        dieAt = qEnvironmentVariableIntValue("VT_CRASH_AT_STAGE");
    const auto report = [](int s) {
        char line[64];
        std::snprintf(line, sizeof line, "stage %d %lld\n", s, static_cast<long long>(clock.nsecsElapsed() / 1000));
        say(line);
        if (s == dieAt)
            ::kill(::getpid(), SIGKILL);
    };
    tiffinsert::setStageHookForTesting(report);
    pdfinsert::setStageHookForTesting(report);
    rollbackjournal::setStepHookForTesting([&](int s) { report(10 + s); });
    clock.start();
    if (format == u"pdf")
        box.ImgPdfAppendToFile(doc, QString(), 150);
    else
        box.ImgTiffAppendToFile(doc, QString(), 500);
    char line[64];
    std::snprintf(line, sizeof line, "done %lld\n", static_cast<long long>(clock.nsecsElapsed() / 1000));
    say(line);
    ::_exit(0);
}

TEST(CrashSafe, KilledPdfInsertionIsOriginalOrCompleteAfterRecovery)
{
    const QString dir = testenv::freshDir(QStringLiteral("kill-pdf"));
    const QString original = pdf300(dir);
    ASSERT_EQ(fx::pdfPages(original), 300);
    const QString work = testenv::freshDir(QStringLiteral("kill-pdf-doc"));
    QFile::copy(original, work + QStringLiteral("/orig.pdf"));
    QFile::remove(original);
    killTest({QStringLiteral("pdf"), 300}, work + QStringLiteral("/orig.pdf"));
}

TEST(CrashSafe, KilledTiffInsertionIsOriginalOrCompleteAfterRecovery)
{
    const QString dir = testenv::freshDir(QStringLiteral("kill-tif"));
    const QString original = tiff1000(dir);
    ASSERT_EQ(peer::tiffinfoPages(original), 1000);
    const QString work = testenv::freshDir(QStringLiteral("kill-tif-doc"));
    QFile::copy(original, work + QStringLiteral("/orig.tif"));
    killTest({QStringLiteral("tif"), 1000}, work + QStringLiteral("/orig.tif"));
}

// A kill at each stage of an insertion, from the first byte written to the last flush before the
// journal goes (the inserter's stages; 11: the journal is on disk; 12: the old link is kept in it): the
// recovery always gives the original back, byte for byte.
TEST(CrashSafe, AKillAtEveryStageIsRolledBack)
{
    const QString dir = testenv::freshDir(QStringLiteral("stages"));
    QStringList pages;
    for (int i = 0; i < 3; ++i) {
        const QString png = dir + QStringLiteral("/s%1.png").arg(i);
        testenv::writeTestPicture(png, 60, 40, QColor::fromHsv(i * 90, 180, 220), "PNG");
        pages << png;
    }
    const QString tif = dir + QStringLiteral("/three.tif"), pdf = dir + QStringLiteral("/three.pdf");
    ASSERT_EQ(fx::run(QStringLiteral("convert"), pages + QStringList{tif}).exitCode, 0);
    ASSERT_EQ(fx::run(QStringLiteral("img2pdf"), pages + QStringList{QStringLiteral("-o"), pdf}).exitCode, 0);
    const QString state = dir + QStringLiteral("/state");
    unfinished::setFolderForTesting(state);
    for (const QString& path : {tif, pdf}) {
        const bool isPdf = path == pdf;
        const QByteArray before = fx::readAll(path);
        for (const int stage : isPdf ? QList<int>{0, 1, 11, 2, 3, 4} : QList<int>{1, 11, 2, 3, 12, 4}) {
            const ChildRun r = runChild(isPdf ? QStringLiteral("pdf") : QStringLiteral("tif"), path, state, -1, stage);
            EXPECT_TRUE(r.killed && r.lastStage == stage) << stage;
            leftovers::sweepAtStart(true);
            EXPECT_EQ(fx::readAll(path), before) << (isPdf ? "pdf" : "tif") << " stage " << stage;
            EXPECT_FALSE(QFileInfo::exists(rollbackjournal::pathFor(path)));
        }
        EXPECT_EQ(isPdf ? fx::pdfPages(path) : peer::tiffinfoPages(path), 3);
    }
    EXPECT_TRUE(unfinished::all().empty());
    unfinished::setFolderForTesting(QString());
}

// Without a start-up in between: the next time the program opens, lists or inserts into the document,
// the journal is played back first.
TEST(CrashSafe, TheNextOpenListOrInsertionPlaysBackFirst)
{
    const QString dir = testenv::freshDir(QStringLiteral("touch"));
    QStringList pages;
    for (int i = 0; i < 3; ++i) {
        const QString png = dir + QStringLiteral("/t%1.png").arg(i);
        testenv::writeTestPicture(png, 60, 40, QColor::fromHsv(i * 90 + 30, 180, 220), "PNG");
        pages << png;
    }
    const QString tif = dir + QStringLiteral("/three.tif"), pdf = dir + QStringLiteral("/three.pdf");
    ASSERT_EQ(fx::run(QStringLiteral("convert"), pages + QStringList{tif}).exitCode, 0);
    ASSERT_EQ(fx::run(QStringLiteral("img2pdf"), pages + QStringList{QStringLiteral("-o"), pdf}).exitCode, 0);
    const QString state = dir + QStringLiteral("/state");
    unfinished::setFolderForTesting(state);
    for (const QString& path : {tif, pdf}) {
        const bool isPdf = path == pdf;
        const QString format = isPdf ? QStringLiteral("pdf") : QStringLiteral("tif");
        const QByteArray before = fx::readAll(path);
        ASSERT_TRUE(runChild(format, path, state, -1).finished);
        const QByteArray complete = fx::readAll(path);
        for (int touch = 0; touch < 3; ++touch) {
            fx::writeAll(path, before);
            // Killed once the new page is linked in (TIFF) or the update is complete (PDF), unchecked.
            ASSERT_TRUE(runChild(format, path, state, -1, 4).killed);
            ASSERT_TRUE(QFileInfo::exists(rollbackjournal::pathFor(path)));
            ImageCore box;
            if (touch < 2) {
                // Listed (the page count of the file list), or opened (the preview; a PDF is not shown,
                // only listed).
                try {
                    if (touch == 0 || isPdf) {
                        const int count = box.ImgFilePageCount(path);
                        EXPECT_TRUE(isPdf || count == 3) << count;
                    } else {
                        box.ImgPageIndex = 3;
                        box.ImgLoadFile(path);
                        EXPECT_EQ(box.ImgWidth(), 60);
                    }
                } catch (const VbError&) {
                    EXPECT_TRUE(isPdf) << "a TIFF is listed and opened";
                }
                EXPECT_EQ(fx::readAll(path), before) << format.toStdString() << " touch " << touch;
            } else {
                // The insertion starts from the original again, so its result is the complete one.
                box.setImage(bigPage());
                isPdf ? box.ImgPdfAppendToFile(path, QString(), 150) : box.ImgTiffAppendToFile(path, QString(), 500);
                EXPECT_EQ(fx::readAll(path), complete) << format.toStdString();
            }
            EXPECT_FALSE(QFileInfo::exists(rollbackjournal::pathFor(path)));
        }
    }
    unfinished::setFolderForTesting(QString());
}
