// Pages inserted one by one into the same PDF (a basket appended row by row): what an insertion learnt of
// the file serves the next one only while nobody else changed the file.
#include "platform/imagebox/documents/ImgDocuments.h"
#include "platform/imagebox/documents/PdfInserter.h"
#include "tests/support/TestEnv.h"
#include "tests/platform/imagebox/documents/documents_fixture.h"
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

namespace {
// Colours 50 apart in some channel, so a page out of place never passes for its neighbour.
QRgb colourOf(int i) { return qRgb(20 + (i % 5) * 50, 20 + (i / 5 % 5) * 50, 20 + (i / 25 % 5) * 50); }

QString threePagePdf(const QString& dir, bool xrefStream)
{
    const QString path = dir + QStringLiteral("/three.pdf");
    {
        QPdfWriter w(path);
        QPainter p(&w);
        for (int i = 0; i < 3; ++i) {
            if (i)
                w.newPage();
            p.fillRect(QRect(0, 0, w.width(), w.height()), QColor(colourOf(100 + i)));
        }
    }
    if (!xrefStream)
        return path;
    const QString out = dir + QStringLiteral("/three-xs.pdf");
    fx::run(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"), path, out});
    return out;
}

QList<QRgb> colours(const QString& path)
{
    QList<QRgb> v;
    const int n = fx::pdfPages(path);
    for (int i = 1; i <= n; ++i)
        v << fx::meanCentre(fx::pdfPage(path, i));
    return v;
}

void expectColours(const QString& path, const QList<QRgb>& want)
{
    const QList<QRgb> got = colours(path);
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < want.size(); ++i)
        EXPECT_TRUE(fx::near(got[i], want[i], 12))
            << "page " << i + 1 << ": " << std::hex << got[i] << " wanted " << want[i];
}

// Moves the first page of the file's newest page list to its end and writes the result as a new file of the
// same name and size: "/Kids [ a b c ]" becomes "/Kids [ b c a ]". Made at once, the new file often has
// the old one's inode number and, to the nanosecond, its times.
void rotateLastKids(const QString& path)
{
    QByteArray data = fx::readAll(path);
    const qsizetype open = data.lastIndexOf("/Kids [");
    ASSERT_GE(open, 0);
    const qsizetype from = open + 7, to = data.indexOf(']', from);
    const QList<QByteArray> words = data.mid(from, to - from).simplified().split(' ');
    ASSERT_GE(words.size(), 6);  // two references at least
    QList<QByteArray> rotated = words.mid(3);
    rotated << words.mid(0, 3);
    const QByteArray kids = (' ' + rotated.join(' ')).leftJustified(to - from, ' ');
    ASSERT_EQ(kids.size(), to - from);
    data.replace(from, kids.size(), kids);
    ASSERT_TRUE(QFile::remove(path));
    fx::writeAll(path, data);
}

struct ReadCounter {
    int reads = 0;
    ReadCounter()
    {
        pdfinsert::setStageHookForTesting([this](int s) { reads += s == 0; });
    }
    ~ReadCounter() { pdfinsert::setStageHookForTesting({}); }
};

class Consecutive : public ::testing::TestWithParam<bool> {};

// 40 pages: the first 20 each after the ones before it at the front (positions 1, 2, ...), the rest at the
// end, as the multipage writer does. The file is parsed once; every page lands in order.
TEST_P(Consecutive, FortyPagesOneByOneParseTheFileOnceAndLandInOrder)
{
    const QString dir = testenv::freshDir(QStringLiteral("forty"));
    const QString path = threePagePdf(dir, GetParam());
    const QByteArray original = fx::readAll(path);
    ReadCounter counter;
    ImgDocuments box;
    QList<QRgb> want{colourOf(100), colourOf(101), colourOf(102)};
    for (int i = 0; i < 40; ++i) {
        box.setImage(fx::solid(colourOf(i)));
        const int position = i < 20 ? i + 1 : 0;
        box.ImgPdfAppendToFile(path, QString(), position);
        want.insert(position == 0 ? want.size() : position - 1, colourOf(i));
    }
    EXPECT_EQ(counter.reads, 1);
    EXPECT_TRUE(fx::readAll(path).startsWith(original));
    ASSERT_TRUE(fx::qpdfCheck(path));
    EXPECT_EQ(fx::pdfPages(path), 43);
    expectColours(path, want);
}

INSTANTIATE_TEST_SUITE_P(XrefKinds, Consecutive, ::testing::Bool());

// Between two of our insertions someone else changes the file: the next insertion reads it anew and builds
// on what is there now.
TEST(Consecutive, FileChangedByOthersIsReadAnew)
{
    const QString dir = testenv::freshDir(QStringLiteral("changed"));
    struct Change {
        const char* what;
        std::function<void(const QString& path, const QByteArray& earlier)> apply;
    };
    const QString other = dir + QStringLiteral("/other.pdf");
    const std::vector<Change> changes{
        {"qpdf drops the first page and replaces the file (new inode, objects renumbered)",
         [](const QString& path, const QByteArray&) {
             fx::run(QStringLiteral("qpdf"), {path, QStringLiteral("--replace-input"), QStringLiteral("--pages"),
                                              QStringLiteral("."), QStringLiteral("2-z"), QStringLiteral("--")});
         }},
        {"the same file rewritten in place with a page fewer",
         [other](const QString& path, const QByteArray&) {
             fx::run(QStringLiteral("qpdf"), {path, QStringLiteral("--pages"), QStringLiteral("."),
                                              QStringLiteral("2-z"), QStringLiteral("--"), other});
             fx::writeAll(path, fx::readAll(other));
         }},
        {"the file put back as it was before our last insertion",
         [](const QString& path, const QByteArray& earlier) { fx::writeAll(path, earlier); }},
        {"the pages reordered at once in a new file of the same name, size and last bytes",
         [](const QString& path, const QByteArray&) { rotateLastKids(path); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const QString path = threePagePdf(dir, false);
        ImgDocuments box;
        box.setImage(fx::solid(colourOf(0)));
        box.ImgPdfAppendToFile(path, QString(), 0);
        const QByteArray earlier = fx::readAll(path);
        box.setImage(fx::solid(colourOf(1)));
        box.ImgPdfAppendToFile(path, QString(), 0);
        change.apply(path, earlier);
        const QList<QRgb> before = colours(path);
        ReadCounter counter;
        box.setImage(fx::solid(colourOf(2)));
        box.ImgPdfAppendToFile(path, QString(), 0);
        box.setImage(fx::solid(colourOf(3)));
        box.ImgPdfAppendToFile(path, QString(), 1);
        EXPECT_EQ(counter.reads, 1);
        ASSERT_TRUE(fx::qpdfCheck(path));
        QList<QRgb> want = before;
        want.append(colourOf(2));
        want.prepend(colourOf(3));
        expectColours(path, want);
    }
}

// A failed insertion forgets the file: the next one reads it again and still lands in place.
TEST(Consecutive, FailedInsertionForgetsTheFile)
{
    const QString dir = testenv::freshDir(QStringLiteral("fail"));
    const QString path = threePagePdf(dir, true);
    ImgDocuments box;
    box.setImage(fx::solid(colourOf(0)));
    box.ImgPdfAppendToFile(path, QString(), 0);
    const QByteArray kept = fx::readAll(path);
    int reads = 0;
    pdfinsert::setStageHookForTesting([&](int s) {
        if (s == 3)
            throw std::runtime_error("injected");
    });
    EXPECT_ANY_THROW(box.ImgPdfAppendToFile(path, QString(), 0));
    EXPECT_EQ(fx::readAll(path), kept);
    pdfinsert::setStageHookForTesting([&](int s) { reads += s == 0; });
    box.setImage(fx::solid(colourOf(1)));
    box.ImgPdfAppendToFile(path, QString(), 0);
    pdfinsert::setStageHookForTesting({});
    EXPECT_EQ(reads, 1);
    ASSERT_TRUE(fx::qpdfCheck(path));
    expectColours(path, {colourOf(100), colourOf(101), colourOf(102), colourOf(0), colourOf(1)});
}
}  // namespace
