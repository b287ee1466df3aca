// Folder browsing on a real fixture folder: the rows of both views, page counts, the deferred refill,
// cancellation, the view buttons and the file list's events.
#include "foundation/files/FileHelpers.h"
#include "platform/filesystem/FileSystemObject.h"
#include "mainwindow/browse/FolderBrowser.h"
#include "core/Globals.h"
#include "platform/imagebox/view/ImgView.h"
#include "platform/listview/ListView.h"
#include "core/LongOperation.h"
#include "tests/support/ScriptedInteraction.h"
#include "foundation/settings/Settings.h"
#include "tests/support/TestEnv.h"
#include "tests/support/PeerTools.h"
#include "tests/mainwindow/browse/browse_fixture.h"
#include "platform/desktop/ThumbnailCache.h"
#include <QFileInfo>
#include <QProcess>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <functional>

namespace {

// Remembers the last state of the progress bar. The onValue hook lets a test act in the middle of
// a listing, where a user's click would arrive.
struct RecordingSink : ProgressSink {
    int maximum = -1;
    int value = 0;
    bool visible = false;
    bool everShown = false;
    std::function<void(int)> onValue;
    void setRange(int m) override { maximum = m; }
    void setValue(int v) override
    {
        value = v;
        if (onValue)
            onValue(v);
    }
    void setBarVisible(bool v) override
    {
        visible = v;
        // Stays true once set, so a test can tell a bar that was shown and hidden again from one
        // that never appeared.
        everShown |= v;
    }
};

// Stands in for the window. Page counts come from a real ImgView, while the other requests are
// stored or counted; onPanel runs whenever the folder text is set.
struct Host : BrowseHost {
    ImgView pages;
    QString folderPanel;
    QStringList shown;
    int added = 0, menus = 0, resizes = 0;
    QList<int> sorted;
    std::function<void()> onPanel;
    void setFolderPanel(const QString& t) override
    {
        folderPanel = t;
        if (onPanel)
            onPanel();
    }
    int32_t filePageCount(const QString& p) override { return pages.ImgFilePageCount(p); }
    void showItem(ListItem* row) override { shown << row->Tag(); }
    void resize() override { ++resizes; }
    void addToQueue() override { ++added; }
    void sortByColumn(ListView& lv, int c) override
    {
        sorted << c;
        // Columns count from 1 and sort keys from 0: a click on column 3 sorts by key 2, the size.
        lv.setSortKey(c - 1);
        lv.setSorted(true);
    }
    void popupFolderMenu() override { ++menus; }
};

// A folder browser with all that it works on. Members are built in the order they are declared, so
// fb must stay last: its initialiser uses the ones above it.
struct Rig {
    ListView lv;
    ImageList ilFolder{QSize(55, 40)};
    ImageList illvFolder{QSize(16, 16)};
    RecordingSink sink;
    FolderSettingsRecord settings;
    Host host;
    WindowFlags flags;
    FolderBrowser fb{lv, ilFolder, illvFolder, sink, settings, host, flags};
    explicit Rig(int view)
    {
        // View 0 shows thumbnails and view 3 details. It is set after fb has been built, so the
        // browser has to read it when it lists.
        settings.view = view;
        // Starts as true so that listEvents can see a single selected row clear it.
        flags.bSkipPreview = true;
    }
};

QStringList rowTitles(const ListView& lv)
{
    QStringList t;
    for (int i = 1; i <= lv.Count(); ++i)
        t << lv.Item(i)->Text();
    return t;
}

}  // namespace

// Qt Test runs the slots in the order they are declared, all in one process. They share the
// fixture folder and globals such as bCancelProcess, so a test that leaves a global changed must
// put it back.
class tst_FolderBrowser : public QObject {
    Q_OBJECT
    QString dir;

private Q_SLOTS:
    void initTestCase()
    {
        // The program's start does not run here, so the global FileSystem object has to be created
        // before the first listing.
        FileSystem = filesystemobject::create();
        dir = browsefixture::makeFolder("fixture");
    }

