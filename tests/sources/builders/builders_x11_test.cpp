// Each template built by the real writer from the embedded resource, run as its own process on the X
// server: it shows the first picture, reacts to the mouse and keyboard as designed, and ends.
#include "templates/payload/Payload.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include "sources/builders/modScreensaver.h"
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

// Qt Test runs the slots in the order they are declared, and that order matters: the preview test
// uses the fire.scr and the settings made by the screensaver test before it. The programs are
// judged from outside, by screen grabs, their exit and real input events.
class TstBuildersX11 : public QObject {
    Q_OBJECT

private:
    // Set in initTestCase, before any slot that builds a path from it.
    QString m_dir;

    QString picture(const QString& name, QColor c, QSize size = QSize(200, 150))
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(c);
        const QString p = m_dir + "/" + name;
        img.save(p, "PNG");
        return p;
    }

    // Grabs the whole screen, so it sees windows of other processes. The point indexes the grab's
    // pixels directly, which fits only a screen with a scale factor of 1.
    static QColor screenAt(QPoint p)
    {
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return shot.pixelColor(p);
    }

    // Compares channel by channel, so the small shifts of a JPEG pass, while red against blue
    // differs by 255 in two channels.
    static bool near(QColor a, QColor b, int tolerance = 40)
    {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
               && std::abs(a.blue() - b.blue()) <= tolerance;
    }

    static void xdotool(const QStringList& args)
    {
        QProcess x;
        x.setProcessChannelMode(QProcess::ForwardedChannels);
        x.start(QStringLiteral("xdotool"), args);
        // A failed check leaves only this helper; Qt Test marks the test as failed but the calling
        // slot goes on.
        QVERIFY2(x.waitForFinished(5000) && x.exitCode() == 0, qPrintable(args.join(' ')));
        // The event reaches another process, which needs a moment to act on it before the caller
        // looks at the result.
        QTest::qWait(300);
    }

    // The process ends within a few seconds (it may have ended already while the test waited).
    static bool ends(QProcess& p) { return p.state() == QProcess::NotRunning || p.waitForFinished(5000); }

    static QPoint centre() { return QGuiApplication::primaryScreen()->geometry().center(); }

    // Waits until the condition holds, up to the timeout.
    template <class F> static bool waitFor(F&& f, int ms = 8000)
    {
        // Only the pauses are counted, not the time the condition takes: 3000 ms means 30 checks,
        // 100 ms apart, and a last one after the loop.
        for (int waited = 0; waited < ms; waited += 100) {
            if (f())
                return true;
            QTest::qWait(100);
        }
        return f();
    }

    // Gives the program time to draw its first picture, then makes sure it did not quit at once,
    // so that a later check of its end means something.
    void settle(QProcess& p)
    {
        QVERIFY2(p.waitForStarted(5000), "program did not start");
        QTest::qWait(1500);
        QCOMPARE(p.state(), QProcess::Running);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_dir = testenv::freshDir("x11");
        // When this fails, Qt Test runs none of the test slots.
        QVERIFY(!QStandardPaths::findExecutable("xdotool").isEmpty());
    }

    void screensaverShowsThePictureAndEndsOnAClick()
    {
        const QString tpl = fncGetExtractPluginPath("SCREENSAVER");
        QVERIFY(!tpl.isEmpty());
        const QString out = m_dir + "/fire.scr";
        NullProgress progress;
        // The second row points to a file that does not exist. It is left out and the build goes
        // on, hence one entry below.
        subGenerateScreenSaver(tpl, out, false, {{"red", picture("r.png", Qt::red)}, {"gone", m_dir + "/none.png"}}, 90,
                               0, defaultJpegConverter(), progress);
        QCOMPARE(payload::readPayloadFile(out, payload::ReaderKind::Plain).Entries.size(), 1);
        {
            // Its own settings, under its own name: no music, a rare launch, the picture at once.
            QSettings s(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                            + "/Velmora Lumaveil/fire.ini",
                        QSettings::IniFormat);
            // The settings file shares the program's base name, fire. The enclosing block matters:
            // the settings are written out when the object is destroyed, before the program
            // starts.
            s.beginGroup("SETTINGS");
            s.setValue("PlayMusic", "0");
            s.setValue("LaunchRate", "5000");
            s.setValue("TailLength", "255");
            // 16711680 is 0xFF0000 with red in the lowest byte, so only blue is set.
            s.setValue("BgColor", "16711680");  // blue around the picture
        }
        QProcess p;
        p.start(out, {"/s"});
        settle(p);
        QVERIFY(near(screenAt(centre()), Qt::red));
        QVERIFY(near(screenAt(QPoint(10, 10)), Qt::blue));
        xdotool({"mousemove", "20", "20"});  // moving the mouse does not end it
        QCOMPARE(p.state(), QProcess::Running);
        xdotool({"click", "1"});
        QVERIFY(ends(p));
        QCOMPARE(p.exitCode(), 0);
    }

    void screensaverPreviewLivesInItsWindowAndGoesWithIt()
    {
        const QString out = m_dir + "/fire.scr";
        QVERIFY(QFile::exists(out));
        // On the heap because the test destroys it halfway, while the program is still drawing
        // into it.
        auto* host = new QWidget;
        host->setWindowFlags(Qt::FramelessWindowHint);
        // Without a frame and at the screen's origin, the window's middle is screen point (160,
        // 120), where the red picture is looked for.
        host->setGeometry(0, 0, 320, 240);
        host->setStyleSheet("background: black");
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host));
        QProcess p;
        // The window to draw into is passed as a decimal number.
        p.start(out, {"/p", QString::number(host->winId())});
        settle(p);
        QVERIFY(near(screenAt(QPoint(160, 120)), Qt::red));
        // The program leaves this text on the clipboard while its preview runs.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("Preview"));
        // Takes the native window away under the running program, which has to notice and end by
        // itself.
        delete host;
        QVERIFY(ends(p));
        // No usable window: ends at once.
        QProcess none;
        none.start(out, {"/p", "0"});
        QVERIFY(ends(none));
    }

    void bareTemplateShowsNothingAndEnds()
    {
        const QString tpl = fncGetExtractPluginPath("SCREENSAVER");
        const QString bare = m_dir + "/bare.scr";
        // QFile::copy does not overwrite, so a file left from an earlier run has to go first.
        QFile::remove(bare);
        QVERIFY(QFile::copy(tpl, bare));
        // The copy is started as a program, so its owner needs the right to execute it.
        QFile::setPermissions(bare, QFile::permissions(bare) | QFileDevice::ExeOwner);
        QProcess p;
        p.start(bare, {});
        QVERIFY(ends(p));
        QCOMPARE(p.exitCode(), 0);
        const QString card = m_dir + "/bare.exe";
        QFile::remove(card);
        QVERIFY(QFile::copy(fncGetExtractPluginPath("GREETING"), card));
        QFile::setPermissions(card, QFile::permissions(card) | QFileDevice::ExeOwner);
        p.start(card, {});
        QVERIFY(ends(p));
    }

    void greetingBurstsOnAClickAndEndsOnAKey()
    {
        const QString out = m_dir + "/hello.exe";
        // The window takes the picture's size, so its right edge lies 150 pixels from the centre
        // and the point 200 pixels out is beyond it.
        subMakeSingleScreensaver(fncGetExtractPluginPath("GREETING"), out, picture("b.png", Qt::blue, QSize(300, 200)),
                                 90, 0, false, defaultJpegConverter());
        QProcess p;
        p.start(out, {});
        settle(p);
        QVERIFY(near(screenAt(centre()), Qt::blue));
        // Outside the 300 x 200 window, centred on the screen, the screen stays as it was.
        QVERIFY(!near(screenAt(centre() + QPoint(200, 0)), Qt::blue, 10));
        // Unlike the screensaver, the greeting must survive a click.
        xdotool({"mousemove", QString::number(centre().x()), QString::number(centre().y()), "click", "1"});
        QCOMPARE(p.state(), QProcess::Running);
        xdotool({"key", "x"});
        QVERIFY(ends(p));
    }

    void slideshowStepsWithItsButtonsAndEndsOnADoubleClick()
    {
        ScriptedInteraction si;
        si.fileAnswers.push_back({m_dir + "/album", 1});
        // Colour 0 gives the black seen at (5, 5) below.
        SlideShowPayloadOptions = {0, 2};
        NullProgress progress;
        MkSlideShow(90, 0, {{"g", picture("g.png", Qt::green)}, {"m", picture("m.png", Qt::magenta)}},
                    defaultJpegConverter(), progress);
        QProcess p;
        p.start(m_dir + "/album.exe", {});
        settle(p);
        QVERIFY(near(screenAt(centre()), Qt::green));
        QVERIFY(near(screenAt(QPoint(5, 5)), Qt::black));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The buttons sit in a strip 260 pixels wide, centred at the bottom. On a 1280 x 1024
        // screen this gives x = 510 + 123 + 35 = 668 and y = 994.
        const QPoint next((screen.width() - 260) / 2 + 123 + 35, screen.height() - 30);
        xdotool({"mousemove", QString::number(next.x()), QString::number(next.y()), "click", "1"});
        // Polls instead of looking once, as the change of picture may take a while.
        QVERIFY(waitFor([&] { return near(screenAt(centre()), Qt::magenta); }, 3000));
        xdotool({"key", "Escape"});  // keys do nothing
        QCOMPARE(p.state(), QProcess::Running);
        // The pointer first leaves the button for the picture; two clicks 80 ms apart then count
        // as a double click.
        xdotool({"mousemove", QString::number(centre().x()), QString::number(centre().y()), "click", "--repeat", "2",
                 "--delay", "80", "1"});
        QVERIFY(ends(p));
        // "/P" ends at once without a window.
        QProcess preview;
        // A window number is passed, yet no preview is drawn for a slideshow.
        preview.start(m_dir + "/album.exe", {"/p", "123"});
        QVERIFY(ends(preview));
    }
};

// Supplies main for the class. The .moc file is included below because the class is declared in
// this source file, and its meta-object code is needed to link.
VT_QTEST_MAIN(TstBuildersX11)
#include "builders_x11_test.moc"
