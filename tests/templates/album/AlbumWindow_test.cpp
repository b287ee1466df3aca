// The slideshow window as its Part has it: it starts paused on the first picture, and a picture is shown
// at its own size, centred when smaller than the window and cut off at the right and bottom when larger.
#include "templates/album/AlbumWindow.h"
#include "tests/support/TestEnv.h"
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTest>

class TstAlbumWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsPausedAndShowsPicturesUnscaled()
    {
        const QString dir = testenv::freshDir(QStringLiteral("album"));
        const QString own = dir + QStringLiteral("/show.exe");
        QByteArray bytes;
        QVector<payload::PayloadEntry> entries;
        for (QSize size : {QSize(4000, 3000), QSize(100, 60)}) {
            QImage img(size, QImage::Format_RGB32);
            img.fill(Qt::red);
            QByteArray png;
            QBuffer buf(&png);
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "PNG");
            entries.push_back({QStringLiteral("p%1").arg(entries.size()), int32_t(bytes.size()), int32_t(png.size())});
            bytes += png + '\0';  // an entry is read with one byte more than its size
        }
        QFile f(own);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();

        payload::PayloadOptions options;
        options.Interval = 4;
        album::frmMain w(own, entries, options);
        w.Form_Load();
        w.resize(800, 600);
        w.showImage(0);
        QVERIFY(!w.tmrShow.isActive());
        QVERIFY(!w.cmdPlay->isHidden());
        QVERIFY(w.cmdPause->isHidden());
        QCOMPARE(w.PicLoader->size(), QSize(4000, 3000));
        QCOMPARE(w.PicLoader->pos(), QPoint(0, 0));

        QString failure;
        connect(&w, &album::frmMain::failed, this, [&](const QString& d) { failure = d; });
        w.cmdNext_Click();
        QCOMPARE(failure, QString());
        QCOMPARE(w.PicLoader->size(), QSize(100, 60));
        QCOMPARE(w.PicLoader->pos(), QPoint(350, 270));

        w.cmdPlay_Click();
        QVERIFY(w.tmrShow.isActive());
        QCOMPARE(w.tmrShow.interval(), 4000);
        QCOMPARE(w.index(), 1);  // the next picture comes only after one interval
    }
};

VT_QTEST_MAIN(TstAlbumWindow)
#include "AlbumWindow_test.moc"