    // The desktop's shared thumbnail cache, on both roads (workers ahead and the loop): a valid entry is
    // used without decoding, a stale one is decoded over and rewritten, a camera JPEG's embedded preview
    // fills its entry, and with writing off nothing is written.
    void thumbnailCacheRoads()
    {
        for (int threads : {0, -1}) {
            // The two rounds get folders of their own, cache1 and then cache0, so cache entries
            // from the first round cannot serve the second.
            const QString d = testenv::freshDir(QStringLiteral("cache%1").arg(threads + 1));
            testenv::writeTestPicture(d + "/blue.png", 400, 300, QColor(0, 0, 255), "PNG");
            testenv::writeTestPicture(d + "/stale.png", 400, 300, QColor(0, 0, 255), "PNG");
            testenv::writeTestPicture(d + "/camera.jpg", 1600, 1200, QColor(0, 0, 255), "JPEG");
            QImage preview(160, 120, QImage::Format_RGB32);
            preview.fill(QColor(255, 0, 255));  // the embedded preview is magenta, the picture blue
            QVERIFY(preview.save(d + "/t.jpg", "JPEG", 90));
            // The "<=" makes exiftool take the tag's value from the named file, which embeds t.jpg
            // as the photo's preview.
            QVERIFY(QProcess::execute("exiftool", {"-q", "-overwrite_original", "-ThumbnailImage<=" + d + "/t.jpg",
                                                   d + "/camera.jpg"})
                    == 0);
            // Left in place, it would be listed as a fourth row and spoil the count of 3.
            QFile::remove(d + "/t.jpg");
            // Writes a cache entry by hand with an address and a modification time but no original
            // size. The names passed in start with a slash, so d + name is the full path.
            auto entry = [&](const QString& name, QColor c, qint64 mtime) {
                QImage img(128, 96, QImage::Format_RGB32);
                img.fill(c);
                img.setText("Thumb::URI", QString::fromUtf8(thumbcache::fileUri(d + name)));
                img.setText("Thumb::MTime", QString::number(mtime));
                QDir().mkpath(thumbcache::cacheRoot() + "/normal");
                QVERIFY(img.save(thumbcache::normalThumbnailPath(d + name), "PNG"));
            };
            // Taken from blue.png and used for stale.png too. Both files were written just before,
            // so 60 seconds less cannot match the time of stale.png.
            const qint64 now = QFileInfo(d + "/blue.png").lastModified().toSecsSinceEpoch();
            entry("/blue.png", QColor(0, 255, 0), now);        // valid: green although the file is blue
            entry("/stale.png", QColor(0, 255, 0), now - 60);  // an older version of the file

            Rig r(0);
            r.fb.setDecodeThreads(threads);
            // The first flag turns reading the cache on, the second writing to it.
            r.fb.thumbnailCache = [] { return std::pair{true, true}; };
            r.fb.subShowFilesInFolder(d);
            QCOMPARE(r.lv.Count(), 3);
            // Reads a pixel from the listed thumbnail. At 55 x 40 that is column 27, row 6.
            auto middle = [&](const QString& name) {
                const QImage t = r.ilFolder.Picture(d + name).toImage();
                return t.pixelColor(t.width() / 2, t.height() / 2 - 14);  // above the picture's yellow disc
            };
            QCOMPARE(middle("/blue.png"), QColor(0, 255, 0));
            // The old entry is pure green with no blue at all, so a high blue value shows that the
            // file itself was decoded. A limit is used instead of an exact colour because scaling
            // may shift it.
            QVERIFY2(middle("/stale.png").blue() > 200, qPrintable(middle("/stale.png").name()));
            const thumbcache::Thumbnail fresh = thumbcache::read(d + "/stale.png");
            QVERIFY(!fresh.picture.isNull());
            // The entry made by hand carried no original size, so finding one here shows that it
            // was rewritten.
            QCOMPARE(fresh.originalSize, QSize(400, 300));
            const thumbcache::Thumbnail camera = thumbcache::read(d + "/camera.jpg");
            QVERIFY(!camera.picture.isNull());
            QCOMPARE(camera.originalSize, QSize(1600, 1200));
            const QColor c = camera.picture.pixelColor(camera.picture.width() / 2, camera.picture.height() / 2);
            // Magenta means that the entry was filled from the embedded preview. The limits leave
            // room for JPEG loss.
            QVERIFY2(c.red() > 200 && c.blue() > 200 && c.green() < 60, qPrintable(c.name()));
            // The column gives the size of the photo itself, although its thumbnail came from the
            // 160 x 120 preview.
            QCOMPARE(r.lv.find(d + "/camera.jpg")->SubItem(1), QString("1600 x 1200"));

            // Reading on, writing off: a new file gets no entry.
            testenv::writeTestPicture(d + "/new.png", 200, 100, QColor(0, 0, 255), "PNG");
            // A second browser on the same folder: the three files from before plus new.png make 4
            // rows.
            Rig off(0);
            off.fb.setDecodeThreads(threads);
            off.fb.thumbnailCache = [] { return std::pair{true, false}; };
            off.fb.subShowFilesInFolder(d);
            QCOMPARE(off.lv.Count(), 4);
            QVERIFY(!QFile::exists(thumbcache::normalThumbnailPath(d + "/new.png")));
            const QImage t = off.ilFolder.Picture(d + "/blue.png").toImage();
            // Still green, so the valid entry is read even while writing is off.
            QCOMPARE(t.pixelColor(t.width() / 2, t.height() / 2 - 14), QColor(0, 255, 0));
        }
    }

