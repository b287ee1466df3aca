// Blank pages: pages made white, nearly white, with specks (inside and in the border), with a shadow at
// the sheet's edge, with one short line of text, and black; a table of the pages kept and left out,
// in every format a scanner gives.
#include "sources/acquisition/BlankPage.h"
#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {
// An A4 sheet at 100 dpi.
constexpr int kW = 827, kH = 1169;

QImage sheet(int grey)
{
    QImage img(kW, kH, QImage::Format_Grayscale8);
    img.fill(qRgb(grey, grey, grey));
    return img;
}

void specks(QImage& img, int count, QRect where, int size)
{
    QRandomGenerator rng(42);
    QPainter p(&img);
    for (int i = 0; i < count; ++i)
        p.fillRect(where.x() + rng.bounded(where.width() - size), where.y() + rng.bounded(where.height() - size), size,
                   size, Qt::black);
}

// Scanner noise on white paper: light greys around 235.
QImage nearlyWhite()
{
    QImage img = sheet(235);
    QRandomGenerator rng(7);
    for (int y = 0; y < kH; ++y) {
        uchar* line = img.scanLine(y);
        for (int x = 0; x < kW; ++x)
            line[x] = uchar(215 + rng.bounded(35));
    }
    return img;
}
}

TEST(BlankPage, KeptAndLeftOutPages)
{
    struct Case {
        const char* what;
        QImage page;
        bool blank;
    };
    std::vector<Case> cases;
    cases.push_back({"white", sheet(255), true});
    cases.push_back({"nearly white", nearlyWhite(), true});
    {
        QImage p = nearlyWhite();
        specks(p, 30, QRect(100, 100, kW - 200, kH - 200), 2);  // dust
        cases.push_back({"nearly white with dust", p, true});
    }
    {
        QImage p = sheet(255);
        // The shadow of the sheet's edges and two punched holes, all in the border.
        QPainter(&p).fillRect(0, 0, 20, kH, Qt::black);
        QPainter(&p).fillRect(0, kH - 25, kW, 25, QColor(60, 60, 60));
        QPainter q(&p);
        q.setBrush(Qt::black);
        q.drawEllipse(QPoint(12, 300), 10, 10);
        q.drawEllipse(QPoint(12, 800), 10, 10);
        q.end();
        cases.push_back({"edge shadow and holes", p, true});
    }
    {
        QImage p = sheet(255);
        specks(p, 400, QRect(100, 100, kW - 200, kH - 200), 3);  // heavy specks: not dust any more
        cases.push_back({"many specks", p, false});
    }
    {
        QImage p = sheet(255);
        QPainter q(&p);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(16);
        q.setFont(f);
        q.drawText(QPoint(120, 200), QStringLiteral("Page 2 of 3"));  // one short line is content
        q.end();
        cases.push_back({"one short line", p, false});
    }
    cases.push_back({"black", sheet(0), false});
    cases.push_back({"grey photo", sheet(100), false});

    for (const Case& c : cases) {
        for (QImage::Format f :
             {QImage::Format_Grayscale8, QImage::Format_Grayscale16, QImage::Format_RGB888, QImage::Format_Mono}) {
            const QImage page = c.page.convertToFormat(f, Qt::ThresholdDither);
            EXPECT_EQ(isBlankPage(page, BlankPageRule{}), c.blank)
                << c.what << " format " << int(f) << " dark " << darkPercent(page, BlankPageRule{});
        }
    }
}

TEST(BlankPage, TheShareIsTheUsersChoice)
{
    QImage p = sheet(255);
    QPainter(&p).fillRect(200, 200, 100, 100, Qt::black);  // 10000 of about 830000 counted pixels: 1.2 %
    BlankPageRule rule;
    const double share = darkPercent(p, rule);
    EXPECT_NEAR(share, 100.0 * 10000 / ((kW - 2 * 33) * (kH - 2 * 46)), 0.01);
    rule.maxDarkPercent = 1.0;
    EXPECT_FALSE(isBlankPage(p, rule));
    rule.maxDarkPercent = 2.0;
    EXPECT_TRUE(isBlankPage(p, rule));
    EXPECT_FALSE(isBlankPage(QImage(), rule));  // no page is not a blank page
}
