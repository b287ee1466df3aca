/*
 * Adds a coded page to a TIFF file in place by letting libtiff append it while its one change to
 * the old bytes is caught and applied later by hand. insertPage parses the header and directory
 * chain with Io, has libtiff confirm that the old pages read, then runs libtiff over callbacks
 * that share an AppendHandle. The caught write tells where the new directory lies, from which the
 * links are worked out. The order append, sync, link, check, commit must stay. readLayout uses the
 * same parsing for reading alone.
 */
#include "platform/imagebox/documents/TiffInserter.h"
#include "core/FullWrite.h"
#include "core/VbError.h"
#include "platform/imagebox/documents/AppendTransaction.h"
#include <QFile>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::function<void(int)> g_hook;

void stage(int n)
{
    if (g_hook)
        g_hook(n);
}

[[noreturn]] void corrupt(const QString& path, const QString& why)
{
    vbRaise(vb::errUnexpected, QStringLiteral("%1 is not a TIFF file that can be extended: %2").arg(path, why));
}

// A view of an open file in its own byte order and offset width; it borrows fd and leaves closing
// to the caller.
struct Io {
    int fd = -1;
    bool bigEndian = false;
    bool bigTiff = false;

    bool readAt(qint64 off, void* buf, size_t n) const { return ::pread(fd, buf, n, off) == ssize_t(n); }
    // Builds the value from the least significant byte up. For n = 2 in a big-endian file, the
    // bytes 00 2A are taken as p[1], then p[0], and give 42; a little-endian file stores the same
    // value as 2A 00.
    quint64 decode(const uchar* p, int n) const
    {
        quint64 v = 0;
        for (int i = 0; i < n; ++i)
            v |= quint64(p[bigEndian ? n - 1 - i : i]) << (8 * i);
        return v;
    }
    QByteArray encode(quint64 v, int n) const
    {
        QByteArray b(n, '\0');
        for (int i = 0; i < n; ++i)
            b[bigEndian ? n - 1 - i : i] = char((v >> (8 * i)) & 0xFF);
        return b;
    }
    int offsetSize() const { return bigTiff ? 8 : 4; }
    // Position of the next-directory offset of the directory at off.
    qint64 nextFieldOf(qint64 off) const
    {
        uchar b[8];
        // A directory is an entry count (2 bytes, or 8 in BigTIFF), entries of 12 or 20 bytes,
        // then the offset field sought here. A classic directory at 1000 with 15 entries gives
        // 1000 + 2 + 180 = 1182. A count that is unreadable, zero or above 65535 gives -1.
        const int cs = bigTiff ? 8 : 2;
        if (!readAt(off, b, size_t(cs)))
            return -1;
        const quint64 count = decode(b, cs);
        if (count == 0 || count > 65535)
            return -1;
        return off + cs + qint64(count) * (bigTiff ? 20 : 12);
    }
    qint64 readOffset(qint64 pos) const
    {
        uchar b[8];
        if (!readAt(pos, b, size_t(offsetSize())))
            return -1;
        // A BigTIFF offset of 2^63 or more turns negative here; layoutOf refuses it, like the -1
        // of a failed read, because it is below 8.
        return qint64(decode(b, offsetSize()));
    }
    void writeOffset(qint64 pos, quint64 value) const
    {
        const QByteArray b = encode(value, offsetSize());
        if (::pwrite(fd, b.constData(), size_t(b.size()), pos) != b.size())
            vbRaiseSystem(vb::errUnexpected, QStringLiteral("The TIFF file could not be linked"), errno ? errno : EIO);
    }
};

