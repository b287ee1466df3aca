// Every writer of the program against a full disk, a read-only file system and a read-only file (on a
// small tmpfs mounted for the test): the message names the reason of the call that failed, the original
// is byte for byte what it was, and no stray file is left beside it.
#include "core/ErrorTrap.h"
#include "core/LongOperation.h"
#include "foundation/settings/Settings.h"
#include "metadata/attributes/Attributes.h"
#include "metadata/xiff/clsFileEXIF.h"
#include "output/basket/BasketEntry.h"
#include "output/basketfiles/modSaveOpenImageList.h"
#include "output/multipage/modMultiPage.h"
#include "output/singlepage/modSaveSinglePage.h"
#include "platform/imagebox/control/ImageCore.h"
#include "platform/listview/ListView.h"
#include "tests/support/PeerTools.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Each writer is described by a pair of functions: one puts an original on a small mounted file
// system, the other tries to write over or into it. The test runs every writer against every
// fault, always in the same order: fresh mount, original in place, fault applied, folder listed,
// writer run. What the user would have seen is gathered by recorded() as a list of texts, where
// the system's reason must appear. Then the original and the folder listing are compared with
// their state before the write.
enum class Fault { Full, ReadOnlyFileSystem, ReadOnlyFile };

// A label for the test's output only; no check depends on it.
const char* nameOf(Fault f)
{
    return f == Fault::Full ? "disk full" : f == Fault::ReadOnlyFileSystem ? "read-only file system" : "read-only file";
}

// The first two are the system's own wordings for ENOSPC and EROFS, the third adds a remark in
// brackets. They are searched for inside the message, so the writers have to pass them on
// unchanged.
QString reasonOf(Fault f)
{
    return f == Fault::Full                 ? QStringLiteral("No space left on device")
           : f == Fault::ReadOnlyFileSystem ? QStringLiteral("Read-only file system")
                                            : QStringLiteral("Permission denied (the file is read-only)");
}

