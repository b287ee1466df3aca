// The page pipeline of the basket runs: the same files with one worker and with many, cancel and errors
// at their row, and the memory budget.
#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "core/OleColor.h"
#include "foundation/settings/Settings.h"
#include "output/multipage/modMultiPage.h"
#include "output/pagerun/PagePipeline.h"
#include "output/pagerun/PageRun.h"
#include "output/singlepage/modSaveSinglePage.h"
#include "platform/imagebox/control/ImageCore.h"
#include "tests/output/pagerun/taskreplay_fixture.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

struct Tool {
    int exitCode = -1;
    QByteArray out;
};
Tool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll()};
}

bool validDocument(const QString& path, int pages)
{
    if (path.endsWith(QLatin1String(".pdf"))) {
        const Tool check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
        const Tool info = run(QStringLiteral("pdfinfo"), {path});
        return check.exitCode == 0 && check.out.contains("No syntax or stream encoding errors")
               && QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))
                      .match(QString::fromUtf8(info.out))
                      .hasMatch();
    }
    const Tool info = run(QStringLiteral("tiffinfo"), {path});
    return info.exitCode == 0 && info.out.count("TIFF Directory at offset") == pages;
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A PDF's /ID is drawn anew on every save; everything else must match.
QByteArray comparable(QByteArray b)
{
    static const QRegularExpression id(QStringLiteral("/ID \\[ ?<[0-9a-fA-F]+> <[0-9a-fA-F]+> ?\\]"));
    QString text = QString::fromLatin1(b);
    text.replace(id, QStringLiteral("/ID []"));
    return text.toLatin1();
}

// A photo-like picture: smooth gradients with noise, so JPEG and PackBits have real work.
QImage photo(int w, int h, quint32 seed)
{
    QRandomGenerator rng(seed);
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb((x * 255 / w + int(rng.bounded(24))) & 255, (y * 255 / h + int(rng.bounded(24))) & 255,
                           int((seed * 40 + rng.bounded(24)) & 255));
    }
    return img;
}

QString save(const QImage& img, const QString& path, bool progressive = false)
{
    QImageWriter w(path);
    w.setQuality(90);
    w.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(w.write(img)) << path.toStdString();
    return path;
}

// The mixed basket: baseline and progressive JPEGs, PNG, BMP, TIFF page, a PPM (LoadPic's road) and
// one unreadable row.
QStringList mixedBasket(const QString& dir)
{
    QStringList rows;
    rows << save(photo(320, 240, 1), dir + "/a.jpg");
    rows << save(photo(200, 260, 2), dir + "/b.jpg", true);
    rows << save(photo(150, 100, 3), dir + "/c.png");
    QFile junk(dir + "/d.jpg");
    EXPECT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no picture in here, only a name that says so");
    junk.close();
    rows << junk.fileName();
    rows << save(photo(180, 120, 5), dir + "/e.tif");
    rows << save(photo(90, 90, 6), dir + "/f.bmp");
    rows << save(photo(120, 80, 7), dir + "/g.ppm");
    rows << save(photo(400, 300, 8), dir + "/h.jpg", true);
    rows << save(photo(64, 48, 9), dir + "/i.png");
    return rows;
}

std::vector<TaskRecord> twoTasks()
{
    TaskParams none;
    TaskParams scale;
    scale[0] = QStringLiteral("0");
    scale[1] = QStringLiteral("50");
    return {makeTaskRecord(11, QStringLiteral("invert"), none), makeTaskRecord(3, QStringLiteral("resize"), scale)};
}

struct RowsShown : ProgressSink {
    std::function<void(const QString&)> onMessage;
    std::function<void(int)> onValue;
    void setMessage(const QString& m) override
    {
        if (onMessage)
            onMessage(m);
    }
    void setRange(int) override {}
    void setValue(int v) override
    {
        if (onValue)
            onValue(v);
    }
    void setBarVisible(bool) override {}
};

struct Outcome {
    bool result = false;
    QStringList messages;  // message boxes and reports, in order
    QStringList files;     // what was written, in order
};

PipelineSettingsRecord workers(int n)
{
    PipelineSettingsRecord p;
    p.Workers = int16_t(n);
    return p;
}

struct PipelineFixture : ::testing::Test {
    void SetUp() override
    {
        dir = testenv::freshDir(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        setGlobalErrorHandlerHook([this](const QString& d, int32_t n, int32_t l, const QString& r) {
            shown << QStringLiteral("report %1:%2:%3 %4").arg(r).arg(n).arg(l).arg(d);
        });
    }
    void TearDown() override { setGlobalErrorHandlerHook({}); }
    QStringList takeShown()
    {
        for (const auto& m : answers.messages)
            shown << QStringLiteral("box %1 %2").arg(m.style).arg(m.prompt);
        answers.messages.clear();
        QStringList s = shown;
        shown.clear();
        return s;
    }
    QString dir;
    ScriptedInteraction answers;
    QStringList shown;
};

}  // namespace