    void detailsRows()
    {
        Rig r(3);
        r.fb.subShowFilesInFolder(dir);
        QCOMPARE(rowTitles(r.lv), (QStringList{"A.JPG", "c.tif", "d.psd", "e.jpg"}));
        ListItem* a = r.lv.Item(1);
        // Key and Tag keep the capitals: the file loads from them.
        QCOMPARE(a->Key(), dir + "/A.JPG");
        QCOMPARE(a->Tag(), dir + "/A.JPG");
        // Details give width, height and bit depth with a capital X. The thumbnail view writes "64
        // x 48" instead, and other tests use the difference to tell which listing filled a row.
        QCOMPARE(a->SubItem(1), QString("64 X 48 X 24"));
        QCOMPARE(a->SubItem(2), fncFormatFileSize(QFileInfo(dir + "/A.JPG").size(), 0));
        QCOMPARE(a->SubItem(3), QString("1"));
        QVERIFY(!a->SubItem(4).isEmpty());
        QVERIFY(!a->SubItem(5).isEmpty() && !a->SubItem(6).isEmpty() && !a->SubItem(7).isEmpty());
        QCOMPARE(a->SmallIcon(), r.illvFolder.Key(1));
        QCOMPARE(r.lv.SmallIcons(), &r.illvFolder);
        // c.tif has three pages; its size column describes a page of 20 x 10.
        QCOMPARE(r.lv.Item(2)->SubItem(3), QString("3"));
        QCOMPARE(r.lv.Item(2)->SubItem(1), QString("20 X 10 X 24"));
        QCOMPARE(r.lv.Item(3)->SubItem(1), QString());  // no header reader for PSD
        // A details listing makes no thumbnails, which is why changing to the thumbnail view later
        // needs a new listing.
        QCOMPARE(r.ilFolder.Count(), 0);
        QCOMPARE(r.sink.maximum, 5);  // every file of the folder, listed or not
        // The bar was shown during the listing and is hidden again at the end.
        QVERIFY(r.sink.everShown);
        QVERIFY(!r.sink.visible);
        QCOMPARE(r.host.folderPanel, "Current Folder - " + dir);
        QCOMPARE(bCancelProcess, int16_t(0));
        QCOMPARE(r.fb.fileMainPath(), dir);
    }

