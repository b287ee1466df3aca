/*
 * Turns recognised words into compressed text operators and builds the font those operators
 * select. encodeOperators yields bytes that contentObject wraps as a stream, while fontResources
 * names the font for the page. The font comes in two forms, raw object bodies from fontObjects and
 * qpdf objects from fontIn, both assembled from the same dictionary texts and tables, so a change
 * to those reaches both. The functions keep no state between calls.
 */
#include "platform/imagebox/documents/PdfTextLayer.h"
#include "platform/imagebox/documents/PdfGlyphlessFont.h"
#include "platform/imagebox/documents/PdfPageImage.h"
#include "core/VbError.h"
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <algorithm>
#include <cmath>

int RecognisedText::wordCount() const
{
    int n = 0;
    for (const RecognisedLine& l : lines)
        n += int(l.words.size());
    return n;
}

namespace pdftext {
namespace {
QByteArray flate(const QByteArray& raw)
{
    return pdfimage::flate(reinterpret_cast<const uchar*>(raw.constData()), size_t(raw.size()));
}

QByteArray num(double v, int decimals = 2)
{
    QByteArray t = QByteArray::number(v, 'f', decimals);
    // Zeros are trimmed only after a decimal point, so 100 printed without decimals keeps its
    // zeros. 12.50 becomes 12.5 and 3.00 becomes 3; a tiny negative value ends as -0 and is
    // returned as 0.
    if (t.contains('.')) {
        while (t.endsWith('0'))
            t.chop(1);
        if (t.endsWith('.'))
            t.chop(1);
    }
    return t == "-0" ? QByteArray("0") : t;
}

// The blank glyph's advance as a share of the font size.
constexpr double kAdvanceEm = double(glyphlessfont::kAdvance) / glyphlessfont::kUnitsPerEm;
// The share of the font size above the baseline that a line's tallest letters reach (ascenders and
// capitals of common text faces): the font size follows from the line's height above its baseline.
constexpr double kInkAscent = 0.72;

// Every code unit to itself, in ranges that keep the first byte (as a bfrange must).
QByteArray toUnicodeCMap()
{
    QByteArray t = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                   "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                   "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A bfrange section may hold at most 100 entries, so the 256 first bytes go out as sections of
    // 100, 100 and 56.
    for (int block = 0; block < 256; block += 100) {
        const int n = std::min(100, 256 - block);
        t += QByteArray::number(n) + " beginbfrange\n";
        for (int hi = block; hi < block + n; ++hi) {
            // For hi = 65 the entry reads <4100> <41FF> <4100>: 256 codes mapped to themselves.
            const QByteArray h = QByteArray::number(hi, 16).rightJustified(2, '0').toUpper();
            t += "<" + h + "00> <" + h + "FF> <" + h + "00>\n";
        }
        t += "endbfrange\n";
    }
    t += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return t;
}

// Every CID to glyph 1, the blank one.
QByteArray cidToGidMap()
{
    QByteArray map(65536 * 2, '\0');
    // Entries are two bytes, high byte first; setting the odd bytes makes each one 0001.
    for (int i = 1; i < map.size(); i += 2)
        map[i] = '\1';
    return map;
}

// A Flate stream object's body (dictionary and stream) for bytes compressed already.
std::string packedStream(const std::string& extraKeys, const QByteArray& packed)
{
    // /Length counts the packed bytes alone, not the line break before endstream. extraKeys must
    // start with a space, since it follows the filter name directly.
    return "<< /Length " + std::to_string(packed.size()) + " /Filter /FlateDecode" + extraKeys + " >>\nstream\n"
           + packed.toStdString() + "\nendstream";
}
std::string streamBody(const std::string& extraKeys, const QByteArray& raw)
{
    return packedStream(extraKeys, flate(raw));
}

// This text, kCidFont and descriptorKeys leave their dictionary open: the callers add references
// or further keys and then the closing brackets.
const char* const kType0 = "<< /Type /Font /Subtype /Type0 /BaseFont /GlyphLessFont /Encoding /Identity-H";
const char* const kCidFont = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /GlyphLessFont /CIDSystemInfo << "
                             "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 500";
std::string descriptorKeys()
{
    return "<< /Type /FontDescriptor /FontName /GlyphLessFont /Flags 5 /FontBBox [0 "
           + std::to_string(glyphlessfont::kDescent) + " " + std::to_string(glyphlessfont::kAdvance) + " "
           + std::to_string(glyphlessfont::kAscent) + "] /ItalicAngle 0 /Ascent "
           + std::to_string(glyphlessfont::kAscent) + " /Descent " + std::to_string(glyphlessfont::kDescent)
           + " /CapHeight " + std::to_string(glyphlessfont::kAscent) + " /StemV 80";
}
std::string ref(int n) { return std::to_string(n) + " 0 R"; }
}  // namespace

QByteArray encodeOperators(const RecognisedText& text, double pageWidth, double pageHeight)
{
    // An empty image size must return here, because the scales below divide by its width and
    // height.
    if (text.wordCount() == 0 || text.imageSize.isEmpty())
        return {};
    const double sx = pageWidth / text.imageSize.width();
    const double sy = pageHeight / text.imageSize.height();
    QByteArray ops = "BT\n3 Tr\n";
    for (const RecognisedLine& line : text.lines) {
        if (line.words.empty())
            continue;
        // The baseline in page points: through the recogniser's two points, else just above the line's foot.
        QPointF a = line.baselineFrom, b = line.baselineTo;
        // Without a baseline, a level one is assumed 80% down the box: top 100 and height 50 give
        // y = 140. The width of at least 1 keeps the two points apart, so the direction stays
        // defined.
        if (a == b) {
            a = QPointF(line.box.left(), line.box.top() + line.box.height() * 0.8);
            b = a + QPointF(std::max(1, line.box.width()), 0);
        }
        // Pixels count down from the top and points up from the bottom, hence the subtraction. On
        // a page 840 points high with a picture of 3500 pixels, sy is 0.24 and pixel row 1000
        // lands at 600.
        const QPointF pa(a.x() * sx, pageHeight - a.y() * sy), pb(b.x() * sx, pageHeight - b.y() * sy);
        const double dx = pb.x() - pa.x(), dy = pb.y() - pa.y();
        const double length = std::hypot(dx, dy);
        const double cosA = length > 0 ? dx / length : 1, sinA = length > 0 ? dy / length : 0;
        auto baseAt = [&](double xPt) { return std::abs(dx) > 1e-9 ? pa.y() + (xPt - pa.x()) * dy / dx : pa.y(); };
        // The height is measured at the middle of the box, where a sloping baseline is neither at
        // its highest nor its lowest. A top 14.4 points above it gives a font size of 20; both
        // floors of 1 keep the size positive.
        const double above = std::max(1.0, (pageHeight - line.box.top() * sy) - baseAt(line.box.center().x() * sx));
        const double size = std::max(1.0, above / kInkAscent);
        ops += QByteArrayLiteral("/FOcr ") + num(size) + " Tf\n";
        // The first word of a line places the line (its slope included); the others move along it.
        bool first = true;
        double lastX = 0;
        for (const RecognisedWord& w : line.words) {
            const QString& t = w.text;
            // A skipped word leaves first and lastX alone, so the next word shown still places the
            // line. It also keeps natural, a divisor below, above zero.
            if (t.isEmpty() || w.box.width() <= 0)
                continue;
            const double x = w.box.left() * sx;
            const double natural = t.size() * size * kAdvanceEm;
            // Four characters at size 20 are naturally 40 points wide, so a box of 50 points on a
            // level line needs 125 percent. The box measures the horizontal extent, and dividing
            // by cosA turns that into length along the slope.
            const double stretch = std::clamp(100.0 * w.box.width() * sx / natural / cosA, 1.0, 10000.0);
            QByteArray hex;
            hex.reserve(t.size() * 4 + 2);
            for (const QChar c : t)
                hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
            ops += num(stretch, 1) + " Tz ";
            if (first)
                ops += num(cosA, 4) + ' ' + num(sinA, 4) + ' ' + num(-sinA, 4) + ' ' + num(cosA, 4) + ' ' + num(x) + ' '
                       + num(baseAt(x)) + " Tm";
            else
                ops += num((x - lastX) / cosA) + " 0 Td";
            ops += " <" + hex + "> Tj\n";
            first = false;
            lastX = x;
        }
    }
    ops += "ET\n";
    return flate(ops);
}

// encodeOperators has compressed these bytes already; going through streamBody would compress them
// twice under a single /FlateDecode.
std::string contentObject(const QByteArray& encoded) { return packedStream("", encoded); }

std::vector<std::string> fontObjects(int first)
{
    // The order of the list fixes the object numbers, so it must agree with the offsets in the
    // references and with kFontObjects. With first = 10, the font file is 13, the ToUnicode map 14
    // and the glyph map 15.
    const QByteArray& file = glyphlessfont::trueTypeFile();
    return {
        std::string(kType0) + " /DescendantFonts [" + ref(first + 1) + "] /ToUnicode " + ref(first + 4) + " >>",
        std::string(kCidFont) + " /FontDescriptor " + ref(first + 2) + " /CIDToGIDMap " + ref(first + 5) + " >>",
        descriptorKeys() + " /FontFile2 " + ref(first + 3) + " >>",
        streamBody(" /Length1 " + std::to_string(file.size()), file),
        streamBody("", toUnicodeCMap()),
        streamBody("", cidToGidMap()),
    };
}

QPDFObjectHandle fontIn(QPDF& pdf)
{
    auto stream = [&](const std::string& extraKeys, const QByteArray& raw) {
        // The data is compressed beforehand, so the dictionary has to name the filter; /Length is
        // left to qpdf when it writes the stream.
        QPDFObjectHandle s = QPDFObjectHandle::newStream(&pdf, flate(raw).toStdString());
        s.replaceDict(QPDFObjectHandle::parse("<< /Filter /FlateDecode" + extraKeys + " >>"));
        return s;
    };
    const QByteArray& file = glyphlessfont::trueTypeFile();
    QPDFObjectHandle descriptor = QPDFObjectHandle::parse(descriptorKeys() + " >>");
    descriptor.replaceKey("/FontFile2", stream(" /Length1 " + std::to_string(file.size()), file));
    QPDFObjectHandle cid = QPDFObjectHandle::parse(std::string(kCidFont) + " >>");
    cid.replaceKey("/FontDescriptor", pdf.makeIndirectObject(descriptor));
    cid.replaceKey("/CIDToGIDMap", stream("", cidToGidMap()));
    QPDFObjectHandle font = QPDFObjectHandle::parse(std::string(kType0) + " >>");
    font.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({pdf.makeIndirectObject(cid)}));
    font.replaceKey("/ToUnicode", stream("", toUnicodeCMap()));
    return pdf.makeIndirectObject(font);
}

std::string fontResources(int fontNumber)
{
    return std::string(" /Font << ") + kFontResource + " " + ref(fontNumber) + " >>";
}
}  // namespace pdftext
