/*
 * Edits directory entries of a TIFF structure directly in its byte array. Io reads and writes
 * numbers in the block's byte order, and pointerAt finds the place where a directory's offset is
 * stored, which setEntry, removeEntry and entryType start from. Knowing that place, rather than
 * just the offset, lets a directory be rewritten at the end and linked again by one write. A
 * missing sub-directory is appended and then linked by calling setEntry on its parent, which may
 * in turn create that parent. Offsets count from the start of the block, so existing bytes that
 * something may point at must not shift.
 */
#include "platform/imagebox/metadata/ExifBlockEdit.h"
#include <algorithm>
#include <vector>

namespace exifedit {

namespace {
// A view on a byte array it does not own. The reads and writes do not check bounds, so callers
// test the range with in() or ifdIn() first.
struct Io {
    QByteArray& b;
    bool be;
    // Summed in 64 bits, so a 32-bit offset near its maximum cannot wrap round and pass.
    bool in(uint64_t at, uint64_t n) const { return at + n <= static_cast<uint64_t>(b.size()); }
    uint16_t u16(uint32_t at) const
    {
        const auto x = uint8_t(b[at]), y = uint8_t(b[at + 1]);
        return static_cast<uint16_t>(be ? (x << 8) | y : (y << 8) | x);
    }
    uint32_t u32(uint32_t at) const
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(uint8_t(b[at + i])) << (be ? 8 * (3 - i) : 8 * i);
        return v;
    }
    void put16(uint32_t at, uint16_t v)
    {
        b[at] = char(be ? v >> 8 : v & 0xFF);
        b[at + 1] = char(be ? v & 0xFF : v >> 8);
    }
    void put32(uint32_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (be ? 8 * (3 - i) : 8 * i)) & 0xFF);
    }
    // Appends at an even offset; returns the offset.
    uint32_t append(const QByteArray& data)
    {
        // TIFF wants values and directories to begin on an even offset, hence the padding byte.
        if (b.size() & 1)
            b.append('\0');
        const auto at = static_cast<uint32_t>(b.size());
        b.append(data);
        return at;
    }
};

struct Entry {
    uint16_t tag = 0, type = 0;
    uint32_t count = 0;
    QByteArray field;  // the four value-or-offset bytes as stored
};

// The count itself must be inside before it is read; then the whole directory must fit: 2 bytes of
// count, 12 per entry and 4 for the next link. Offsets below 8 would lie in the header.
bool ifdIn(const Io& io, uint32_t off) { return off >= 8 && io.in(off, 2) && io.in(off, 2 + 12ull * io.u16(off) + 4); }

// Returns the index of the first match. The directory must have passed ifdIn.
int findEntry(const Io& io, uint32_t off, uint16_t tag)
{
    const int n = io.u16(off);
    for (int i = 0; i < n; ++i)
        if (io.u16(off + 2 + 12 * i) == tag)
            return i;
    return -1;
}

uint16_t pointerTag(Ifd ifd) { return ifd == Ifd::Photo ? kExifPointer : ifd == Ifd::Gps ? kGpsPointer : kIopPointer; }
Ifd parentOf(Ifd ifd) { return ifd == Ifd::Iop ? Ifd::Photo : Ifd::Image; }

// Where the directory's offset is stored (0 when the directory does not exist).
uint32_t pointerAt(const Io& io, uint32_t ifd0At, Ifd ifd)
{
    if (ifd == Ifd::Image)
        return io.in(ifd0At, 4) ? ifd0At : 0;
    // Walks up to the first directory, at most Iop to Photo to Image. The result is the value
    // field of the parent's pointer entry, 8 bytes into it: entry 2 of a directory at 8 gives 8 +
    // 2 + 24 + 8 = 42.
    const uint32_t parentAt = pointerAt(io, ifd0At, parentOf(ifd));
    if (!parentAt)
        return 0;
    const uint32_t parent = io.u32(parentAt);
    if (!ifdIn(io, parent))
        return 0;
    const int i = findEntry(io, parent, pointerTag(ifd));
    return i < 0 ? 0 : parent + 2 + 12 * i + 8;
}