    void thumbnailRows_data()
    {
        // Runs the test below twice, since decoding in the loop and decoding ahead on workers must
        // give the same rows.
        QTest::addColumn<int>("threads");
        QTest::newRow("on this thread") << -1;
        QTest::newRow("decoded ahead") << 2;
    }
    void thumbnailRows()
    {
        QFETCH(int, threads);
        Rig r(0);
        r.fb.setDecodeThreads(threads);
        r.fb.subShowFilesInFolder(dir);
        // The corrupt JPEG has no thumbnail: it is listed all the same, with its type's placeholder.
        QCOMPARE(rowTitles(r.lv), (QStringList{"A.JPG", "c.tif", "d.psd", "e.jpg"}));
        QCOMPARE(r.lv.Item(1)->SubItem(1), QString("64 x 48"));
        QCOMPARE(r.lv.Item(2)->SubItem(3), QString("3"));
        // One picture for each of the four rows, with the placeholder of the corrupt e.jpg counted
        // in.
        QCOMPARE(r.ilFolder.Count(), 4);
        const QImage placeholder = r.ilFolder.Picture(dir + "/e.jpg").toImage();
        QCOMPARE(placeholder.size(), QSize(55, 40));
        QCOMPARE(placeholder.pixelColor(0, 0), QColor(Qt::white));
        QVERIFY(placeholder.pixelColor(27, 20) != QColor(Qt::white));  // the icon in the middle
        // A row finds its picture by key, and that key is the file's full path. A placeholder is
        // stored in the same way.
        QCOMPARE(r.lv.Item(4)->SmallIcon(), dir + "/e.jpg");
        const QPixmap thumb = r.ilFolder.Picture(dir + "/A.JPG");
        QCOMPARE(thumb.size(), QSize(55, 40));
        // Drawn whole on white: 64 x 48 into 55 x 40 is 53 x 40, so the first column is the background.
        QCOMPARE(thumb.toImage().pixelColor(0, 20), QColor(Qt::white));
        QCOMPARE(r.lv.Item(1)->SmallIcon(), dir + "/A.JPG");
        QCOMPARE(r.lv.SmallIcons(), &r.ilFolder);
        QVERIFY(!r.sink.visible);
    }

    // Files other programs wrote, some of which no reader of ours turns into a picture (CMYK, floating
    // point, LAB, JPEG-compressed, tiled, 16-bit big-endian multipage TIFFs): the thumbnail view lists
    // every file the details view lists, in the same order.
    void thumbnailViewListsWhatTheDetailsViewLists()
    {
        const QString folder = testenv::freshDir("foreign");
        const QString page = folder + "/page.png";
        QCOMPARE(peer::run("convert", {"-size", "120x90", "gradient:navy-gold", "-depth", "16", page}).exitCode, 0);
        const QList<QStringList> tiffs = {
            {"-colorspace", "CMYK", "cmyk16.tif"},
            {"-depth", "8", "-colorspace", "CMYK", "cmyk8.tif"},
            {"-depth", "32", "-define", "quantum:format=floating-point", "float.tif"},
            {"-colorspace", "LAB", "lab.tif"},
            {"-compress", "jpeg", "jpegc.tif"},
            {"-define", "tiff:tile-geometry=64x64", "tiled.tif"},
            {"-depth", "16", "-endian", "MSB", "big16.tif"},
        };
        for (const QStringList& t : tiffs) {
            // The page is given twice, so convert writes a TIFF with two pages, the "2" checked
            // below.
            QStringList args{page, page};
            // The last word of each list is the file name and those before it are options for
            // convert.
            args << t.mid(0, t.size() - 1) << folder + "/" + t.last();
            QCOMPARE(peer::run("convert", args).exitCode, 0);
        }
        // The source picture must go before the listing, or it would be an eighth row beside the
        // seven TIFFs.
        QFile::remove(page);
        Rig details(3), thumbs(0);
        details.fb.subShowFilesInFolder(folder);
        thumbs.fb.subShowFilesInFolder(folder);
        QCOMPARE(details.lv.Count(), int(tiffs.size()));
        QCOMPARE(rowTitles(thumbs.lv), rowTitles(details.lv));
        // Seven pictures for seven files: one that cannot be decoded still gets a placeholder, so
        // no row is left without an entry.
        QCOMPARE(thumbs.ilFolder.Count(), int(tiffs.size()));
        for (int i = 1; i <= thumbs.lv.Count(); ++i) {
            QCOMPARE(thumbs.lv.Item(i)->SubItem(3), QString("2"));
            QCOMPARE(thumbs.lv.Item(i)->SubItem(1), QString("120 x 90"));
        }
    }

