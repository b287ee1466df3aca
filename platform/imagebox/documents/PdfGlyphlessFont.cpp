#include "platform/imagebox/documents/PdfGlyphlessFont.h"
#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

namespace glyphlessfont {
namespace {
// Big-endian writers of the TrueType table fields.
void u16(QByteArray& b, uint32_t v)
{
    b += char((v >> 8) & 0xFF);
    b += char(v & 0xFF);
}
void u32(QByteArray& b, uint32_t v)
{
    u16(b, v >> 16);
    u16(b, v & 0xFFFF);
}
void i16(QByteArray& b, int v) { u16(b, uint32_t(uint16_t(int16_t(v)))); }

uint32_t checksum(const QByteArray& t)
{
    uint32_t sum = 0;
    for (qsizetype i = 0; i < t.size(); i += 4) {
        uint32_t word = 0;
        for (int k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < t.size() ? uint8_t(t[i + k]) : 0);
        sum += word;
    }
    return sum;
}

QByteArray head()
{
    QByteArray t;
    u32(t, 0x00010000);  // version
    u32(t, 0x00010000);  // font revision
    u32(t, 0);           // checkSumAdjustment, set when the file is complete
    u32(t, 0x5F0F3CF5);  // magic
    u16(t, 0x000B);      // flags: baseline at y 0, left sidebearing at x 0, integer scaling
    u16(t, kUnitsPerEm);
    for (int i = 0; i < 4; ++i)
        u32(t, 0);  // created and modified: none
    i16(t, 0);      // xMin
    i16(t, kDescent);
    i16(t, kAdvance);  // xMax
    i16(t, kAscent);
    u16(t, 0);  // macStyle
    u16(t, 8);  // lowestRecPPEM
    i16(t, 2);  // fontDirectionHint
    i16(t, 0);  // indexToLocFormat: short offsets
    i16(t, 0);  // glyphDataFormat
    return t;
}

QByteArray hhea()
{
    QByteArray t;
    u32(t, 0x00010000);
    i16(t, kAscent);
    i16(t, kDescent);
    i16(t, 0);         // lineGap
    u16(t, kAdvance);  // advanceWidthMax
    i16(t, 0);         // minLeftSideBearing
    i16(t, 0);         // minRightSideBearing
    i16(t, kAdvance);  // xMaxExtent
    i16(t, 1);         // caretSlopeRise
    i16(t, 0);         // caretSlopeRun
    i16(t, 0);         // caretOffset
    for (int i = 0; i < 4; ++i)
        i16(t, 0);
    i16(t, 0);  // metricDataFormat
    u16(t, 2);  // numberOfHMetrics
    return t;
}

QByteArray maxp()
{
    QByteArray t;
    u32(t, 0x00010000);
    u16(t, 2);  // numGlyphs
    for (int i = 0; i < 13; ++i)
        u16(t, i == 4 ? 1 : 0);  // maxZones 1, the other limits 0
    return t;
}

QByteArray hmtx()
{
    QByteArray t;
    for (int g = 0; g < 2; ++g) {
        u16(t, kAdvance);
        i16(t, 0);
    }
    return t;
}

// Both glyphs are empty: each has no bytes in glyf.
QByteArray loca()
{
    QByteArray t;
    for (int i = 0; i < 3; ++i)
        u16(t, 0);
    return t;
}

// A format 4 map of the space alone (to the blank glyph): the PDF maps its characters to glyphs itself
// (CIDToGIDMap), so the font's own map only has to be valid.
QByteArray cmap()
{
    QByteArray sub;
    u16(sub, 4);
    u16(sub, 0);       // length, set below
    u16(sub, 0);       // language
    u16(sub, 2 * 2);   // segCountX2
    u16(sub, 4);       // searchRange
    u16(sub, 1);       // entrySelector
    u16(sub, 0);       // rangeShift
    u16(sub, 0x0020);  // endCode of segment 0: only the space maps through a delta (0x20 + delta = 1)
    u16(sub, 0xFFFF);
    u16(sub, 0);       // reservedPad
    u16(sub, 0x0020);  // startCode
    u16(sub, 0xFFFF);
    i16(sub, 1 - 0x20);  // idDelta
    i16(sub, 1);
    u16(sub, 0);  // idRangeOffset
    u16(sub, 0);
    sub[2] = char((sub.size() >> 8) & 0xFF);
    sub[3] = char(sub.size() & 0xFF);
    QByteArray t;
    u16(t, 0);  // version
    u16(t, 1);  // one subtable
    u16(t, 3);  // Windows
    u16(t, 1);  // Unicode BMP
    u32(t, 12);
    return t + sub;
}

QByteArray name()
{
    const QByteArray family = "GlyphLessFont";
    QByteArray utf16;
    for (const char c : family) {
        u16(utf16, uint8_t(c));
    }
    QByteArray t;
    const int ids[] = {1, 4, 6};  // family, full name, PostScript name
    u16(t, 0);
    u16(t, 3);
    u16(t, 6 + 12 * 3);  // string storage offset
    for (const int id : ids) {
        u16(t, 3);  // Windows
        u16(t, 1);  // Unicode BMP
        u16(t, 0x0409);
        u16(t, uint32_t(id));
        u16(t, uint32_t(utf16.size()));
        u16(t, 0);  // every record shares the one string
    }
    return t + utf16;
}

QByteArray post()
{
    QByteArray t;
    u32(t, 0x00030000);  // no glyph names
    u32(t, 0);           // italicAngle
    i16(t, -100);        // underlinePosition
    i16(t, 50);          // underlineThickness
    u32(t, 0);           // isFixedPitch
    for (int i = 0; i < 4; ++i)
        u32(t, 0);
    return t;
}

QByteArray os2()
{
    QByteArray t;
    u16(t, 1);         // version
    i16(t, kAdvance);  // xAvgCharWidth
    u16(t, 400);       // usWeightClass
    u16(t, 5);         // usWidthClass
    u16(t, 0);         // fsType: installable
    for (int i = 0; i < 10; ++i)
        i16(t, 0);  // sub/superscript sizes and offsets, strikeout
    i16(t, 0);      // sFamilyClass
    for (int i = 0; i < 10; ++i)
        t += char(0);  // panose
    for (int i = 0; i < 4; ++i)
        u32(t, 0);   // unicode ranges
    t += "NONE";     // achVendID
    u16(t, 0x0040);  // fsSelection: regular
    u16(t, 0x0020);  // usFirstCharIndex
    u16(t, 0xFFFF);  // usLastCharIndex
    i16(t, kAscent);
    i16(t, kDescent);
    i16(t, 0);  // sTypoLineGap
    u16(t, kAscent);
    u16(t, uint32_t(-kDescent));
    u32(t, 1);  // code page range: Latin 1
    u32(t, 0);
    return t;
}

QByteArray build()
{
    // Tables in tag order, as the directory must list them.
    const std::map<std::string, QByteArray> tables = {
        {"OS/2", os2()},  {"cmap", cmap()}, {"glyf", QByteArray()}, {"head", head()}, {"hhea", hhea()},
        {"hmtx", hmtx()}, {"loca", loca()}, {"maxp", maxp()},       {"name", name()}, {"post", post()}};
    const int count = int(tables.size());
    int power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray file;
    u32(file, 0x00010000);
    u16(file, uint32_t(count));
    u16(file, uint32_t(power * 16));
    u16(file, uint32_t(log2));
    u16(file, uint32_t(count * 16 - power * 16));
    uint32_t offset = uint32_t(12 + 16 * count);
    QByteArray body;
    qsizetype headAt = 0;
    for (const auto& [tag, data] : tables) {
        file += QByteArray(tag.data(), 4);
        u32(file, checksum(data));
        u32(file, offset);
        u32(file, uint32_t(data.size()));
        if (tag == "head")
            headAt = qsizetype(offset);
        QByteArray padded = data;
        while (padded.size() % 4 != 0)
            padded += char(0);
        body += padded;
        offset += uint32_t(padded.size());
    }
    file += body;
    const uint32_t adjust = 0xB1B0AFBA - checksum(file);
    for (int k = 0; k < 4; ++k)
        file[headAt + 8 + k] = char((adjust >> (24 - 8 * k)) & 0xFF);
    return file;
}
}  // namespace

const QByteArray& trueTypeFile()
{
    static const QByteArray file = build();
    return file;
}
}  // namespace glyphlessfont