// Gives an empty array for a missing file too, which is why the test insists that the original is
// not empty before it compares.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden and system entries are included, so a temporary file with a leading dot is noticed.
QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A picture that does not compress to nothing, so every page needs more room than the full disk has.
QString noisyPicture(const QString& path, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // The seed depends on the size alone, so a picture is the same in each run: 320 by 240 gives
    // 320 * 31 + 240 = 10160. The random red values make up 76800 bytes of noise, far more than
    // the 16384 bytes left free on the full disk.
    QRandomGenerator r(uint(w * 31 + h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(int(r.bounded(256)), x & 0xFF, y & 0xFF));
    EXPECT_TRUE(img.save(path)) << path.toStdString();
    return path;
}

// Has to return void, since ASSERT_EQ leaves the function with a plain return. The tool's output
// goes into the failure text.
void tool(const QString& program, const QStringList& args)
{
    const peer::Result r = peer::run(program, args);
    ASSERT_EQ(r.exitCode, 0) << program.toStdString() << ": " << r.out.toStdString();
}

// A small tmpfs of our own, unmounted at the end.
struct Mount {
    QString dir;
    bool mounted = false;
    explicit Mount(const QString& at) : dir(at)
    {
        QDir().mkpath(dir);
        // Mounting needs rights that the test may not have. A refusal is only noted in the flag,
        // and the folder then serves as an ordinary one. The limit of 8 MiB keeps filling it
        // quick.
        mounted =
            ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=8m,mode=0755")
            == 0;
    }
    ~Mount()
    {
        // MNT_DETACH takes the mount out of the tree even if a descriptor on it is still open, so
        // the next round can use the same path. Without a mount there is nothing to undo.
        if (mounted)
            ::umount2(QFile::encodeName(dir).constData(), MNT_DETACH);
    }
    // Fills the file system, then frees spare bytes (a writer then fails after a short write).
    void fill(qint64 spare) const
    {
        const QString filler = dir + QStringLiteral("/filler");
        const int fd = ::open(QFile::encodeName(filler).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        static const QByteArray chunk(1 << 16, 'f');
        qint64 size = 0;
        // Writes blocks of 65536 bytes until one fails, then halves the block, down to single
        // bytes. Large blocks alone could leave a rest of almost 64 KiB, in which a small file
        // would still fit. A short write counts with the bytes it did write.
        for (qsizetype n = chunk.size(); n > 0; n /= 2)
            for (ssize_t w; (w = ::write(fd, chunk.constData(), size_t(n))) > 0;)
                size += w;
        // The last failed write must have failed for lack of room; any other error would mean that
        // the disk is not full. This has to come before another call can change errno.
        ASSERT_EQ(errno, ENOSPC);
        // Cutting the filler gives back the spare bytes: with 16384 a writer can start its file
        // but not finish it, with 0 it gets no room at all. The filler itself stays.
        ASSERT_EQ(::ftruncate(fd, std::max<qint64>(0, size - spare)), 0);
        ::close(fd);
    }
    void remountReadOnly() const
    {
        // Changes the existing mount, so it can only come after the original has been put there.
        ASSERT_EQ(::mount(nullptr, QFile::encodeName(dir).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
            << strerror(errno);
    }
};

// Starts as a success; recorded() replaces it with the writer's own result, or with false if an
// error was raised.
struct Outcome {
    bool ok = true;
    QStringList texts;  // messages, error reports and raised errors, in order
};

// One row of the table. The two functions run at different times, with the fault applied in
// between, so whatever needs a writable folder belongs in prepare.
struct Writer {
    const char* name;
    qint64 spare;  // room left on the full disk
    // Puts the original on the mount (pages to write come from src) and returns it.
    std::function<QString(const QString& mnt, const QString& src)> prepare;
    // The target is the path that prepare returned; a failure is told by the outcome and not by an
    // exception.
    std::function<Outcome(const QString& target, const QString& src)> write;
};

// Runs a writer with the interaction seam and the error handler recorded; an error that escapes (as the
// dialog function that calls the writer would report it) counts as a text too.
Outcome recorded(const std::function<bool()>& body)
{
    Outcome o;
    ScriptedInteraction ui;
    setGlobalErrorHandlerHook([&](const QString& d, int32_t n, int32_t, const QString& r) {
        o.texts << QStringLiteral("[%1 %2] %3").arg(r).arg(n).arg(d);
    });
    try {
        // The writers fail in two ways, by returning false with a message or by raising an error.
        // Both end up as ok = false with at least one text, so the test can treat them alike.
        o.ok = body();
    } catch (const VbError& e) {
        o.ok = false;
        o.texts << QStringLiteral("[raised %1] %2").arg(e.number()).arg(e.description());
    }
    // The hook refers to the local outcome and must be gone before this function returns.
    setGlobalErrorHandlerHook({});
    // Messages to the user are put in front of the error reports and raised errors collected
    // above.
    for (const ScriptedInteraction::Shown& m : ui.messages)
        o.texts.prepend(m.prompt);
    return o;
}

// The plain defaults, since the faults do not depend on the compression or colours.
SaveSettingsRecord multipageOptions()
{
    SaveSettingsRecord o;
    return o;
}

struct NoProgress : ProgressSink {
    void setRange(int) override {}
    void setValue(int) override {}
    void setBarVisible(bool) override {}
};

// The writer is given a folder and not a file name. The title "page" makes it page.tif or
// page.pdf, which has to be the name that prepare gave the original; otherwise the run would make
// a new file and never touch the original.
Outcome singlePages(const QString& target, const QString& src, uint8_t fileType)
{
    return recorded([&] {
        ImageCore box;
        NoProgress progress;
        SaveSingleSettingsRecord s;
        s.FileType = fileType;
        s.OptionDestinationFolder = 1;
        s.DestinationFolderPath = QFileInfo(target).absolutePath() + QLatin1Char('/');
        s.Prefix = s.Suffix = QStringLiteral("[No Prefix]");
        s.Separator1 = s.Separator2 = QStringLiteral("_");
        s.GenericIdentityToken = QStringLiteral("[Starting 1]");
        // Without this the existing original would simply be passed over and no fault would be
        // met.
        s.Overwrite = 1;
        BasketEntry e;
        e.title = QStringLiteral("page");
        e.loadPath = e.source = src + QStringLiteral("/page.png");
        return fncSaveSinglePage({e}, {}, box, progress, nullptr, s, PipelineSettingsRecord{});
    });
}

Outcome metadataEdit(const QString& target, int page)
{
    return recorded([&] {
        ImageCore box;
        // Set before the load, so that the edit concerns the wanted page of a file with several.
        box.ImgPageIndex = page;
        box.ImgLoadFile(target);
        bool raw = false;
        return fncUpdateAttribute(target, mdkind::Exif, QStringLiteral("Artist"), QStringLiteral("Bea"), box, raw);
    });
}

std::vector<Writer> writers()
{
    // Hands back the target path, so a prepare function can be a single return.
    const auto copyIn = [](const QString& from, const QString& to) {
        EXPECT_TRUE(QFile::copy(from, to));
        return to;
    };
    // Two noisy pages, so that a multipage document is really written.
    const auto pages = [](const QString& src) {
        return QStringList{src + QStringLiteral("/page.png"), src + QStringLiteral("/page2.png")};
    };
    std::vector<Writer> w;
    // The original already stands under the target name: the new document would replace it, and a
    // failed run must leave the old one. 16 << 10 is 16384 bytes, less than the noise of a single
    // page.
    w.push_back({"new multipage PDF", 16 << 10,
                 [=](const QString& mnt, const QString& src) { return copyIn(src + "/img2pdf.pdf", mnt + "/out.pdf"); },
                 [=](const QString& target, const QString& src) {
                     return recorded([&] {
                         ImageCore work;
                         NoProgress progress;
                         // The first argument selects the format: 1 is PDF here, 0 is TIFF in the
                         // next entry.
                         return fncSaveToMultiPageFile(1, pages(src), {}, work, target, progress, multipageOptions(),
                                                       PipelineSettingsRecord{});
                     });
                 }});
    w.push_back({"new multipage TIFF", 16 << 10,
                 [=](const QString& mnt, const QString& src) { return copyIn(src + "/convert.tif", mnt + "/out.tif"); },
                 [=](const QString& target, const QString& src) {
                     return recorded([&] {
                         ImageCore work;
                         NoProgress progress;
                         return fncSaveToMultiPageFile(0, pages(src), {}, work, target, progress, multipageOptions(),
                                                       PipelineSettingsRecord{});
                     });
                 }});
    // The functions capture ext by value. It points to a string literal, which lives as long as
    // the program, so they can be called long after the loop has ended.
    for (const char* ext : {"pdf", "tif"}) {
        w.push_back({ext[0] == 'p' ? "insertion in place, PDF" : "insertion in place, TIFF", 16 << 10,
                     [=](const QString& mnt, const QString& src) {
                         return copyIn(src + (ext[0] == 'p' ? "/img2pdf.pdf" : "/convert.tif"),
                                       mnt + "/doc." + QLatin1String(ext));
                     },
                     [=](const QString& target, const QString& src) {
                         return recorded([&] {
                             ImageCore work;
                             NoProgress progress;
                             // The page is added to the target itself, so here the document that
                             // must survive is also the one being changed.
                             return fncAppendToMultiPageFile({src + QStringLiteral("/page.png")}, {}, work, progress,
                                                             target, multipageOptions(), PipelineSettingsRecord{});
                         });
                     }});
    }
    w.push_back({"metadata write-back, JPEG", 16 << 10,
                 [=](const QString& mnt, const QString& src) { return copyIn(src + "/photo.jpg", mnt + "/photo.jpg"); },
                 [](const QString& target, const QString&) { return metadataEdit(target, 1); }});
    // Only page 2 is edited, but the comparison covers the whole file, so the pages before and
    // after it are protected by the test too.
    w.push_back({"metadata write-back, page 2 of a 3-page TIFF", 16 << 10,
                 [=](const QString& mnt, const QString& src) { return copyIn(src + "/three.tif", mnt + "/three.tif"); },
                 [](const QString& target, const QString&) { return metadataEdit(target, 2); }});
    w.push_back(
        {"single page, TIFF", 16 << 10,
         [=](const QString& mnt, const QString& src) { return copyIn(src + "/convert.tif", mnt + "/page.tif"); },
         [](const QString& target, const QString& src) { return singlePages(target, src, 0); }});
    w.push_back(
        {"single page, PDF", 16 << 10,
         [=](const QString& mnt, const QString& src) { return copyIn(src + "/img2pdf.pdf", mnt + "/page.pdf"); },
         [](const QString& target, const QString& src) { return singlePages(target, src, 1); }});
    // A basket file is a few bytes long and would fit into any spare room, so the disk is filled
    // to the last byte for this writer and the other small files below.
    w.push_back({"basket save", 0,
                 [](const QString& mnt, const QString&) {
                     QFile f(mnt + "/basket.ibf");
                     EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                     f.write("\"/somewhere/else.jpg\"\r\n");
                     // The file is closed when f goes out of scope, so its text is on the disk
                     // before the test reads it.
                     return f.fileName();
                 },
                 [](const QString& target, const QString& src) {
                     return recorded([&] {
                         ListView list;
                         ImageList thumbs(QSize(55, 40));
                         ImageCore work;
                         // Gives the list one real row, so there is something to save.
                         subAddEntryToListView(src + QStringLiteral("/photo.jpg"), list, work, thumbs);
                         QString name = target;
                         QStringList unique;
                         if (fncSaveImageBasket(1, name, list, unique))
                             return true;
                         // The save function only returns false. The text is put together here as
                         // a caller would do it, and the system's reason has to come in through
                         // fncSaveFailureText.
                         MsgBox(fncSaveFailureText(QStringLiteral("Error saving image basket!\nPlease try again!")));
                         return false;
                     });
                 }});
    w.push_back({"task basket save", 0,
                 [](const QString& mnt, const QString&) {
                     QFile f(mnt + "/tasks.tbf");
                     EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                     f.write("\"1\",\"x\"\r\n");
                     return f.fileName();
                 },
                 [](const QString& target, const QString&) {
                     return recorded([&] {
                         TaskBasket tasks;
                         TaskRecord r;
                         r.strId = QStringLiteral("2");
                         // One record under another id than the original's, so a file that was
                         // replaced after all would differ.
                         tasks.append(r);
                         QString name = target;
                         if (fncSaveTaskBasket(name, tasks))
                             return true;
                         MsgBox(fncSaveFailureText(QStringLiteral("Error saving task basket!\r\nPlease try again!")));
                         return false;
                     });
                 }});
    w.push_back({"EXIF side file", 0,
                 [](const QString& mnt, const QString&) {
                     QFile f(mnt + "/tags.xiff");
                     EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                     f.write("\"Make\",\"Old\"\r\n");
                     return f.fileName();
                 },
                 [](const QString& target, const QString&) {
                     return recorded([&] {
                         clsFileEXIF f;
                         // Opening may fail already, on a read-only file for example; then nothing
                         // is written or closed. hasError() is asked after closing, so it covers
                         // the open, the write and the close together.
                         if (f.OpenForWrite(target)) {
                             f.WriteEXIF(QStringLiteral("Make"), QStringLiteral("New"));
                             f.closefile();
                         }
                         if (!f.hasError())
                             return true;
                         MsgBox(f.errorText());
                         return false;
                     });
                 }});
    w.push_back({"IPTC side file", 0,
                 [](const QString& mnt, const QString&) {
                     QFile f(mnt + "/caption.ffo");
                     EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                     f.write("old IPTC file");
                     return f.fileName();
                 },
                 [](const QString& target, const QString& src) {
                     return recorded([&] {
                         ImageCore box;
                         // The photo is loaded from the sources folder; only the side file lies on
                         // the mount with the fault.
                         box.ImgLoadFile(src + QStringLiteral("/photo.jpg"));
                         box.ImgIptcCaption(QStringLiteral("A caption"));
                         box.ImgIptcSaveToFile(target);
                         // The call's outcome is not a return value here. A failure has to arrive
                         // as a raised error, which recorded() turns into ok = false; without one
                         // this true would make the test fail.
                         return true;
                     });
                 }});
    return w;
}
}  // namespace

TEST(WriteFailures, EveryWriterNamesTheReasonAndLeavesTheOriginal)
{
    const QString src = testenv::freshDir(QStringLiteral("sources"));
    noisyPicture(src + QStringLiteral("/page.png"), 320, 240);
    noisyPicture(src + QStringLiteral("/page2.png"), 240, 320);
    noisyPicture(src + QStringLiteral("/photo.jpg"), 400, 300);
    // The originals are made by other programs, so the test does not depend on the writers it
    // examines.
    tool(QStringLiteral("img2pdf"),
         {src + QStringLiteral("/page.png"), QStringLiteral("-o"), src + QStringLiteral("/img2pdf.pdf")});
    tool(QStringLiteral("convert"),
         {src + QStringLiteral("/page.png"), src + QStringLiteral("/page2.png"), src + QStringLiteral("/convert.tif")});
    // Page 1 and page 3 are the same picture; only the page in the middle is edited.
    tool(QStringLiteral("convert"), {src + QStringLiteral("/page.png"), src + QStringLiteral("/page2.png"),
                                     src + QStringLiteral("/page.png"), src + QStringLiteral("/three.tif")});

    bool mountRefused = false;
    QStringList table;
    for (const Writer& w : writers()) {
        for (const Fault fault : {Fault::Full, Fault::ReadOnlyFileSystem, Fault::ReadOnlyFile}) {
            const QString where = QStringLiteral("%1, %2").arg(QLatin1String(w.name), QLatin1String(nameOf(fault)));
            // Each combination gets a fresh mount, which goes away at the end of the round with
            // its filler or its read-only state.
            Mount m(testenv::freshDir(QStringLiteral("mnt")));
            // A read-only file can be tried in an ordinary folder. With mounts refused, 12 of the
            // 36 combinations still run.
            if (!m.mounted && fault != Fault::ReadOnlyFile) {
                mountRefused = true;
                continue;
            }
            const QString target = w.prepare(m.dir, src);
            const QByteArray before = bytesOf(target);
            // An empty array would also be what a lost file gives, and the comparison after the
            // write would then prove nothing.
            ASSERT_FALSE(before.isEmpty()) << where.toStdString();
            // Applied only now, since putting the original in place needs room and a writable file
            // system.
            if (fault == Fault::Full)
                m.fill(w.spare);
            else if (fault == Fault::ReadOnlyFileSystem)
                m.remountReadOnly();
            else
                ::chmod(QFile::encodeName(target).constData(), 0444);
            // Listed after the fault was applied, so the filler belongs to the expected files and
            // only what the writer leaves behind makes a difference.
            const QStringList listing = filesIn(m.dir);

            const Outcome o = w.write(target, src);
            const QString all = o.texts.join(QStringLiteral(" | "));
            EXPECT_FALSE(o.ok) << where.toStdString();
            EXPECT_TRUE(all.contains(reasonOf(fault))) << where.toStdString() << ": " << all.toStdString();
            EXPECT_EQ(bytesOf(target), before) << where.toStdString();
            EXPECT_EQ(filesIn(m.dir), listing) << where.toStdString();
            // Each try becomes one line of the printed table: line feeds are shown as \n, and the
            // mount's path is replaced so that the lines do not depend on where the test runs.
            QString shown = all;
            shown.replace(QLatin1Char('\n'), QStringLiteral("\\n")).replace(QLatin1Char('\r'), QString());
            table << QStringLiteral("%1 | %2").arg(where, shown.replace(m.dir, QStringLiteral("<mnt>")));
        }
    }
    std::printf("%s\n", qPrintable(table.join(QLatin1Char('\n'))));
    // Comes last, so the checks that could run have been made and their failures recorded before
    // the test is marked as skipped.
    if (mountRefused)
        GTEST_SKIP() << "mounting a tmpfs was refused here: only the read-only files were tried";
}
