/*
 * Follows one run of the main window from construction to close and then checks what is left on
 * disk. Settings are loaded when the window is constructed and written when it closes, so the ini
 * file is read only after the window's scope has ended.
 */
#include "foundation/files/FileHelpers.h"
#include "core/Globals.h"
#include "core/LongOperation.h"
#include "tests/support/ScriptedInteraction.h"
#include "foundation/settings/Settings.h"
#include "tests/support/TestEnv.h"
#include "mainwindow/shell/frmMain.h"
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

class tst_frmMain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void closeWritesEverySettingAndDeletesTempPages()
    {
        ScriptedInteraction seam;
        const QString ini = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                            + QStringLiteral("/Korvane Imaging/Velmora Tessivo Free.ini");
        // Without an old file, the keys found later were all written by this close.
        QFile::remove(ini);
        const QString dir = testenv::freshDir(QStringLiteral("shell"));
        const QString page = dir + QStringLiteral("/page.tif"), other = dir + QStringLiteral("/other.tif");
        for (const QString& p : {page, other}) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        {
            frmMain w;
            QCOMPARE(FolderSettings.ThumbnailWidth, int16_t(55));  // loaded at start
            SaveSettings.AppendMode = 1;
            // Only the first of the two files is listed as a temporary page; the other must
            // survive.
            TempPageFiles << page;
            w.show();
            {
                LongOperation op;  // no shutdown under a running operation
                // The refused close sets the cancel flag to -1 instead, and the second attempt
                // succeeds once op is gone.
                QVERIFY(!w.close());
                QCOMPARE(bCancelProcess, int16_t(-1));
            }
            QVERIFY(w.close());
        }
        QVERIFY(seam.modalTitles.isEmpty());
        QSettings s(ini, QSettings::IniFormat);
        // Every key of the table, and the window's geometry in its own key.
        QCOMPARE(s.allKeys().size(), qsizetype(settingsstore::table().size()) + 1);
        QVERIFY(s.contains(QStringLiteral("Window/Geometry")));
        QCOMPARE(s.value(QStringLiteral("Save/AppendMode")).toString(), QStringLiteral("1"));
        QVERIFY(!QFile::exists(page));
        QVERIFY(QFile::exists(other));
        QVERIFY(TempPageFiles.isEmpty());
    }
};

VT_QTEST_MAIN(tst_frmMain)
#include "frmMain_test.moc"
