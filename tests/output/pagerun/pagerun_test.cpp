// The shared pieces of a basket run: progress and cancel, path comparison, the task replay binding.
#include "core/Globals.h"
#include "core/VbError.h"
#include "output/pagerun/PageRun.h"
#include "output/pagerun/PipelineStart.h"
#include "output/pagerun/RowPage.h"
#include "tests/support/TestEnv.h"
#include <QFile>
#include <gtest/gtest.h>

namespace {
// Keeps the last value of each call. The numbers start at -1, so a range or value that was never
// set differs from a real 0.
struct Bar : ProgressSink {
    int maximum = -1, value = -1;
    bool visible = false;
    void setRange(int m) override { maximum = m; }
    void setValue(int v) override { value = v; }
    void setBarVisible(bool v) override { visible = v; }
};
}  // namespace

TEST(PageRun, RowRunShowsProgressClearsAStaleCancelAndStopsOnANewOne)
{
    Bar bar;
    // Stands for a cancel left over from an earlier run; if RowRun did not clear it, the first
    // nextRow would already refuse.
    bCancelProcess = -1;
    {
        // The inner block ends the run: leaving it destroys RowRun, which hides the bar and ends
        // the busy state checked afterwards.
        pagerun::RowRun run(bar, 4);
        EXPECT_TRUE(bar.visible);
        EXPECT_EQ(bar.maximum, 4);
        EXPECT_EQ(bar.value, 0);
        EXPECT_TRUE(LongOperation::busy());
        EXPECT_TRUE(run.nextRow());
        run.rowDone(1);
        bCancelProcess = -1;
        // The refused row consumes the cancel, setting the flag back to 0, and leaves the bar at
        // the last finished row.
        EXPECT_FALSE(run.nextRow());
        EXPECT_EQ(bCancelProcess, 0);
        EXPECT_EQ(bar.value, 1);
    }
    EXPECT_FALSE(bar.visible);
    EXPECT_FALSE(LongOperation::busy());
}

TEST(PageRun, ComparablePathSeesThroughDotsAndLinks)
{
    const QString dir = testenv::freshDir(QStringLiteral("cmp"));
    QFile f(dir + QStringLiteral("/a.tif"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(QFile::link(dir + QStringLiteral("/a.tif"), dir + QStringLiteral("/link.tif")));
    const QString a = pagerun::comparablePath(dir + QStringLiteral("/a.tif"));
    // No folder "sub" exists, so the dots must be resolved in the path's text and not by walking
    // the disk.
    EXPECT_EQ(pagerun::comparablePath(dir + QStringLiteral("/sub/../a.tif")), a);
    EXPECT_EQ(pagerun::comparablePath(dir + QStringLiteral("/link.tif")), a);
    // new.tif does not exist yet, as with a file about to be written, and still gets a path that
    // can be compared.
    EXPECT_EQ(pagerun::comparablePath(dir + QStringLiteral("/./new.tif")), pagerun::comparablePath(dir) + "/new.tif");
}

TEST(PageRun, NoTaskReplayWithoutRecordsOrScratchBox)
{
    std::vector<TaskRecord> records;
    EXPECT_FALSE(pagerun::bindTaskReplay(nullptr, nullptr));
    EXPECT_FALSE(pagerun::bindTaskReplay(&records, nullptr));
}

TEST(AppendNewFile, CopyNames)
{
    const QString dir = testenv::freshDir(QStringLiteral("copynames"));
    // The mark goes before the last dot and the extension turns to lower case. A name without an
    // extension has no such place and throws.
    EXPECT_EQ(pagerun::fncNewFileCopyName(dir + QStringLiteral("/Report.TIF")),
              dir + QStringLiteral("/Report_new.tif"));
    EXPECT_EQ(pagerun::fncNewFileCopyName(dir + QStringLiteral("/a.b.pdf")), dir + QStringLiteral("/a.b_new.pdf"));
    EXPECT_THROW(pagerun::fncNewFileCopyName(dir + QStringLiteral("/noext")), VbError);
}

TEST(PageRun, MemoryBudgetIsTheSettingOrAQuarterOfTheUsableMemory)
{
    constexpr qint64 mb = 1024 * 1024;
    struct Case {
        int32_t setting;
        qint64 usable, expected;
    } cases[] = {
        {256, 64 * 1024 * mb, 256 * mb},  // a set budget is taken as it stands
        {0, 8 * 1024 * mb, 2048 * mb},    // a quarter of an 8 GB machine
        {0, 1024 * mb, 512 * mb},         // never below 512 MB
        {0, 64 * 1024 * mb, 4096 * mb},   // never above 4 GB
        {0, 0, 512 * mb},                 // usable memory unknown
        {-5, 16 * 1024 * mb, 4096 * mb},  // a nonsense setting counts as the default
    };
    // The limits apply only to the computed quarter: 1024 MB gives 256, raised to 512, and 64 GB
    // gives 16 GB, cut to 4, while a setting of 256 MB stays below the floor untouched.
    for (const Case& c : cases)
        EXPECT_EQ(pagerun::memoryBudgetBytes(c.setting, c.usable), c.expected) << c.setting << " " << c.usable;
    // Without a second argument the result depends on the machine running the test, so only the
    // limits can be checked.
    const qint64 here = pagerun::memoryBudgetBytes(0);
    EXPECT_GE(here, 512 * mb);
    EXPECT_LE(here, 4096 * mb);
}