    // A photo whose EXIF Orientation turns it a quarter (5 to 8) shows its upright size in the details
    // column, as its thumbnail and the output do; the other orientations keep the stored size.
    void detailsShowTheUprightSizeOfATurnedPhoto()
    {
        const QString folder = testenv::freshDir("turned");
        for (int o = 1; o <= 8; ++o) {
            const QString path = folder + QStringLiteral("/o%1.jpg").arg(o);
            browsefixture::writeJpeg(path, 64, 48);
            // The "#" makes exiftool take the orientation as a plain number instead of a
            // description.
            QCOMPARE(
                peer::run("exiftool", {"-q", "-overwrite_original", QStringLiteral("-Orientation#=%1").arg(o), path})
                    .exitCode,
                0);
        }
        Rig details(3), thumbs(0);
        details.fb.subShowFilesInFolder(folder);
        thumbs.fb.subShowFilesInFolder(folder);
        QCOMPARE(details.lv.Count(), 8);
        // The files are named o1 to o8 and list in that order, so row number and orientation are
        // the same.
        for (int o = 1; o <= 8; ++o) {
            const bool quarter = o >= 5;
            QCOMPARE(details.lv.Item(o)->SubItem(1), quarter ? QString("48 X 64 X 24") : QString("64 X 48 X 24"));
            QCOMPARE(thumbs.lv.Item(o)->SubItem(1), quarter ? QString("48 x 64") : QString("64 x 48"));
        }
    }

    void emptyAndMissingFolders()
    {
        Rig r(3);
        const QString empty = testenv::freshDir("empty");
        // Raised beforehand to show that listing a folder without files neither obeys the flag nor
        // resets it.
        bCancelProcess = -1;
        r.fb.subShowFilesInFolder(empty);
        QCOMPARE(r.lv.Count(), 0);
        QCOMPARE(r.host.folderPanel, "Current Folder - " + empty);
        QVERIFY(!r.sink.everShown);
        QCOMPARE(bCancelProcess, int16_t(-1));  // left as it was
        r.fb.subShowFilesInFolder(empty + "/missing");
        QCOMPARE(r.lv.Count(), 0);
        // The flag is global, and left raised it could cancel a listing in a later test.
        bCancelProcess = 0;
    }

