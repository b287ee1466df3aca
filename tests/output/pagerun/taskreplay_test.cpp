// The task basket replayed by the multipage PDF writer: with "Process Tasks Basket" on every page shows
// every task of the basket, in basket order; with it off every page is written as loaded.
#include "platform/imagebox/control/ImageCore.h"
#include "output/pagerun/PageRun.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include "output/multipage/modMultiPage.h"
#include "tests/output/pagerun/taskreplay_fixture.h"
#include <QDir>
#include <gtest/gtest.h>
#include <cmath>

using namespace trfx;

namespace {
class NullProgress : public ProgressSink {
public:
    void setMessage(const QString&) override {}
    void setRange(int) override {}
    void setValue(int) override {}
    void setBarVisible(bool) override {}
};

// Writes the three pages through the writer with the two-task basket bound as the main window binds it.
QString writePdf(const QString& name, bool processTasks, ScriptedInteraction& ui)
{
    const QString dir = testenv::freshDir(name);
    const QStringList rows = writePages(dir);
    const std::vector<TaskRecord> records = negativeThenCanvas();
    ImageCore work;
    ImageCore scratch;
    NullProgress progress;
    SaveSettingsRecord options;
    options.ProcessEditingList = processTasks ? 1 : 0;
    const QString out = QDir(dir).filePath(QStringLiteral("basket.pdf"));
    const bool ok = fncSaveToMultiPageFile(1, rows, pagerun::bindTaskReplay(&records, &scratch), work, out, progress,
                                           options, PipelineSettingsRecord{});
    EXPECT_TRUE(ok);
    EXPECT_TRUE(ui.messages.empty()) << (ui.messages.empty() ? "" : qPrintable(ui.messages.front().prompt));
    return out;
}

double aspect(QSizeF s) { return s.width() / s.height(); }
double aspect(QSize s) { return double(s.width()) / s.height(); }
}

TEST(TaskReplayPdf, EveryPageShowsBothTasksInBasketOrder)
{
    ScriptedInteraction ui;
    const QString pdf = writePdf(QStringLiteral("on"), true, ui);
    ASSERT_EQ(pdfinfoPages(pdf), 3);
    EXPECT_TRUE(qpdfCheck(pdf));
    for (int i = 0; i < 3; ++i) {
        const Page& p = threePages()[size_t(i)];
        const QSize grown(p.size.width() + kLeft + kRight, p.size.height() + kTop + kBottom);
        const QSizeF pts = pdfPageSize(pdf, i + 1);
        ASSERT_TRUE(pts.isValid()) << "page " << i + 1;
        // The canvas grew every page by the uneven widths, so each page has its own grown shape.
        EXPECT_NEAR(aspect(pts), aspect(grown), 0.01) << "page " << i + 1;
        const QImage img = pdfPage(pdf, i + 1, grown);
        ASSERT_FALSE(img.isNull()) << "page " << i + 1;
        // The border is not negated: the negative ran before the canvas, on each page anew.
        EXPECT_EQ(checkReplayed(img, p).toStdString(), "") << "page " << i + 1;
    }
}

TEST(TaskReplayPdf, OptionOffWritesPagesAsLoaded)
{
    ScriptedInteraction ui;
    const QString pdf = writePdf(QStringLiteral("off"), false, ui);
    ASSERT_EQ(pdfinfoPages(pdf), 3);
    EXPECT_TRUE(qpdfCheck(pdf));
    for (int i = 0; i < 3; ++i) {
        const Page& p = threePages()[size_t(i)];
        const QSizeF pts = pdfPageSize(pdf, i + 1);
        ASSERT_TRUE(pts.isValid()) << "page " << i + 1;
        EXPECT_NEAR(aspect(pts), aspect(p.size), 0.01) << "page " << i + 1;
        EXPECT_EQ(checkAsLoaded(pdfPage(pdf, i + 1, p.size), p).toStdString(), "") << "page " << i + 1;
    }
}