// Builds an entry's last four bytes. Values of up to 4 bytes sit there left-aligned with zeros
// behind, and longer ones are stored elsewhere with their offset put there. `reuseAt` of 0 means
// there is no old place to reuse.
QByteArray fieldFor(Io& io, uint16_t type, uint32_t count, const QByteArray& value, uint32_t reuseAt, uint32_t room)
{
    QByteArray f(4, '\0');
    if (value.size() <= 4) {
        for (qsizetype i = 0; i < value.size(); ++i)
            f[i] = value[i];
        return f;
    }
    Q_UNUSED(type);
    Q_UNUSED(count);
    uint32_t at = 0;
    if (reuseAt && room >= value.size()) {
        at = reuseAt;
        io.b.replace(at, value.size(), value);
        // Clears the rest of the old value: 12 bytes written over 20 leave 8 zeros, and the data
        // behind does not move.
        if (room > value.size())
            io.b.replace(at + value.size(), room - value.size(), QByteArray(room - value.size(), '\0'));
    } else {
        at = io.append(value);
    }
    Io tmp{f, io.be};
    tmp.put32(0, at);
    return f;
}

// Writes the directory anew at the end with these entries and points `ptrAt` at it.
void rewriteIfd(Io& io, uint32_t ptrAt, const std::vector<Entry>& entries, uint32_t next)
{
    QByteArray d(static_cast<qsizetype>(2 + 12 * entries.size() + 4), '\0');
    Io w{d, io.be};
    w.put16(0, static_cast<uint16_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto at = static_cast<uint32_t>(2 + 12 * i);
        w.put16(at, entries[i].tag);
        w.put16(at + 2, entries[i].type);
        w.put32(at + 4, entries[i].count);
        d.replace(at + 8, 4, entries[i].field);
    }
    w.put32(static_cast<uint32_t>(2 + 12 * entries.size()), next);
    // The old directory stays as unused bytes, and only the pointer decides which copy is read.
    const uint32_t off = io.append(d);
    io.put32(ptrAt, off);
}
}

// Eight header bytes with the first directory at offset 8, then an entry count of 0 and a next
// link of 0: 14 bytes in all.
QByteArray newBlock() { return QByteArray("II*\0\x08\0\0\0\0\0\0\0\0\0", 14); }

bool valid(const QByteArray& block)
{
    return block.size() >= 8 && (block.startsWith("II*\0") || block.startsWith(QByteArray("MM\0*", 4)));
}

bool bigEndian(const QByteArray& block) { return block.startsWith("MM"); }

// Multiplied by an entry's count, this gives the value's length: three rationals (type 5) take 24
// bytes. setEntry refuses types that give 0.
int typeSize(uint16_t type)
{
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7: return 1;
    case 3:
    case 8: return 2;
    case 4:
    case 9:
    case 11:
    case 13: return 4;
    case 5:
    case 10:
    case 12: return 8;
    default: return 0;
    }
}

uint16_t entryType(const QByteArray& block, uint32_t ifd0At, Ifd ifd, uint16_t tag)
{
    if (!valid(block))
        return 0;
    // Io needs an array it may write to, so the lookup runs on a copy.
    QByteArray copy = block;
    Io io{copy, bigEndian(block)};
    const uint32_t at = pointerAt(io, ifd0At, ifd);
    if (!at || !ifdIn(io, io.u32(at)))
        return 0;
    const int i = findEntry(io, io.u32(at), tag);
    return i < 0 ? 0 : io.u16(io.u32(at) + 2 + 12 * i + 2);
}

