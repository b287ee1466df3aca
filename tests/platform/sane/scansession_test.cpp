// The acquisition's threads: pages prepared on the work pool while the device reads on, handed over in
// order; no thread started for an acquisition; a device that stops responding ends the scan with a
// message and the pages so far; and A4 colour feeder runs that never freeze.
#include "core/WorkPool.h"
#include "platform/sane/ScanSession.h"
#include "tests/support/SaneTestConfig.h"
#include "tests/support/TestEnv.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {
sane::ScanRequest request(std::vector<std::pair<QString, QString>> options)
{
    sane::ScanRequest r;
    r.device = QStringLiteral("test:0");
    r.options = sanetest::resetOptions(QStringLiteral("Color pattern"), QStringLiteral("30"));
    r.options.push_back({QStringLiteral("read-delay"), QStringLiteral("no")});
    r.options.insert(r.options.end(), options.begin(), options.end());
    return r;
}

struct Page {
    QSize size;
    qint64 key = 0;  // the page picture's cache key: which page this was made from
};
}  // namespace

class ScanSessionTest : public ::testing::Test {
protected:
    void SetUp() override { sanetest::configDir(); }
};

TEST_F(ScanSessionTest, PagesArePreparedOnThePoolAndArriveInOrder)
{
    workpool::start();
    sane::ScanSession session;
    sane::ScanRequest r = request({});
    std::atomic<int> preparedOffWindow{0};
    r.prepare = [&](const QImage& page) -> std::shared_ptr<const void> {
        if (QThread::currentThread() != qApp->thread())
            ++preparedOffWindow;
        return std::make_shared<const Page>(Page{page.size(), page.cacheKey()});
    };
    const int before = testenv::threadsOfProcess();
    int maxThreads = before;
    std::vector<int> numbers;
    const sane::ScanOutcome out = session.run(
        r,
        [&](QImage image, int n, double) {
            numbers.push_back(n);
            const auto* p = static_cast<const Page*>(session.prepared().get());
            ASSERT_TRUE(p);
            EXPECT_EQ(p->size, image.size());
            // Pages are prepared side by side on the pool; each arrives with what was made of it.
            EXPECT_EQ(p->key, image.cacheKey()) << n;
            maxThreads = std::max(maxThreads, testenv::threadsOfProcess());
        },
        nullptr);
    EXPECT_EQ(out.kind, sane::ScanOutcome::Finished);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(preparedOffWindow.load(), 10);
    EXPECT_FALSE(session.prepared());
    // The only threads that come and go are the backend's own readers, one at a time.
    EXPECT_LE(maxThreads, before + 1);
}

// Page 3 comes so slowly that the watchdog gives up on it: the scan ends with the message, pages 1 and 2
// delivered; the device's job closes the device once its call returns, and the next scan runs.
TEST_F(ScanSessionTest, ADeviceThatStopsRespondingEndsTheScanWithTheMessage)
{
    sane::ScanSession session;
    sane::ScanRequest r = request({});
    r.watchdogMs = 100;
    r.beforePage = [](sane::Device& d, int page) {
        if (page == 3) {
            d.setOption(QStringLiteral("read-delay"), QStringLiteral("yes"));
            d.setOption(QStringLiteral("read-delay-duration"), QStringLiteral("200000"));
        }
    };
    int pages = 0;
    QElapsedTimer t;
    t.start();
    const sane::ScanOutcome out = session.run(
        r, [&](QImage, int, double) { ++pages; }, nullptr);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(out.kind, sane::ScanOutcome::Failed);
    EXPECT_EQ(out.message, sane::notRespondingMessage());
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(out.pages, 2);

    // The slow page is not frozen: once its job has closed the device, a new scan reads all ten.
    sane::ScanOutcome again;
    for (int attempt = 0; attempt < 50; ++attempt) {
        pages = 0;
        again = session.run(
            request({}), [&](QImage, int, double) { ++pages; }, nullptr);
        if (again.kind == sane::ScanOutcome::Finished)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(again.kind, sane::ScanOutcome::Finished) << again.message.toStdString();
    EXPECT_EQ(pages, 10);
}

// A4 colour at 300 dpi through the feeder, ten sheets a run: the backend cancels its reader thread at the
// end of every page, which froze about one run in seven (and scanimage too) before the last byte of a
// frame waited for that thread to be gone.
TEST_F(ScanSessionTest, AFourColourFeederRunsNeverFreeze)
{
    sane::ScanSession session;
    for (int run = 0; run < 8; ++run) {
        sane::ScanRequest r = request({{QStringLiteral("mode"), QStringLiteral("Color")},
                                       {QStringLiteral("resolution"), QStringLiteral("300")},
                                       {QStringLiteral("br-x"), QStringLiteral("210")},
                                       {QStringLiteral("br-y"), QStringLiteral("297")}});
        r.watchdogMs = 20000;
        r.prepare = [](const QImage& page) { return std::make_shared<const QSize>(page.size()); };
        int pages = 0;
        const sane::ScanOutcome out = session.run(
            r,
            [&](QImage image, int, double) {
                ++pages;
                EXPECT_EQ(image.width(), 2480);
                EXPECT_GE(image.height(), 3500);
            },
            nullptr);
        ASSERT_EQ(out.kind, sane::ScanOutcome::Finished) << "run " << run << ": " << out.message.toStdString();
        EXPECT_EQ(pages, 10);
    }
}