    void threeChoicesWithin200msListOnce()
    {
        Rig r(3);
        const QString one = testenv::freshDir("one"), two = testenv::freshDir("two");
        browsefixture::writeJpeg(one + "/x.jpg", 8, 8);
        browsefixture::writeJpeg(two + "/y.jpg", 8, 8);
        // The three choices come about 50 ms apart, so each one arrives before the delay of the
        // previous one has run out.
        r.fb.ftvBrowse_FolderSelected(one);
        QTest::qWait(50);
        r.fb.ftvBrowse_FolderSelected(two);
        QTest::qWait(50);
        r.fb.ftvBrowse_FolderSelected(dir);
        // A choice raises the cancel flag at once, which stops a listing that is still running,
        // while the new listing itself waits for the timer.
        QCOMPARE(bCancelProcess, int16_t(-1));
        QCOMPARE(r.fb.listingsStarted(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(r.fb.listingsStarted(), 1, 2000);
        // Waits longer than the 200 ms delay once more, so a second listing left over from the
        // earlier choices would show up in the count.
        QTest::qWait(300);
        QCOMPARE(r.fb.listingsStarted(), 1);
        QCOMPARE(r.lv.Count(), 4);
        QCOMPARE(r.host.folderPanel, "Current Folder - " + dir);
        // A folder that does not exist changes only the current folder.
        r.fb.ftvBrowse_FolderSelected(dir + "/nowhere");
        QVERIFY(!r.fb.timerShowFiles().isActive());
        bCancelProcess = 0;
    }

    void refillWaitsForAnotherLongOperation()
    {
        Rig r(3);
        {
            // While this object lives, the program counts as busy. The inner braces end that state
            // at a known point.
            LongOperation running;  // say, a basket intake yielding
            r.fb.ftvBrowse_FolderSelected(dir);
            // Well past the 200 ms delay: the refill has come due but must not start yet.
            QTest::qWait(500);
            QCOMPARE(r.fb.listingsStarted(), 0);
        }
        // Nothing chooses the folder again, so the postponed refill has to start by itself once
        // the other operation has ended.
        QTRY_COMPARE_WITH_TIMEOUT(r.fb.listingsStarted(), 1, 2000);
        QCOMPARE(r.lv.Count(), 4);
    }

    void cancelKeepsRowsSoFar()
    {
        const QString many = testenv::freshDir("many");
        for (int i = 0; i < 10; ++i)
            browsefixture::writeJpeg(many + QString("/p%1.jpg").arg(i), 16, 12);
        Rig r(0);
        // The hook runs inside the listing loop, between two files, so the flag is raised while
        // the listing is under way.
        r.sink.onValue = [](int v) {
            if (v == 3)
                bCancelProcess = -1;  // as a click on the bar does during the yield
        };
        r.fb.subShowFilesInFolder(many);
        // Cancelled at value 3, the listing keeps p0 to p2, three of the ten files, with the three
        // pictures that belong to them.
        QCOMPARE(rowTitles(r.lv), (QStringList{"p0.jpg", "p1.jpg", "p2.jpg"}));
        QCOMPARE(r.ilFolder.Count(), 3);
        QVERIFY(!r.sink.visible);
        // A cancelled listing must tidy up like a finished one: the flag is lowered and the busy
        // state given back, or the next refill would go on waiting.
        QCOMPARE(bCancelProcess, int16_t(0));
        QVERIFY(!LongOperation::busy());
    }

    void refillDueDuringListingRunsAfterIt()
    {
        const QString first = testenv::freshDir("first"), second = testenv::freshDir("second");
        for (int i = 0; i < 6; ++i)
            browsefixture::writeJpeg(first + QString("/f%1.jpg").arg(i), 8, 8);
        browsefixture::writeJpeg(second + "/s.jpg", 8, 8);
        Rig r(3);
        // depth is above 0 only while the refill is triggered from inside the first listing, so
        // nested counts listings that began within another one.
        int nested = 0, depth = 0;
        r.host.onPanel = [&] {
            if (depth > 0)
                ++nested;
        };
        r.sink.onValue = [&](int v) {
            // The second condition keeps the hook from choosing again once the current folder is
            // already the second one.
            if (v == 2 && r.fb.strCurrentFolder != second) {
                ++depth;
                r.fb.ftvBrowse_FolderSelected(second);
                r.fb.timerShowFiles_Timer();  // the refill comes due inside the yield
                --depth;
            }
        };
        r.fb.subShowFilesInFolder(first);
        // No listing ran inside the other. The first one ended before the postponed one started,
        // so their rows cannot mix.
        QCOMPARE(nested, 0);
        // Two in all: the first, which was interrupted, and the one that followed. Both are over
        // when subShowFilesInFolder returns, with no wait for a timer.
        QCOMPARE(r.fb.listingsStarted(), 2);
        QCOMPARE(rowTitles(r.lv), QStringList{"s.jpg"});
        QCOMPARE(r.host.folderPanel, "Current Folder - " + second);
        QVERIFY(!r.fb.listing());
    }

    void viewButtons()
    {
        Rig r(0);
        r.fb.subShowFilesInFolder(dir);
        r.fb.lvFolder_ColumnClick(3);  // sort by size; each row must find its own picture again
        QCOMPARE(r.host.sorted, QList<int>{3});
        r.fb.cmdDetailFolder_Click();
        QCOMPARE(r.settings.view, 3);
        QCOMPARE(r.lv.SmallIcons(), &r.illvFolder);
        // In details the rows share one icon, so their own picture keys are replaced by its key.
        for (int i = 1; i <= r.lv.Count(); ++i)
            QCOMPARE(r.lv.Item(i)->SmallIcon(), r.illvFolder.Key(1));
        // Still "64 x 48", the text of the thumbnail listing, and not "64 X 48 X 24": the button
        // changed the icons and left the rows as they were.
        QCOMPARE(r.lv.Item(r.lv.find(dir + "/A.JPG")->Index())->SubItem(1), QString("64 x 48"));
        const int before = r.fb.listingsStarted();
        r.fb.cmdThumbnailFolder_Click();
        QCOMPARE(r.fb.listingsStarted(), before);  // no new listing
        QCOMPARE(r.settings.view, 0);
        // The picture is found by the row's own Key, not by its position. After the sort above,
        // positions would give rows the wrong pictures.
        for (int i = 1; i <= r.lv.Count(); ++i)
            QCOMPARE(r.lv.Item(i)->SmallIcon(), r.lv.Item(i)->Key());

        Rig d(3);
        d.fb.subShowFilesInFolder(dir);
        d.fb.cmdThumbnailFolder_Click();  // a details listing has no pictures: list again
        QCOMPARE(d.fb.listingsStarted(), 2);
        QCOMPARE(d.ilFolder.Count(), 4);  // the corrupt JPEG with its placeholder
    }

    void listEvents()
    {
        Rig r(3);
        // Key 13 is Enter, which adds to the basket. Key 1, used below, is what Ctrl+A sends, and
        // it selects the rows.
        int key = 13;
        r.fb.lvFolder_KeyPress(key);  // no rows: nothing
        QCOMPARE(r.host.added, 0);
        // Button 2 opens the folder menu, but not while the list is empty; the same call gives one
        // menu further down.
        r.fb.lvFolder_MouseUp(2, 0, {});
        QCOMPARE(r.host.menus, 0);

        r.fb.subShowFilesInFolder(dir);
        key = 1;
        r.fb.lvFolder_KeyPress(key);
        QCOMPARE(r.lv.SelectedCount(), 4);
        // A click on a row stores the number of selected rows in the flags and decides from it
        // whether the preview is skipped.
        r.fb.lvFolder_ItemClick(r.lv.Item(1));
        QCOMPARE(r.flags.intSelectedCount, int16_t(4));
        QVERIFY(r.flags.bSkipPreview);  // two or more selected rows keep the preview skipped
        r.lv.clearSelection();
        r.lv.setSelectedItem(r.lv.Item(2));
        r.fb.lvFolder_ItemClick(r.lv.Item(2));
        // With a single row selected, the preview is allowed again.
        QVERIFY(!r.flags.bSkipPreview);
        r.fb.lvFolder_KeyUp(40, 0);
        r.fb.lvFolder_KeyUp(65, 0);  // not an arrow
        // One entry so far: the arrow key showed the row, while the row click alone and the letter
        // key did not.
        QCOMPARE(r.host.shown, QStringList{dir + "/c.tif"});
        r.fb.lvFolder_MouseUp(1, 0, {});
        QCOMPARE(r.host.shown.size(), 2);
        // The window is laid out again with each item shown, hence 2 for the arrow key and the
        // mouse release.
        QCOMPARE(r.host.resizes, 2);
        r.fb.lvFolder_MouseUp(2, 0, {});
        QCOMPARE(r.host.menus, 1);
        key = 13;
        r.fb.lvFolder_KeyPress(key);
        r.fb.lvFolder_DblClick();
        // Enter and the double click each add once. The Enter on the empty list did not count.
        QCOMPARE(r.host.added, 2);
        r.fb.lvFolder_GotFocus();
        QCOMPARE(r.flags.strActiveList, QString("lvFolder"));
        // A drop raises the skip flag again, so the mouse release after it does not bring up a
        // preview.
        r.fb.lvFolder_OLEDragDrop();
        QVERIFY(r.flags.bSkipPreview);
        r.fb.lvFolder_MouseUp(1, 0, {});
        QCOMPARE(r.host.shown.size(), 2);  // skipped after the drop
    }
};

VT_QTEST_MAIN(tst_FolderBrowser)
#include "FolderBrowser_test.moc"