bool setEntry(QByteArray& block, uint32_t ifd0At, Ifd ifd, uint16_t tag, uint16_t type, uint32_t count,
              const QByteArray& value)
{
    if (!valid(block) || typeSize(type) == 0)
        return false;
    Io io{block, bigEndian(block)};
    uint32_t ptrAt = pointerAt(io, ifd0At, ifd);
    if (!ptrAt) {
        if (ifd == Ifd::Image)
            return false;
        // A new directory with this one entry, then its pointer in the parent.
        QByteArray f = fieldFor(io, type, count, value, 0, 0);
        std::vector<Entry> one{{tag, type, count, f}};
        QByteArray d(2 + 12 + 4, '\0');
        Io w{d, io.be};
        w.put16(0, 1);
        w.put16(2, tag);
        w.put16(4, type);
        w.put32(6, count);
        d.replace(10, 4, f);
        const uint32_t off = io.append(d);
        // The pointer is itself a value of the parent, so it must be in the block's byte order.
        // Its type is 4 with a count of 1, which fits the entry's own field.
        QByteArray ptr(4, '\0');
        Io p{ptr, io.be};
        p.put32(0, off);
        return setEntry(block, ifd0At, parentOf(ifd), pointerTag(ifd), 4, 1, ptr);
    }
    const uint32_t off = io.u32(ptrAt);
    if (!ifdIn(io, off))
        return false;
    const int i = findEntry(io, off, tag);
    if (i >= 0) {
        const uint32_t e = off + 2 + 12 * i;
        const uint64_t oldSize = uint64_t(typeSize(io.u16(e + 2))) * io.u32(e + 4);
        // The old place is reused only when the old value lay outside the entry and its whole
        // range is inside the block; otherwise a long value is appended.
        const uint32_t oldAt = oldSize > 4 && io.in(io.u32(e + 8), oldSize) ? io.u32(e + 8) : 0;
        const QByteArray f = fieldFor(io, type, count, value, oldAt, oldAt ? static_cast<uint32_t>(oldSize) : 0);
        io.put16(e + 2, type);
        io.put32(e + 4, count);
        block.replace(e + 8, 4, f);
        return true;
    }
    std::vector<Entry> entries;
    const int n = io.u16(off);
    for (int k = 0; k < n; ++k) {
        const uint32_t e = off + 2 + 12 * k;
        entries.push_back({io.u16(e), io.u16(e + 2), io.u32(e + 4), block.mid(e + 8, 4)});
    }
    // The next link must be carried over, or the directories after this one would be lost. It then
    // lives in the new copy, so an `ifd0At` taken earlier for the following page no longer
    // applies.
    const uint32_t next = io.u32(off + 2 + 12 * n);
    entries.push_back({tag, type, count, fieldFor(io, type, count, value, 0, 0)});
    // TIFF wants entries in ascending tag order; the stable sort keeps repeated tags in the order
    // they had.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    rewriteIfd(io, ptrAt, entries, next);
    return true;
}

bool removeEntry(QByteArray& block, uint32_t ifd0At, Ifd ifd, uint16_t tag)
{
    if (!valid(block))
        return false;
    Io io{block, bigEndian(block)};
    const uint32_t ptrAt = pointerAt(io, ifd0At, ifd);
    if (!ptrAt || !ifdIn(io, io.u32(ptrAt)))
        return false;
    const uint32_t off = io.u32(ptrAt);
    const int i = findEntry(io, off, tag);
    if (i < 0)
        return false;
    const int n = io.u16(off);
    const uint32_t e = off + 2 + 12 * i;
    const uint32_t tail = off + 2 + 12 * n + 4;
    block.remove(e, 12);
    // Removing 12 bytes pulls the later entries and the next link forward, and 12 zeros behind the
    // link put the rest back in place. With three entries at offset 8, removing the second moves
    // the link from 46 to 34, zeros fill 38..49 and data from 50 on stays put.
    block.insert(tail - 12, QByteArray(12, '\0'));
    io.put16(off, static_cast<uint16_t>(n - 1));
    // Can climb twice: an emptied Iop takes its pointer out of Photo, and if that empties Photo,
    // its pointer leaves Image. The first directory stays even when empty.
    if (n - 1 == 0 && ifd != Ifd::Image)
        removeEntry(block, ifd0At, parentOf(ifd), pointerTag(ifd));
    return true;
}

}