// One worker and eight write the same bytes, show the same messages and keep the box the same, for new
// documents, insertions and single-page files.
TEST_F(PipelineFixture, OneWorkerAndManyWriteTheSameFiles)
{
    const QStringList rows = mixedBasket(dir);
    const std::vector<TaskRecord> records = twoTasks();
    struct Case {
        const char* name;
        int road;  // 0 new document, 1 insertion at the beginning, 2 single pages
        bool pdf;
        int16_t compression;
        bool tasks;
    };
    const Case cases[] = {{"tiff-none-tasks", 0, false, 0, true}, {"tiff-packbits", 0, false, 1, false},
                          {"tiff-g4-tasks", 0, false, 2, true},   {"pdf-tasks", 0, true, 0, true},
                          {"pdf-as-loaded", 0, true, 0, false},   {"tiff-insert", 1, false, 1, true},
                          {"pdf-insert", 1, true, 0, true},       {"single-tiff", 2, false, 1, true},
                          {"single-pdf", 2, true, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome road[2];
        for (int r = 0; r < 2; ++r) {
            const QString out = dir + QStringLiteral("/%1-%2").arg(QLatin1String(c.name)).arg(r);
            QDir().mkpath(out);
            ImageCore work, scratch;
            const TaskReplay replay = pagerun::bindTaskReplay(&records, &scratch);
            RowsShown progress;
            const PipelineSettingsRecord pipe = workers(r == 0 ? 1 : 8);
            const QString ext = c.pdf ? QStringLiteral("pdf") : QStringLiteral("tif");
            if (c.road == 2) {
                SaveSingleSettingsRecord s = trfx::singlePageInto(out);
                s.FileType = c.pdf ? 1 : 0;
                s.compression = c.compression;
                s.ProcessEditingList = c.tasks ? 1 : 0;
                const std::vector<BasketEntry> entries = trfx::entriesOf(rows);
                road[r].result = fncSaveSinglePage(entries, replay, work, progress, nullptr, s, pipe, &road[r].files);
            } else {
                SaveSettingsRecord o;
                o.compression = c.compression;
                o.ProcessEditingList = c.tasks ? 1 : 0;
                const QString target = out + QStringLiteral("/basket.") + ext;
                if (c.road == 0) {
                    road[r].result =
                        fncSaveToMultiPageFile(c.pdf ? 1 : 0, rows, replay, work, target, progress, o, pipe);
                } else {
                    // The document inserted into: two pages written by the one-thread road.
                    ImageCore base;
                    RowsShown quiet;
                    SaveSettingsRecord plain;
                    ASSERT_TRUE(fncSaveToMultiPageFile(c.pdf ? 1 : 0, rows.mid(0, 2), {}, base, target, quiet, plain,
                                                       workers(1)));
                    o.AppendMode = 0;
                    road[r].result = fncAppendToMultiPageFile(rows, replay, work, progress, target, o, pipe);
                }
                road[r].files << target;
            }
            road[r].messages = takeShown();
        }
        EXPECT_TRUE(road[0].result);
        EXPECT_EQ(road[0].result, road[1].result);
        EXPECT_EQ(road[0].messages, road[1].messages);
        ASSERT_EQ(road[0].files.size(), road[1].files.size());
        ASSERT_FALSE(road[0].files.isEmpty());
        const int pages = c.road == 1 ? 2 + 8 : 8;  // the unreadable row is skipped
        if (c.road != 2)
            EXPECT_TRUE(validDocument(road[1].files.front(), pages)) << road[1].files.front().toStdString();
        else
            EXPECT_EQ(road[1].files.size(), 8);
        for (int k = 0; k < road[0].files.size(); ++k) {
            EXPECT_EQ(QFileInfo(road[0].files[k]).fileName(), QFileInfo(road[1].files[k]).fileName());
            const QByteArray a = comparable(bytesOf(road[0].files[k]));
            EXPECT_FALSE(a.isEmpty());
            EXPECT_TRUE(a == comparable(bytesOf(road[1].files[k]))) << road[1].files[k].toStdString();
        }
    }
}

// A JPEG that gives no resolution keeps none when a worker decoded it first: the files of one worker and
// of eight are the same (TIFF tags, a PDF page's size), and a TIFF page carries no resolution tags.
TEST_F(PipelineFixture, JpegsWithoutAResolutionWriteTheSameFilesWithAnyNumberOfWorkers)
{
    // JFIF density units 0 with an aspect ratio of 1:1: no resolution.
    const auto withoutDensity = [](const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray b = f.readAll();
        EXPECT_TRUE(b.mid(6, 5) == QByteArray("JFIF\0", 5));
        b[13] = 0;
        b[14] = 0;
        b[15] = 1;
        b[16] = 0;
        b[17] = 1;
        f.seek(0);
        f.write(b);
        return path;
    };
    QStringList rows;
    rows << withoutDensity(save(photo(200, 150, 1), dir + "/a.jpg"));
    rows << withoutDensity(save(photo(160, 120, 2), dir + "/b.jpg", true));
    rows << save(photo(90, 60, 3), dir + "/c.png");
    rows << withoutDensity(save(photo(120, 100, 4), dir + "/d.jpg"));
    struct Case {
        const char* name;
        bool pdf;
        int16_t colorFormat, compression;
        bool single;
    } cases[] = {{"tiff-none", false, 0, 0, false},
                 {"tiff-packbits", false, 0, 1, false},
                 {"pdf-grey", true, 2, 0, false},
                 {"single-tiff", false, 0, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QByteArray> files[2];
        for (int r = 0; r < 2; ++r) {
            const QString out = dir + QStringLiteral("/%1-%2").arg(QLatin1String(c.name)).arg(r);
            QDir().mkpath(out);
            ImageCore work;
            RowsShown progress;
            if (c.single) {
                SaveSingleSettingsRecord s = trfx::singlePageInto(out);
                s.compression = c.compression;
                s.ProcessEditingList = 0;
                ASSERT_TRUE(
                    fncSaveSinglePage(trfx::entriesOf(rows), {}, work, progress, nullptr, s, workers(r == 0 ? 1 : 8)));
                for (const QString& f : QDir(out).entryList(QDir::Files, QDir::Name))
                    files[r] << bytesOf(out + u'/' + f);
            } else {
                SaveSettingsRecord o;
                o.colorFormat = c.colorFormat;
                o.compression = c.compression;
                const QString target = out + (c.pdf ? QStringLiteral("/doc.pdf") : QStringLiteral("/doc.tif"));
                ASSERT_TRUE(fncSaveToMultiPageFile(c.pdf ? 1 : 0, rows, {}, work, target, progress, o,
                                                   workers(r == 0 ? 1 : 8)));
                files[r] << comparable(bytesOf(target));
                if (!c.pdf && r == 1) {
                    const Tool info = run(QStringLiteral("tiffinfo"), {target});
                    EXPECT_EQ(info.out.count("Resolution"), 1) << info.out.constData();  // the PNG's page only
                }
            }
        }
        ASSERT_EQ(files[0].size(), files[1].size());
        ASSERT_FALSE(files[0].isEmpty());
        for (int k = 0; k < files[0].size(); ++k)
            EXPECT_TRUE(files[0][k] == files[1][k]) << "file " << k;
    }
    EXPECT_TRUE(takeShown().isEmpty());
}

// Cancel asked while row 3 of 20 starts, with 8 workers: the document holds rows 1 and 2; single pages
// stop after row 2's file.
TEST_F(PipelineFixture, CancelAtRowThreeKeepsTwoRowsWithEightWorkers)
{
    QStringList rows;
    for (int i = 0; i < 20; ++i)
        rows << save(photo(160, 120, quint32(i)), dir + QStringLiteral("/p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    const std::vector<TaskRecord> records = twoTasks();
    for (const bool pdf : {false, true}) {
        ImageCore work, scratch;
        RowsShown progress;
        int started = 0;
        progress.onMessage = [&](const QString&) {
            if (++started == 3)
                bCancelProcess = -1;
        };
        SaveSettingsRecord o;
        o.ProcessEditingList = 1;
        const QString target = dir + (pdf ? QStringLiteral("/cancel.pdf") : QStringLiteral("/cancel.tif"));
        EXPECT_TRUE(fncSaveToMultiPageFile(pdf ? 1 : 0, rows, pagerun::bindTaskReplay(&records, &scratch), work, target,
                                           progress, o, workers(8)));
        EXPECT_TRUE(validDocument(target, 2)) << target.toStdString();
    }
    {
        const QString out = dir + QStringLiteral("/single");
        QDir().mkpath(out);
        const SaveSingleSettingsRecord s = trfx::singlePageInto(out);
        const std::vector<BasketEntry> entries = trfx::entriesOf(rows);
        ImageCore work, scratch;
        RowsShown progress;
        progress.onValue = [&](int v) {
            if (v == 2)
                bCancelProcess = -1;
        };
        QStringList written;
        EXPECT_TRUE(fncSaveSinglePage(entries, pagerun::bindTaskReplay(&records, &scratch), work, progress, nullptr, s,
                                      workers(8), &written));
        EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), (QStringList{"p00.tif", "p01.tif"}));
    }
    EXPECT_TRUE(takeShown().isEmpty());
}

// A row that fails on a worker is reported once, at its place: after the rows before it were written.
TEST_F(PipelineFixture, ARowFailingOnAWorkerIsReportedOnceAtItsPlace)
{
    QStringList rows;
    for (int i = 0; i < 8; ++i)
        rows << save(photo(120, 90, quint32(i)), dir + QStringLiteral("/p%1.png").arg(i));
    // A replay step that fails on row 3 only: a crop outside its picture is reported and ends the replay.
    QImage tiny(4, 4, QImage::Format_RGB32);
    tiny.fill(Qt::red);
    save(tiny, rows[2]);
    TaskParams crop;
    crop[0] = QStringLiteral("True");
    crop[1] = QStringLiteral("0");
    crop[2] = QStringLiteral("10");
    crop[3] = QStringLiteral("10");
    crop[4] = QStringLiteral("60");
    crop[5] = QStringLiteral("60");
    const std::vector<TaskRecord> records{makeTaskRecord(8, QStringLiteral("crop"), crop)};
    const QString out = dir + QStringLiteral("/single");
    QDir().mkpath(out);
    const SaveSingleSettingsRecord s = trfx::singlePageInto(out);
    const std::vector<BasketEntry> entries = trfx::entriesOf(rows);
    QStringList seen[2];
    for (int r = 0; r < 2; ++r) {
        for (const QString& f : QDir(out).entryList(QDir::Files))
            QFile::remove(out + QLatin1Char('/') + f);
        // Each report notes the files written before it and the rows the writer had started.
        int started = 0;
        setGlobalErrorHandlerHook([&](const QString& d, int32_t n, int32_t l, const QString& routine) {
            shown << QStringLiteral("report %1:%2:%3 %4 after %5 files, row %6")
                         .arg(routine)
                         .arg(n)
                         .arg(l)
                         .arg(d)
                         .arg(QDir(out).entryList(QDir::Files).size())
                         .arg(started);
        });
        ImageCore work, scratch;
        RowsShown progress;
        progress.onValue = [&](int v) { started = v + 1; };
        EXPECT_TRUE(fncSaveSinglePage(entries, pagerun::bindTaskReplay(&records, &scratch), work, progress, nullptr, s,
                                      workers(r == 0 ? 1 : 8)));
        EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 8);

        ImageCore work2, scratch2;
        RowsShown rowsShown;
        started = 0;
        rowsShown.onMessage = [&](const QString&) { ++started; };
        SaveSettingsRecord o;
        o.ProcessEditingList = 1;
        const QString target = dir + QStringLiteral("/crop%1.tif").arg(r);
        EXPECT_TRUE(fncSaveToMultiPageFile(0, rows, pagerun::bindTaskReplay(&records, &scratch2), work2, target,
                                           rowsShown, o, workers(r == 0 ? 1 : 8)));
        EXPECT_TRUE(validDocument(target, 8));
        seen[r] = takeShown();
    }
    ASSERT_EQ(seen[1].size(), 2) << seen[1].join('\n').toStdString();
    EXPECT_TRUE(seen[1][0].endsWith(QLatin1String("after 2 files, row 3"))) << seen[1][0].toStdString();
    EXPECT_TRUE(seen[1][1].endsWith(QLatin1String("row 3"))) << seen[1][1].toStdString();
    EXPECT_EQ(seen[0], seen[1]);
}

// Eight workers on eight pages of 60 megapixels keep the decoded pixels in flight within the budget; a
// page bigger than the budget runs alone.
TEST(PagePipeline, BudgetHoldsWithEightWorkersOnSixtyMegapixelPages)
{
    const QSize size(7746, 7746);  // 60 megapixels
    const qint64 pageBytes = qint64(size.width()) * size.height() * 4;
    for (const qint64 budget : {qint64(512) << 20, qint64(100) << 20}) {
        const pagerun::BoxSettings none;
        pagerun::PagePipeline pipe(
            8, 8, budget, none, none, [&](int) { return pageBytes; },
            [&](ImageCore& box, ImageCore&, int row, pagerun::PreparedPage& out) {
                QImage img(size, QImage::Format_RGB32);
                img.fill(qRgb(row * 30, 0, 0));
                box.ImgBitmapHandle(img);
                out.loaded = true;
            });
        for (int row = 0; row < 8; ++row) {
            const pagerun::PreparedPage page = pipe.take(row);
            EXPECT_TRUE(page.loaded);
            EXPECT_FALSE(page.error);
            EXPECT_EQ(page.image.imageSize(), size);
            EXPECT_EQ(page.image.pixels().pixel(0, 0), qRgb(row * 30, 0, 0));
        }
        EXPECT_GE(pipe.highWater(), pageBytes);
        EXPECT_LE(pipe.highWater(), std::max(budget, pageBytes));
    }
}

// A finished row counts what its page holds, not its estimate: with estimates that fit two at a time,
// every row is prepared before the writer takes the first one, since the finished pages are small.
TEST(PagePipeline, FinishedRowsGiveBackTheirEstimateAtOnce)
{
    const qint64 mb = qint64(1) << 20;
    const pagerun::BoxSettings none;
    std::atomic<int> done{0};
    pagerun::PagePipeline pipe(
        12, 4, 250 * mb, none, none, [&](int) { return 100 * mb; },
        [&](ImageCore& box, ImageCore&, int row, pagerun::PreparedPage& out) {
            QImage img(64, 64, QImage::Format_RGB32);
            img.fill(qRgb(row * 20, 0, 0));
            box.ImgBitmapHandle(img);
            out.loaded = true;
            ++done;
        });
    for (int wait = 0; wait < 1000 && done.load() < 12; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(done.load(), 12);
    for (int row = 0; row < 12; ++row)
        EXPECT_EQ(pipe.take(row).image.pixels().pixel(0, 0), qRgb(row * 20, 0, 0));
    EXPECT_LE(pipe.highWater(), 250 * mb);
}

// A row whose estimate does not fit yet is not overtaken by later rows that would: it starts as soon as
// the rows before it give their memory back, and the budget holds.
TEST(PagePipeline, ALargeRowStartsBeforeTheSmallRowsAfterIt)
{
    const qint64 mb = qint64(1) << 20;
    const pagerun::BoxSettings none;
    std::mutex lock;
    std::vector<int> started;
    pagerun::PagePipeline pipe(
        8, 4, 100 * mb, none, none, [&](int row) { return row == 1 ? 95 * mb : 10 * mb; },
        [&](ImageCore& box, ImageCore&, int row, pagerun::PreparedPage& out) {
            {
                const std::lock_guard<std::mutex> guard(lock);
                started.push_back(row);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            QImage img(32, 32, QImage::Format_RGB32);
            img.fill(qRgb(0, row * 30, 0));
            box.ImgBitmapHandle(img);
            out.loaded = true;
        });
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(pipe.take(row).image.pixels().pixel(0, 0), qRgb(0, row * 30, 0));
    // Rows admitted together are posted together, and the pool's threads may begin them in either order;
    // the large row is never overtaken.
    std::vector<int> each = started;
    std::sort(each.begin(), each.end());
    EXPECT_EQ(each, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    const auto at = [&](int row) { return std::find(started.begin(), started.end(), row) - started.begin(); };
    EXPECT_LT(at(0), at(1));
    for (int row = 2; row < 8; ++row)
        EXPECT_LT(at(1), at(row)) << row;
    EXPECT_LE(pipe.highWater(), 100 * mb);
}

// While the window's thread waits for a slow page it keeps handling events (a repaint, a timer), so the
// main window never stays unpainted while pages are written. The worker waits for an event the window's
// thread can only deliver inside take(); a take that only blocks leaves it undelivered for 5 s.
TEST(PagePipeline, TheWindowsThreadHandlesEventsWhileItWaits)
{
    std::promise<void> delivered;
    std::future<void> seen = delivered.get_future();
    std::atomic<bool> eventWasHandled{false};
    const pagerun::BoxSettings none;
    pagerun::PagePipeline pipe(
        1, 2, qint64(64) << 20, none, none, [](int) { return qint64(0); },
        [&](ImageCore& box, ImageCore&, int, pagerun::PreparedPage& out) {
            eventWasHandled = seen.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
            QImage img(4, 4, QImage::Format_RGB32);
            img.fill(Qt::red);
            box.ImgBitmapHandle(img);
            out.loaded = true;
        });
    QTimer::singleShot(0, [&] { delivered.set_value(); });
    const pagerun::PreparedPage page = pipe.take(0);
    EXPECT_TRUE(page.loaded);
    EXPECT_TRUE(eventWasHandled);
}
