// The metadata panel on phone and camera photos (HEIC, AVIF, DNG): their EXIF is listed, without edit
// marks, and every command that would write refuses with its reason before any dialog, leaving the box's
// metadata and the file as they were. Saving the EXIF as a side file still works.
#include "foundation/imaging/LoadPic.h"
#include "tests/mainwindow/metadatapanel/metadatapanel_fixture.h"
#include "tests/support/CameraSamples.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QCryptographicHash>
#include <QFile>
#include <gtest/gtest.h>

using namespace panelfixture;

namespace {

QByteArray digest(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

const camerasamples::Set& samples()
{
    static const camerasamples::Set s = camerasamples::writeSet(testenv::freshDir(QStringLiteral("camera-panel")));
    return s;
}

// What the preview does for a file the control cannot load itself: LoadPic, then the lists.
void show(PanelRig& r, const QString& path)
{
    r.box.ImgBitmapHandle(LoadPic(path, 0, -1, -1, 0xFFFFFF));
    r.box.Tag = path;
    r.host.shown = path;
    r.panel.clearLists();
    r.panel.readExifInfo(path);
}

TEST(CameraPhotosPanel, ExifIsListedAndEveryWriteIsRefused)
{
    ASSERT_TRUE(samples().ok);
    for (const QString& path : {samples().heic, samples().avif, samples().turnedDng}) {
        SCOPED_TRACE(path.toStdString());
        ScriptedInteraction seam;
        PanelRig r;
        show(r, path);
        ListItem* make = r.exifRow(QStringLiteral("Make"));
        ASSERT_TRUE(make);
        EXPECT_EQ(make->SubItem(1), QString(camerasamples::kMake));
        ASSERT_TRUE(r.exifRow(QStringLiteral("DateTimeOriginal")));
        EXPECT_EQ(make->SmallIcon(), QString());
        const QByteArray before = digest(path);
        const int tags = r.box.ImgExifCount();

        const struct {
            const char* name;
            std::function<void()> command;
        } commands[] = {
            {"edit", [&] { r.selectExif(QStringLiteral("Make")), r.panel.cmdEXIFBar_Click(0); }},
            {"double click", [&] { r.selectExif(QStringLiteral("Artist")), r.panel.lvExif_DblClick(); }},
            {"add", [&] { r.tab = 0, r.panel.cmdEXIFBar_Click(1); }},
            {"delete", [&] { r.selectExif(QStringLiteral("Model")), r.panel.cmdEXIFBar_Click(2); }},
            {"clear EXIF", [&] { r.tab = 0, r.panel.cmdEXIFBar_Click(3); }},
            {"open side file", [&] { r.panel.cmdEXIFBar_Click(4); }},
            {"clear IPTC", [&] { r.tab = 1, r.panel.cmdIPTCBar_Click(4); }},
        };
        for (const auto& c : commands) {
            SCOPED_TRACE(c.name);
            seam.messages.clear();
            c.command();
            ASSERT_EQ(seam.messages.size(), 1u);
            EXPECT_TRUE(seam.messages.back().prompt.contains(QStringLiteral("read-only")))
                << seam.messages.back().prompt.toStdString();
            EXPECT_TRUE(seam.modalTitles.isEmpty());
            EXPECT_TRUE(seam.fileRequests.empty());
            EXPECT_EQ(r.box.ImgExifCount(), tags);
            EXPECT_EQ(digest(path), before);
        }
        EXPECT_EQ(r.exifRow(QStringLiteral("Make"))->SubItem(1), QString(camerasamples::kMake));

        // The EXIF goes into a side file all the same: reading it changes nothing.
        const QString side = testenv::freshDir(QStringLiteral("camera-side")) + QStringLiteral("/exif.xiff");
        FileDialogResult answer;
        answer.fileName = side;
        seam.fileAnswers.push_back(answer);
        seam.messages.clear();
        r.panel.cmdEXIFBar_Click(5);
        EXPECT_TRUE(QFile::exists(side));
        EXPECT_TRUE(QFile(side).size() > 0);
        EXPECT_EQ(digest(path), before);
    }
}

}
