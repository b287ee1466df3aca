// The work pool: its threads are made once, groups nested in the pool's own jobs finish even when every
// thread is busy, and a group hands back the first error of its jobs.
#include "core/WorkPool.h"
#include "tests/support/TestEnv.h"
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

TEST(WorkPool, NoThreadIsStartedOnceThePoolRuns)
{
    workpool::start();
    const int before = testenv::threadsOfProcess();
    EXPECT_GE(workpool::computeThreads(), 2);
    std::atomic<int> ran{0};
    for (int round = 0; round < 3; ++round) {
        workpool::Group group;
        for (int i = 0; i < 200; ++i)
            group.run([&] { ++ran; });
        group.wait();
        workpool::postBlocking([&] { ++ran; });
    }
    while (ran.load() < 603)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(testenv::threadsOfProcess(), before);
}

// Every compute thread runs a job that waits for a group of its own: the jobs nobody started run on the
// thread that waits, so all of them end.
TEST(WorkPool, NestedGroupsFinishWhenEveryThreadIsBusy)
{
    const int outer = workpool::computeThreads() * 2;
    std::atomic<int> inner{0};
    workpool::Group all;
    for (int i = 0; i < outer; ++i)
        all.run([&] {
            workpool::Group mine;
            for (int k = 0; k < 8; ++k)
                mine.run([&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    ++inner;
                });
            mine.wait();
        });
    all.wait();
    EXPECT_EQ(inner.load(), outer * 8);
}

TEST(WorkPool, AGroupRethrowsTheFirstErrorAfterEveryJobRan)
{
    std::atomic<int> ran{0};
    workpool::Group group;
    for (int i = 0; i < 20; ++i)
        group.run([&, i] {
            ++ran;
            if (i % 5 == 0)
                throw std::runtime_error("job failed");
        });
    EXPECT_THROW(group.wait(), std::runtime_error);
    EXPECT_EQ(ran.load(), 20);
    // The group can be used again, without the old error.
    group.run([&] { ++ran; });
    EXPECT_NO_THROW(group.wait());
}
