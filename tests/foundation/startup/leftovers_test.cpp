// What a killed run leaves (a temporary file beside the file it was replacing, document spools and page
// files in the private temporary folder) goes at the next start, when no other instance runs; files of
// other names stay; a normal exit removes the private temporary folder.
#include "core/FileReplace.h"
#include "core/TempFolder.h"
#include "core/UnfinishedFiles.h"
#include "foundation/startup/Startup.h"
#include "platform/imagebox/documents/ColorFormat.h"
#include "platform/imagebox/documents/PdfDocument.h"
#include "platform/imagebox/documents/TiffDocument.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

// A run that is killed while it writes: a multipage TIFF and a PDF collected (their spools), a page file
// and a DevIL thumbnail in the private folder, and a file being replaced beside its target.
void killedRun(const QString& target)
{
    const pid_t child = ::fork();
    if (child == 0) {
        QImage page(300, 200, QImage::Format_RGB32);
        page.fill(qRgb(90, 120, 200));
        TiffDocument tiff;
        PdfDocument pdf;
        for (int i = 0; i < 2; ++i) {
            tiff.addPage(colorformat::toRaster(page, 0), TiffPageOptions{});
            pdf.addRaster(colorformat::toRaster(page, 0), 72, 72);
        }
        tempfolder::createExclusive(QStringLiteral("scan2_731.tif"));
        tempfolder::createExclusive(QStringLiteral("thumb.jpg"));
        filereplace::replace(target, [](const QString& tmp) {
            QFile f(tmp);
            if (f.open(QIODevice::WriteOnly))
                f.write("half of the new content");
            f.close();
            ::kill(::getpid(), SIGKILL);
        });
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
}

// Another instance: a process that holds the single-instance lock until it is killed.
pid_t otherInstance()
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        const char c = fncIsFirstInstance() ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    (void)!::read(ready[0], &c, 1);
    ::close(ready[0]);
    return c == 'y' ? child : -1;
}
}  // namespace

TEST(Leftovers, AKilledRunsFilesGoAtTheNextStartOfTheOnlyInstance)
{
    const QString dir = testenv::freshDir(QStringLiteral("leftovers"));
    const QString target = dir + QStringLiteral("/photo.jpg");
    writeFile(target, "the user's photo");
    // Names that are not the program's own stay wherever they are.
    writeFile(dir + QStringLiteral("/.photo.jpg.swp"), "an editor's");
    writeFile(dir + QStringLiteral("/.notes.tmp"), "another program's");
    const QString priv = tempfolder::path();
    writeFile(priv + QStringLiteral("/SavImg.tmp"), "a built program's, maybe running");
    writeFile(priv + QStringLiteral("/notes.txt"), "not ours");

    killedRun(target);
    const QStringList besideAfterKill = filesIn(dir);
    ASSERT_EQ(besideAfterKill.size(), 4) << besideAfterKill.join(u',').toStdString();
    const QStringList privateAfterKill = filesIn(priv);
    EXPECT_EQ(privateAfterKill.filter(QRegularExpression(QStringLiteral("^doc.*\\.tif$"))).size(), 1);
    EXPECT_EQ(privateAfterKill.filter(QRegularExpression(QStringLiteral("^pdfpages.*\\.bin$"))).size(), 1);
    EXPECT_TRUE(privateAfterKill.contains(QStringLiteral("scan2_731.tif")));
    EXPECT_TRUE(privateAfterKill.contains(QStringLiteral("thumb.jpg")));
    EXPECT_FALSE(unfinished::all().empty());

    // While another instance runs, a start removes nothing: the files may be that instance's.
    ScriptedInteraction ui;
    const pid_t other = otherInstance();
    ASSERT_GT(other, 0);
    EXPECT_FALSE(fncFormLoadStartUp());
    EXPECT_EQ(filesIn(dir), besideAfterKill);
    EXPECT_EQ(filesIn(priv), privateAfterKill);
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);

    // The only instance: the killed run's files go, every other file stays.
    EXPECT_TRUE(fncFormLoadStartUp());
    EXPECT_TRUE(holdsInstanceLock());
    EXPECT_EQ(filesIn(dir), (QStringList{QStringLiteral(".notes.tmp"), QStringLiteral(".photo.jpg.swp"),
                                         QStringLiteral("photo.jpg")}));
    EXPECT_EQ(readFile(target), QByteArray("the user's photo"));
    EXPECT_EQ(filesIn(priv), (QStringList{QStringLiteral("SavImg.tmp"), QStringLiteral("notes.txt")}));
    EXPECT_TRUE(unfinished::all().empty());

    // A normal exit removes the private folder; it stays while something not ours is in it.
    subShutdownRemoveTempFolder();
    EXPECT_TRUE(QFileInfo::exists(priv));
    QFile::remove(priv + QStringLiteral("/SavImg.tmp"));
    QFile::remove(priv + QStringLiteral("/notes.txt"));
    tempfolder::createUnique(QStringLiteral("doc"), QStringLiteral(".tif"));
    tempfolder::createExclusive(QStringLiteral("Saver.lst"));
    subShutdownRemoveTempFolder();
    EXPECT_FALSE(QFileInfo::exists(priv));
}
