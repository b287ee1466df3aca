/*
 * Builds text pages and measures how well the words read back from one PDF match those of another.
 * scannedText chains textPdf and scan, so the PDF with the real text stays beside its picture and
 * can serve as the reference. The readers pass a file to a command-line tool and take its standard
 * output, which words parses into boxes. accuracy and worstOffset then compare two such lists by
 * exact text, one for presence and one for position.
 */
#include "tests/output/multipage/textpages_fixture.h"
#include "tests/support/PeerTools.h"
#include <QFile>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <algorithm>
#include <cmath>

namespace textfx {

QString textPdf(const QString& path, const QStringList& lines, QSizeF pagePt, double pointSize)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(pagePt, QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 dpi one device unit is one point, so the pixel size and the coordinates below are
    // points, the unit words reports.
    writer.setResolution(72);
    QPainter p(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(pointSize));
    p.setFont(font);
    // Baselines lie 1.6 sizes apart: at size 14 they fall at 32, 54.4, 76.8, 99.2 and 121.6, so
    // the default page, 126 high, takes five lines.
    const double step = pointSize * 1.6;
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QPointF(18, 18 + pointSize + i * step), lines[i]);
    p.end();
    return path;
}

QString scan(const QString& pdf, const QString& base, bool jpeg)
{
    // -singlefile writes the first page only and adds no page number to the name, so base plus the
    // extension is the exact file. The default page of 396 x 126 points becomes 1650 x 525 pixels.
    peer::run(QStringLiteral("pdftoppm"),
              {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-singlefile"),
               jpeg ? QStringLiteral("-jpeg") : QStringLiteral("-png"), pdf, base});
    return base + (jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png"));
}

Scanned scannedText(const QString& base, const QStringList& lines, bool jpeg)
{
    Scanned s;
    s.source = textPdf(base + QStringLiteral("-src.pdf"), lines);
    s.page = scan(s.source, base, jpeg);
    return s;
}

std::vector<Word> words(const QString& pdf, int page)
{
    QStringList args{QStringLiteral("-bbox")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << pdf << QStringLiteral("-");
    const peer::Result r = peer::run(QStringLiteral("pdftotext"), args);
    std::vector<Word> found;
    static const QRegularExpression word(QString::fromLatin1(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = word.globalMatch(QString::fromUtf8(r.stdOut)); it.hasNext();) {
        const auto m = it.next();
        // The bbox output is markup with escaped characters; decoding turns "&amp;" back into "&",
        // so that words compare as plain text.
        const QString t = QTextDocumentFragment::fromHtml(m.captured(5)).toPlainText();
        found.push_back({t, QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return found;
}

QString text(const QString& pdf)
{
    return QString::fromUtf8(peer::run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).stdOut);
}

QString fonts(const QString& pdf, int page)
{
    QStringList args;
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << pdf;
    return QString::fromUtf8(peer::run(QStringLiteral("pdffonts"), args).stdOut);
}

double accuracy(const std::vector<Word>& source, const std::vector<Word>& got)
{
    // Nothing to find counts as all found, and the division below never meets a zero.
    if (source.empty())
        return 1;
    std::vector<bool> used(got.size(), false);
    int hits = 0;
    for (const Word& s : source) {
        for (size_t i = 0; i < got.size(); ++i) {
            // A matched word is used up: "the the" against a single "the" scores 0.5. Position
            // plays no part, and extra words in got cost nothing.
            if (!used[i] && got[i].text == s.text) {
                used[i] = true;
                ++hits;
                break;
            }
        }
    }
    return double(hits) / double(source.size());
}

double worstOffset(const std::vector<Word>& source, const std::vector<Word>& got, int& missing)
{
    missing = 0;
    double worst = 0;
    for (const Word& s : source) {
        double best = 1e9;
        for (const Word& g : got) {
            if (g.text != s.text)
                continue;
            // The largest of three shifts counts: left edge off by 1, right by 3 and middle height
            // by 2 gives 3. Of several equal words the nearest is taken, and it may serve more
            // than one source word.
            const double d = std::max({std::abs(g.box.left() - s.box.left()), std::abs(g.box.right() - s.box.right()),
                                       std::abs(g.box.center().y() - s.box.center().y())});
            best = std::min(best, d);
        }
        // A best still at its start value of 1e9 means no equal word was found. Such words leave
        // the result alone, so with all of them missing it is 0; read it together with missing.
        if (best > 1e8)
            ++missing;
        else
            worst = std::max(worst, best);
    }
    return worst;
}

QStringList sampleLines(int page)
{
    static const QStringList lines{
        QStringLiteral("Invoice number seven for garden tools"),
        QStringLiteral("Please transfer the amount within thirty days"),
        QStringLiteral("Thank you for choosing our small workshop"),
        QStringLiteral("Delivery arrives on Monday morning by train"),
        QStringLiteral("The blue kettle whistles louder every winter"),
        QStringLiteral("Seven quiet owls watched the harbour lights"),
        QStringLiteral("Bright copper pans hang above the stove"),
        QStringLiteral("Our library opens again after the holidays"),
    };
    QStringList out;
    for (int i = 0; i < 3; ++i)
        out << lines[(page * 3 + i) % lines.size()];
    return out;
}
}  // namespace textfx
