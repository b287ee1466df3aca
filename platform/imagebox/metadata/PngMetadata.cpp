/*
 * Reads and rewrites the EXIF, XMP and IPTC blocks in a PNG's chunk stream. split() cuts the file
 * into chunks that keep their raw bytes, kindOf() and textOf() tell which of them hold metadata,
 * and read() unwraps those into an ImageMetadata. write() splits the file again, compares the
 * wanted blocks with what read() finds, swaps, erases or inserts chunks for the blocks that
 * differ, and joins the bytes of the whole list. No state is kept between calls, so a caller
 * passes the complete file and gets a complete file back.
 */
#include "platform/imagebox/metadata/PngMetadata.h"
#include "core/VbError.h"
#include "platform/imagebox/metadata/PhotoshopResources.h"
#include <array>
#include <cmath>
#include <vector>

namespace pngmeta {

namespace {
const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);
const QByteArray kXmpKeyword("XML:com.adobe.xmp");
// The header JPEG files put before an EXIF block. It holds NUL bytes, so its length has to be
// given. read() strips it, and write() puts it back where the old text profile had it.
const QByteArray kExifHeader("Exif\0\0", 6);

[[noreturn]] void fail(const QString& what) { vbRaise(vb::errUnexpected, what); }

// Big-endian; the caller has to make sure that four bytes exist. The cast to uint8_t matters where
// char is signed: a byte 0x80 would otherwise spread ones over the higher bits. Bytes 00 00 0B 13
// give 2835.
uint32_t be32(const QByteArray& b, qsizetype at)
{
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) | (uint32_t(uint8_t(b[at + 2])) << 8)
           | uint8_t(b[at + 3]);
}
QByteArray bytes32(uint32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * (3 - i))) & 0xFF);
    return b;
}