TiffFileLayout layoutOf(const Io& io, const QString& path, qint64 size)
{
    TiffFileLayout l;
    l.size = size;
    uchar h[16];
    if (size < 8 || !io.readAt(0, h, size >= 16 ? 16 : 8))
        corrupt(path, QStringLiteral("too short"));
    l.bigEndian = h[0] == 'M';
    l.bigTiff = io.bigTiff;
    qint64 next = qint64(io.bigTiff ? io.decode(h + 8, 8) : io.decode(h + 4, 4));
    QSet<qint64> seen;
    while (next != 0) {
        // The set of visited offsets ends a chain that loops: 8, 5000, 8 is refused at the second
        // 8. The lower bound keeps a directory out of the first 8 bytes, which are header.
        if (next < 8 || next >= size || seen.contains(next))
            corrupt(path, QStringLiteral("broken chain of directories"));
        seen.insert(next);
        l.directories.append(next);
        const qint64 field = io.nextFieldOf(next);
        if (field < 0 || field + io.offsetSize() > size)
            corrupt(path, QStringLiteral("broken directory"));
        next = io.readOffset(field);
    }
    if (l.directories.isEmpty())
        corrupt(path, QStringLiteral("no page"));
    return l;
}

int openChecked(const QString& path, int flags)
{
    // The caller owns the returned descriptor and must close it.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            vbRaise(vb::errFileNotFound, path);
        if (errno == EACCES || errno == EPERM || errno == EROFS)
            vbRaise(vb::errPermissionDenied, path);
        vbRaise(vb::errPathFileAccess, path);
    }
    return fd;
}

Io probe(int fd, const QString& path)
{
    Io io;
    io.fd = fd;
    uchar h[4];
    if (!io.readAt(0, h, 4) || !((h[0] == 'I' && h[1] == 'I') || (h[0] == 'M' && h[1] == 'M')))
        corrupt(path, QStringLiteral("no TIFF header"));
    // Set before the version is decoded, because the version is stored in this byte order. 42
    // marks a classic TIFF, 43 a BigTIFF.
    io.bigEndian = h[0] == 'M';
    const quint64 version = io.decode(h + 2, 2);
    if (version != 42 && version != 43)
        corrupt(path, QStringLiteral("unknown TIFF version"));
    io.bigTiff = version == 43;
    return io;
}

// libtiff writes through these: everything past the original end goes to the file; a write into the
// original bytes (the link of the last directory) is held back, so the original stays untouched until
// we link the page ourselves.
struct AppendHandle {
    int fd;
    qint64 pos = 0;
    qint64 originalSize;
    // Keyed by file offset; a second write at the same offset replaces the first.
    std::map<qint64, QByteArray> held;
    int writeError = 0;  // errno of the write that failed, for the message
};

tmsize_t hReadProc(thandle_t h, void* buf, tmsize_t n)
{
    auto* a = static_cast<AppendHandle*>(h);
    const ssize_t r = ::pread(a->fd, buf, size_t(n), a->pos);
    if (r < 0)
        return -1;
    // libtiff must see its own held writes, so they are laid over what came from the file. With 4
    // bytes held at 1182 and a read starting at 1180, p runs from 2 to 5; positions outside the r
    // bytes read are skipped.
    for (const auto& [off, bytes] : a->held) {
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const qint64 p = off + i - a->pos;
            if (p >= 0 && p < r)
                static_cast<char*>(buf)[p] = bytes[i];
        }
    }
    a->pos += r;
    return r;
}
tmsize_t hWriteProc(thandle_t h, void* buf, tmsize_t n)
{
    auto* a = static_cast<AppendHandle*>(h);
    if (a->pos < a->originalSize) {
        // A write across the original end can be neither held nor appended as a whole: with 10000
        // original bytes, 4 bytes at 9998 are refused, while 4 bytes at 9996 are held.
        if (a->pos + n > a->originalSize)
            return -1;
        a->held[a->pos] = QByteArray(static_cast<const char*>(buf), qsizetype(n));
        a->pos += n;
        return n;
    }
    // A short write is followed by one that says why (no space, ...).
    if (!fullwrite::writeAllAt(a->fd, static_cast<const char*>(buf), size_t(n), a->pos)) {
        a->writeError = errno;
        return -1;
    }
    a->pos += n;
    return n;
}
toff_t hSeekProc(thandle_t h, toff_t off, int whence)
{
    auto* a = static_cast<AppendHandle*>(h);
    if (whence == SEEK_SET)
        a->pos = qint64(off);
    else if (whence == SEEK_CUR)
        a->pos += qint64(off);
    else {
        struct stat st;
        if (::fstat(a->fd, &st) != 0)
            return toff_t(-1);
        a->pos = std::max<qint64>(st.st_size, a->originalSize) + qint64(off);
    }
    return toff_t(a->pos);
}
// The descriptor belongs to the AppendTransaction, which insertPage still uses after TIFFClose.
int hCloseProc(thandle_t) { return 0; }
toff_t hSizeProc(thandle_t h)
{
    auto* a = static_cast<AppendHandle*>(h);
    struct stat st;
    return ::fstat(a->fd, &st) == 0 ? toff_t(st.st_size) : 0;
}
// Reporting no mapping makes libtiff read through hReadProc, where the held bytes are laid over.
int hMapProc(thandle_t, void**, toff_t*) { return 0; }
void hUnmapProc(thandle_t, void*, toff_t) {}

