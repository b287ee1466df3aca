// The private temporary folder when its name is already taken by somebody else.
#include "core/TempFolder.h"
#include "tests/support/TestEnv.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The destructor resets the base on every way out of a test, including a skip or a failed ASSERT,
// so the next test does not inherit this one's folder. The tests create their obstacle at usual,
// so it must spell the same name that path() tries first.
struct Taken {
    QString base = testenv::freshDir(QStringLiteral("tempfolder"));
    QString usual = base + QStringLiteral("/velmora-tessivo-") + QString::number(::getuid());
    ~Taken() { tempfolder::setBaseForTesting(QString()); }
};

// Uses lstat, so a link left at the returned path would fail the directory check instead of being
// followed to its target.
void expectFreshPrivate(const Taken& t, const QString& got)
{
    EXPECT_NE(got, t.usual);
    EXPECT_TRUE(got.startsWith(t.usual + u'-')) << got.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(got).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    const QString file = tempfolder::createExclusive(QStringLiteral("page.tif"));
    EXPECT_EQ(file, got + QStringLiteral("/page.tif"));
    EXPECT_EQ(tempfolder::path(), got);  // the same fresh folder from then on
}

}

TEST(TempFolder, NameTakenByAnotherOwnerGivesAFreshPrivateFolder)
{
    Taken t;
    // The umask cuts the mode given to mkdir, hence the separate chmod further down.
    ASSERT_EQ(::mkdir(QFile::encodeName(t.usual).constData(), 0777), 0);
    if (::chown(QFile::encodeName(t.usual).constData(), ::getuid() + 4242, ::getgid() + 4242) != 0)
        GTEST_SKIP() << "cannot give the folder to another owner here";
    ::chmod(QFile::encodeName(t.usual).constData(), 0777);
    // Set only after the name is taken, so path() is first asked with the obstacle in place.
    tempfolder::setBaseForTesting(t.base);
    expectFreshPrivate(t, tempfolder::path());
    struct stat st {};
    ::lstat(QFile::encodeName(t.usual).constData(), &st);
    EXPECT_EQ(st.st_uid, ::getuid() + 4242);  // the other owner's folder is left alone
    EXPECT_TRUE(QDir(t.usual).isEmpty());
}

TEST(TempFolder, NameTakenByALinkOrAFileGivesAFreshPrivateFolder)
{
    for (int kind = 0; kind < 2; ++kind) {
        Taken t;
        const QString elsewhere = testenv::freshDir(QStringLiteral("tempfolder-elsewhere"));
        // The link leads to a folder this user owns, so a check that followed it would accept it.
        if (kind == 0)
            ASSERT_TRUE(QFile::link(elsewhere, t.usual));
        else
            ASSERT_TRUE(QFile(t.usual).open(QIODevice::WriteOnly));
        tempfolder::setBaseForTesting(t.base);
        expectFreshPrivate(t, tempfolder::path());
        // Had the link been followed, page.tif from expectFreshPrivate would lie here.
        EXPECT_TRUE(QDir(elsewhere).isEmpty());
    }
}

TEST(TempFolder, OwnFolderIsKeptAndMadePrivate)
{
    Taken t;
    ASSERT_EQ(::mkdir(QFile::encodeName(t.usual).constData(), 0755), 0);
    tempfolder::setBaseForTesting(t.base);
    EXPECT_EQ(tempfolder::path(), t.usual);
    struct stat st {};
    ::lstat(QFile::encodeName(t.usual).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}
