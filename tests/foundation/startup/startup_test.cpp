/*
 * Checks how subSetupFS() fills the shared FileSystem pointer and how shutdown empties it. A
 * replaceable factory makes creation fail on demand, a counting function stands in for the repair,
 * and the error hook collects what is reported. The repair state lasts for the whole process, so
 * the order of the tests matters.
 */
#include "foundation/errors/ErrorReport.h"
#include "core/ErrorTrap.h"
#include "platform/filesystem/FileSystemObject.h"
#include "core/Globals.h"
#include "foundation/startup/Startup.h"
#include <gtest/gtest.h>

namespace {
int repairs = 0;
void countRepair() { ++repairs; }
struct Report {
    QString description, routine, trapping;
    int32_t number;
};
}

// The repair runs at most once per process, so the working case runs first.
TEST(SetupFS, AWorkingObjectNeedsNoRepair)
{
    setScriptingRuntimeRepairForTesting(&countRepair);
    FileSystem.reset();
    subSetupFS();
    EXPECT_NE(FileSystem, nullptr);
    EXPECT_EQ(repairs, 0);
    const auto same = FileSystem;
    subSetupFS();
    EXPECT_EQ(FileSystem, same);
}

TEST(SetupFS, ABrokenObjectIsRepairedOnceRetriedOnceThenReported)
{
    std::vector<Report> reports;
    setGlobalErrorHandlerHook([&](const QString& d, int32_t n, int32_t, const QString& r) {
        // TrappingString is global, so it is copied while the error is being reported.
        reports.push_back({d, r, TrappingString, n});
    });
    int attempts = 0;
    filesystemobject::setFactoryForTesting([&]() -> std::shared_ptr<FileSystemObject> {
        ++attempts;
        throw std::runtime_error("class not registered");
    });
    FileSystem.reset();
    subSetupFS();
    EXPECT_EQ(FileSystem, nullptr);
    // The first try fails, the repair runs, the second try fails too; only then is the single
    // report made.
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(repairs, 1);
    EXPECT_TRUE(scriptingRuntimeRepaired());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].routine, QStringLiteral("subSetupFS"));
    EXPECT_EQ(reports[0].description, QStringLiteral("class not registered"));
    EXPECT_TRUE(reports[0].trapping.startsWith(QStringLiteral("Creating Scripting.FileSystemObject\r\n")));
    // A later attempt in the same run never repairs again.
    subSetupFS();
    EXPECT_EQ(repairs, 1);
    // Two earlier attempts plus one: with the repair spent there is no retry.
    EXPECT_EQ(attempts, 3);
    // The factory and the hook refer to locals of this test, so both must go before it returns.
    filesystemobject::setFactoryForTesting({});
    setGlobalErrorHandlerHook({});
}

TEST(Shutdown, ReleasesTheFileSystemObject)
{
    FileSystem = std::make_shared<FileSystemObject>();
    subShutdownRelease();
    EXPECT_EQ(FileSystem, nullptr);
}