// The insertion counts only when libtiff reads every directory of the result, one more than before, with
// the new one at its place.
void checkInserted(const QString& path, int oldCount, int index, qint64 newDir)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "rm");
    if (!tif)
        vbRaise(vb::errUnexpected, QStringLiteral("The TIFF file could not be read back after the insertion. ")
                                       + tiffpage::takeLastError());
    int pages = 0;
    bool placed = false;
    bool readable = false;
    do {
        // pages is still the zero-based number of the current directory here. With 3 old pages and
        // index 1, the second pass must find newDir and the count must end at 4; a fifth directory
        // stops the loop.
        placed = placed || (pages == index && qint64(TIFFCurrentDirOffset(tif)) == newDir);
        ++pages;
        if (pages > oldCount + 1)
            break;
    } while (TIFFReadDirectory(tif) == 1);
    // TIFFReadDirectory returns 0 at the end of the chain and on a damaged directory; only the end is good.
    readable = TIFFLastDirectory(tif) != 0;
    tiffpage::takeLastError();
    TIFFClose(tif);
    if (!readable || !placed || pages != oldCount + 1)
        vbRaise(vb::errUnexpected, QStringLiteral("The TIFF file did not read back with the new page in place; "
                                                  "it was left as it was."));
}

// Before anything is written, libtiff must read every directory of the chain: a damaged one (an offset
// past the end of the file) would otherwise read the appended page's bytes as its own.
void checkReadable(const QString& path, int count)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "rm");
    int pages = 0;
    if (tif) {
        // Stops one past count, so a longer chain is a mismatch too. A failed open leaves pages at
        // 0, which differs from count because layoutOf refuses a file without a page.
        do
            ++pages;
        while (pages <= count && TIFFReadDirectory(tif) == 1);
        TIFFClose(tif);
    }
    tiffpage::takeLastError();
    if (pages != count)
        corrupt(path, QStringLiteral("a page cannot be read"));
}

}  // namespace