// CRC-32 as PNG uses it, taken over a chunk's type and data but not its length field. The table is
// built once, on first use.
uint32_t crc32(const QByteArray& data)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (char ch : data)
        c = table[(c ^ uint8_t(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// write() joins only `bytes`, so a change to `type` or `data` alone does not reach the file; a
// changed chunk has to come from makeChunk().
struct Chunk {
    QByteArray type, data, bytes;  // bytes: the whole chunk as read or made
};

Chunk makeChunk(const QByteArray& type, const QByteArray& data)
{
    Chunk c{type, data, bytes32(static_cast<uint32_t>(data.size())) + type + data + bytes32(crc32(type + data))};
    return c;
}

// Walks from offset 8, after the signature, up to and including IEND. The smallest chunk takes 12
// bytes (length, type and CRC, 4 each), so a shorter tail ends the walk without an error.
std::vector<Chunk> split(const QByteArray& f)
{
    if (!isPng(f))
        fail(QStringLiteral("Not a PNG file"));
    std::vector<Chunk> out;
    qsizetype at = 8;
    while (at + 12 <= f.size()) {
        const uint32_t len = be32(f, at);
        // The loop condition keeps the difference from being negative, so the cast preserves its
        // value. With 100 bytes left from this chunk on, a length of 88 still fits and 89 fails.
        if (len > static_cast<uint64_t>(f.size() - at - 12))
            fail(QStringLiteral("The PNG file is damaged"));
        Chunk c{f.mid(at + 4, 4), f.mid(at + 8, len), f.mid(at, 12 + len)};
        out.push_back(c);
        at += 12 + len;
        if (c.type == "IEND")
            break;
    }
    return out;
}

// qUncompress wants a four-byte big-endian size before the zlib stream, which PNG does not store.
// Four times the packed size plus 64 is only an estimate: 100 packed bytes announce 464.
QByteArray inflate(const QByteArray& z) { return qUncompress(bytes32(static_cast<uint32_t>(z.size() * 4 + 64)) + z); }
// qCompress puts that same size field in front; PNG needs the bare zlib stream, so it is cut off.
QByteArray deflate(const QByteArray& raw) { return qCompress(raw).mid(4); }

// The keyword and text of a tEXt, zTXt or iTXt chunk.
bool textOf(const Chunk& c, QByteArray& keyword, QByteArray& text)
{
    const qsizetype nul = c.data.indexOf('\0');
    if (nul < 0)
        return false;
    keyword = c.data.left(nul);
    if (c.type == "tEXt") {
        text = c.data.mid(nul + 1);
    } else if (c.type == "zTXt") {
        // Skips the keyword's NUL and the compression method byte.
        text = inflate(c.data.mid(nul + 2));
    } else if (c.type == "iTXt") {
        // After the keyword's NUL come a compression flag, a method byte, and a language tag and
        // translated keyword that each end in a NUL. For the 17-byte XMP keyword the flag is at
        // 18, the method at 19 and the language at 20; with both strings empty the text starts at
        // 22.
        if (nul + 3 > c.data.size())
            return false;
        const bool compressed = c.data[nul + 1] != '\0';
        const qsizetype lang = c.data.indexOf('\0', nul + 3);
        const qsizetype translated = lang < 0 ? -1 : c.data.indexOf('\0', lang + 1);
        if (translated < 0)
            return false;
        text = compressed ? inflate(c.data.mid(translated + 1)) : c.data.mid(translated + 1);
    } else {
        return false;
    }
    return true;
}

// ImageMagick's "Raw profile type" text: a line break, the name, the length, then the bytes in hex.
QByteArray decodeProfile(const QByteArray& text)
{
    // The text opens with a line break, so lines[0] is empty, lines[1] is the name, lines[2] the
    // length, and the hex starts at lines[3].
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 4)
        return {};
    const int length = lines[2].trimmed().toInt();
    QByteArray hex;
    for (qsizetype i = 3; i < lines.size(); ++i)
        hex += lines[i].trimmed();
    const QByteArray out = QByteArray::fromHex(hex);
    // Fewer bytes than announced give a null array, so a cut-off profile counts as absent; bytes
    // beyond the length are dropped.
    return out.size() >= length ? out.left(length) : QByteArray();
}

QByteArray encodeProfile(const QByteArray& name, const QByteArray& data)
{
    QByteArray text = "\n" + name + "\n" + QByteArray::number(data.size()).rightJustified(8, ' ') + "\n";
    const QByteArray hex = data.toHex();
    // 72 hex digits are 36 bytes: 100 bytes make 200 digits, in lines of 72, 72 and 56.
    for (qsizetype at = 0; at < hex.size(); at += 72)
        text += hex.mid(at, 72) + "\n";
    return text;
}

// A text chunk of the same type and keyword as `like`, holding `text`.
Chunk textChunk(const QByteArray& type, const QByteArray& keyword, const QByteArray& text)
{
    if (type == "tEXt")
        return makeChunk(type, keyword + '\0' + text);
    if (type == "iTXt")
        return makeChunk(type, keyword + QByteArray(5, '\0') + text);  // separator, flag, method, language, translation
    return makeChunk("zTXt", keyword + QByteArray(2, '\0') + deflate(text));
}

enum class Kind { None, Exif, ExifProfile, Xmp, IptcProfile };

Kind kindOf(const Chunk& c, QByteArray* text = nullptr)
{
    if (c.type == "eXIf")
        return Kind::Exif;
    QByteArray keyword, t;
    if (!textOf(c, keyword, t))
        return Kind::None;
    if (text)
        *text = t;
    if (keyword == kXmpKeyword)
        return Kind::Xmp;
    if (keyword == "Raw profile type exif" || keyword == "Raw profile type APP1")
        return Kind::ExifProfile;
    if (keyword == "Raw profile type iptc")
        return Kind::IptcProfile;
    return Kind::None;
}

// The index holds only until the next place(), which can shift the list, so write() looks it up
// anew for each block.
int firstOf(const std::vector<Chunk>& chunks, Kind k)
{
    for (size_t i = 0; i < chunks.size(); ++i)
        if (kindOf(chunks[i]) == k)
            return static_cast<int>(i);
    return -1;
}

int beforeImageData(const std::vector<Chunk>& chunks)
{
    for (size_t i = 0; i < chunks.size(); ++i)
        if (chunks[i].type == "IDAT" || chunks[i].type == "IEND")
            return static_cast<int>(i);
    return static_cast<int>(chunks.size());
}

// An index with a chunk replaces, an index with null erases, -1 with a chunk inserts before the
// first IDAT or IEND, and -1 with null does nothing.
void place(std::vector<Chunk>& chunks, int at, const Chunk* c)
{
    if (at >= 0) {
        if (c)
            chunks[static_cast<size_t>(at)] = *c;
        else
            chunks.erase(chunks.begin() + at);
    } else if (c) {
        chunks.insert(chunks.begin() + beforeImageData(chunks), *c);
    }
}
}

bool isPng(const QByteArray& file) { return file.startsWith(kSignature); }

ImageMetadata read(const QByteArray& file)
{
    ImageMetadata md;
    for (const Chunk& c : split(file)) {
        QByteArray text;
        switch (kindOf(c, &text)) {
        // eXIf wins wherever it stands: it overwrites what an earlier text profile gave, and a
        // later profile is used only while exif is empty.
        case Kind::Exif: md.exif = c.data.startsWith(kExifHeader) ? c.data.mid(6) : c.data; break;
        case Kind::ExifProfile:
            if (md.exif.isEmpty()) {
                const QByteArray d = decodeProfile(text);
                md.exif = d.startsWith(kExifHeader) ? d.mid(6) : d;
            }
            break;
        case Kind::Xmp:
            if (md.xmp.isEmpty())
                md.xmp = text;
            break;
        case Kind::IptcProfile:
            if (md.iptc.isEmpty()) {
                const QByteArray d = decodeProfile(text);
                QList<irb::Resource> res;
                // The profile is either a run of Photoshop resource blocks, told by its 8BIM
                // start, or a bare IPTC stream that is taken whole. Blocks that do not parse read
                // as no IPTC.
                md.iptc = d.startsWith("8BIM") ? (irb::parse(d, res) ? irb::find(res, irb::kIptc) : QByteArray()) : d;
                if (md.iptc.isNull())
                    md.iptc = QByteArray();
            }
            break;
        case Kind::None: break;
        }
    }
    return md;
}

QByteArray write(const QByteArray& file, const ImageMetadata& md)
{
    std::vector<Chunk> chunks = split(file);
    const ImageMetadata now = read(file);
    if (md.exif != now.exif) {
        int at = firstOf(chunks, Kind::Exif);
        // The text form is kept only when there is no eXIf chunk and there is EXIF to store.
        // Otherwise `at`, as assigned within this condition, is the eXIf chunk, a text profile to
        // erase, or -1 for a new chunk.
        if (at < 0 && (at = firstOf(chunks, Kind::ExifProfile)) >= 0 && !md.exif.isEmpty()) {
            QByteArray keyword, text;
            textOf(chunks[static_cast<size_t>(at)], keyword, text);
            const QByteArray prefix = decodeProfile(text).startsWith(kExifHeader) ? kExifHeader : QByteArray();
            // The words before the profile's name take 17 characters with the last space, so the
            // name line becomes exif or APP1, as in the keyword.
            const Chunk c = textChunk(chunks[static_cast<size_t>(at)].type, keyword,
                                      encodeProfile(keyword.mid(17), prefix + md.exif));
            place(chunks, at, &c);
        } else {
            const Chunk c = makeChunk("eXIf", md.exif);
            place(chunks, at, md.exif.isEmpty() ? nullptr : &c);
        }
    }
    if (md.xmp != now.xmp) {
        // XMP goes out as uncompressed iTXt, PNG's UTF-8 text chunk, even where it stood in a tEXt
        // or zTXt; it keeps its place in the list.
        const Chunk c = textChunk("iTXt", kXmpKeyword, md.xmp);
        place(chunks, firstOf(chunks, Kind::Xmp), md.xmp.isEmpty() ? nullptr : &c);
    }
    if (md.iptc != now.iptc) {
        const int at = firstOf(chunks, Kind::IptcProfile);
        // The defaults serve a file without an IPTC chunk: the empty text decodes to nothing,
        // `res` stays empty and a new zTXt is made.
        QByteArray keyword = "Raw profile type iptc", text, type = "zTXt", payload;
        QList<irb::Resource> res;
        if (at >= 0) {
            type = chunks[static_cast<size_t>(at)].type;
            textOf(chunks[static_cast<size_t>(at)], keyword, text);
        }
        const QByteArray old = decodeProfile(text);
        if (at >= 0 && !old.startsWith("8BIM")) {
            payload = md.iptc;  // a bare IIM stream stays bare
        } else {
            // The blocks may carry more than IPTC. Writing without having parsed them would lose
            // the rest, so the whole write stops.
            if (at >= 0 && !irb::parse(old, res))
                fail(QStringLiteral("The file's IPTC chunk cannot be read; it was left alone"));
            irb::putIptc(res, md.iptc);
            // Other resources may remain once the IPTC is gone, and then the chunk stays; only an
            // empty list erases it.
            payload = res.isEmpty() ? QByteArray() : irb::serialise(res);
        }
        const Chunk c = textChunk(type, keyword, encodeProfile("iptc", payload));
        place(chunks, at, payload.isEmpty() ? nullptr : &c);
    }
    QByteArray out = kSignature;
    for (const Chunk& c : chunks)
        out += c.bytes;
    // Whatever follows the end chunk is kept too.
    qsizetype end = 8;
    // Measured on the original file, because the edited list may have another length.
    for (const Chunk& c : split(file))
        end += c.bytes.size();
    return out + file.mid(end);
}

bool density(const QByteArray& file, int& x, int& y)
{
    for (const Chunk& c : split(file))
        if (c.type == "pHYs" && c.data.size() >= 9 && c.data[8] == '\1') {
            // pHYs stores pixels per metre: 2835 gives 28 per centimetre. Below 50 the value
            // rounds to 0 and the result is false.
            x = static_cast<int>(std::lround(be32(c.data, 0) / 100.0));
            y = static_cast<int>(std::lround(be32(c.data, 4) / 100.0));
            return x > 0 && y > 0;
        }
    return false;
}

}