namespace tiffinsert {

void setStageHookForTesting(std::function<void(int)> hook) { g_hook = std::move(hook); }

TiffFileLayout readLayout(const QString& path)
{
    const int fd = openChecked(path, O_RDONLY);
    try {
        struct stat st;
        ::fstat(fd, &st);
        const Io io = probe(fd, path);
        TiffFileLayout l = layoutOf(io, path, st.st_size);
        ::close(fd);
        return l;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

void insertPage(const QString& path, const PageRaster& raster, const TiffPageOptions& options, int position)
{
    if (position < 0)
        vbRaise(vb::errInvalidProcedureCall, QStringLiteral("The page position cannot be negative."));
    insertPage(path, tiffpage::encodePage(raster, options), position);
}

void insertPage(const QString& path, const EncodedTiffPage& page, int position)
{
    if (position < 0)
        vbRaise(vb::errInvalidProcedureCall, QStringLiteral("The page position cannot be negative."));
    tiffpage::installHandlers();
    AppendTransaction tx(path);
    const qint64 originalSize = tx.originalSize();
    const Io io = probe(tx.fd(), path);
    const TiffFileLayout layout = layoutOf(io, path, originalSize);
    const int count = int(layout.directories.size());
    checkReadable(path, count);
    // Classic offsets have 32 bits. The test uses the worst case, so close to the limit it can
    // refuse a page whose coded size would still have fitted.
    if (!io.bigTiff && originalSize + tiffpage::worstCaseBytes(page) > 0xFFFFFFFFLL)
        vbRaise(vb::errUnexpected, QStringLiteral("The page cannot be added: %1 would grow past the 4 GB "
                                                  "that a classic TIFF file can hold.")
                                       .arg(path));
    stage(1);

    AppendHandle handle{tx.fd(), 0, originalSize, {}};
    tx.begin();
    TIFF* tif = TIFFClientOpen(QFile::encodeName(path).constData(), "am", &handle, hReadProc, hWriteProc, hSeekProc,
                               hCloseProc, hSizeProc, hMapProc, hUnmapProc);
    if (!tif)
        vbRaise(vb::errUnexpected,
                QStringLiteral("The TIFF file could not be opened for appending. ") + tiffpage::takeLastError());
    try {
        tiffpage::writeEncoded(tif, page);
    } catch (...) {
        TIFFClose(tif);
        if (handle.writeError)
            vbRaiseSystem(vb::errUnexpected, QStringLiteral("%1 could not be written").arg(path), handle.writeError);
        throw;
    }
    TIFFClose(tif);
    // TIFFClose may write but returns nothing, so a write that failed during it shows up through
    // writeError.
    if (handle.writeError)
        vbRaiseSystem(vb::errUnexpected, QStringLiteral("%1 could not be written").arg(path), handle.writeError);
    stage(2);

    // The one write libtiff held back must be the link from the old last directory.
    const qint64 lastField = io.nextFieldOf(layout.directories.last());
    // Any other held write means libtiff wanted to alter old bytes; raising here leaves them as
    // they were, since held bytes exist in memory alone.
    if (handle.held.size() != 1 || handle.held.begin()->first != lastField
        || handle.held.begin()->second.size() != io.offsetSize())
        vbRaise(vb::errUnexpected, QStringLiteral("libtiff changed the existing part of the file."));
    const qint64 newDir =
        qint64(io.decode(reinterpret_cast<const uchar*>(handle.held.begin()->second.constData()), io.offsetSize()));
    qint64 linkField = lastField;
    // With 3 pages, position 0 or 4 gives index 3 (the end), 1 gives 0 and 3 gives 2.
    const int index = position >= 1 && position <= count ? position - 1 : count;  // of the new page
    // For directories A, B, C and index 1, the new directory gets B as its successor and A's field
    // will point to the new one. At index 0 the predecessor is the header, whose first-directory
    // offset sits at byte 4, or 8 in BigTIFF. At the end, the link is the very field libtiff
    // wanted to write.
    if (index < count) {
        const qint64 newNextField = io.nextFieldOf(newDir);
        // Also catches the -1 for a directory that cannot be read.
        if (newNextField < originalSize)
            vbRaise(vb::errUnexpected, QStringLiteral("The new TIFF directory is misplaced."));
        tx.append(newNextField, io.encode(quint64(layout.directories[index]), io.offsetSize()));
        linkField = index == 0 ? (io.bigTiff ? 8 : 4) : io.nextFieldOf(layout.directories[index - 1]);
    }
    // The page must be on disk before the file refers to it.
    tx.sync(QStringLiteral("The TIFF file"));
    stage(3);
    tx.overwrite(linkField, io.encode(quint64(newDir), io.offsetSize()));
    stage(4);
    // Must run before the commit, so that a failed check leaves with the transaction still
    // uncommitted.
    checkInserted(path, count, index, newDir);
    ::fsync(tx.fd());
    tx.commit();
}

}  // namespace tiffinsert
