// The window at twice the scale and in a dark palette: every picture button's icon is drawn from its
// scalable picture at the device pixel ratio (the same pixels as the picture rendered at that size, so
// neither blurred nor clipped), and in a dark palette the icons, the captions and the scan window's
// banner stay readable. Screenshots: <build>/artifacts/appearance_scale2.png, appearance_dark.png,
// appearance_dark_twain.png.
#include "controls/picturebuttons/ButtonIcons.h"
#include "mainwindow/acquisition/DialogBanner.h"
#include "mainwindow/shell/frmMain.h"
#include "platform/filesystem/FileSystemObject.h"
#include "platform/listview/ListView.h"
#include "mainwindow/browse/FolderBrowser.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <cmath>

namespace {
// Before the application exists: the whole program drawn at twice the scale.
const bool kScaled = [] {
    // Set while static objects are initialised, which is before main creates the application. Qt
    // reads the factor when the application starts, so setting it in initTestCase would come too
    // late.
    qputenv("QT_SCALE_FACTOR", "2");
    return true;
}();

// Relative luminance and contrast ratio as WCAG 2 defines them.
double luminance(QColor c)
{
    // Undoes the sRGB encoding of one channel before the weights are applied: a stored 0.5 is only
    // about 0.21 of full light.
    auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}
// The order of the two colours does not matter, as the lighter one always goes on top. The result
// runs from 1 for equal colours to 21 for black on white (1.05 / 0.05).
double contrast(QColor a, QColor b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Result of one comparison. With no opaque pixel found, `mean` stays an invalid colour, so callers
// check `opaque` along with it.
struct IconCheck {
    int opaque = 0;      // opaque pixels of the picture rendered at the device size
    int different = 0;   // of those, how many the button shows otherwise
    bool inside = true;  // the icon lies inside the button
    QColor mean;         // the icon's colour as shown
};

// The button as drawn against its icon rendered directly at the button's pixel ratio.
IconCheck checkIcon(QPushButton* b, QLabel* holder)
{
    IconCheck r;
    const qreal dpr = b->devicePixelRatioF();
    const QImage shown = b->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // A disabled button draws its icon in another colour, so the reference has to be made in the
    // same mode.
    const QIcon::Mode mode = b->isEnabled() ? QIcon::Normal : QIcon::Disabled;
    const QImage ref =
        fncPictureIcon(holder).pixmap(QSize(16, 16), dpr, mode).toImage().convertToFormat(QImage::Format_ARGB32);
    // Where the button paints its icon: 5 logical pixels from the left, and centred for a height
    // of 16. At ratio 2 and a button height of 26 both come to 10 device pixels. These numbers
    // must follow the button's own drawing, or the two pictures are compared out of step.
    const int x0 = qRound(5 * dpr), y0 = qRound(qRound(b->height() / 2.0 - 8) * dpr);
    r.inside = x0 + ref.width() <= shown.width() && y0 >= 0 && y0 + ref.height() <= shown.height();
    double red = 0, green = 0, blue = 0;
    for (int y = 0; y < ref.height(); ++y)
        for (int x = 0; x < ref.width(); ++x) {
            const QColor want = ref.pixelColor(x, y);
            // Partly transparent edge pixels are mixed with the button face and cannot match the
            // reference. Pixels beyond the grabbed picture are skipped too; `inside` already
            // reports that case.
            if (want.alpha() < 255 || x0 + x >= shown.width() || y0 + y >= shown.height())
                continue;
            const QColor got = shown.pixelColor(x0 + x, y0 + y);
            ++r.opaque;
            // The average is taken from the button as drawn, not from the reference, because the
            // contrast check is about what the user sees.
            red += got.redF();
            green += got.greenF();
            blue += got.blueF();
            // A difference of up to 3 of 255 in a channel is accepted as rounding.
            if (std::abs(got.red() - want.red()) > 3 || std::abs(got.green() - want.green()) > 3
                || std::abs(got.blue() - want.blue()) > 3)
                ++r.different;
        }
    if (r.opaque)
        r.mean = QColor::fromRgbF(float(red / r.opaque), float(green / r.opaque), float(blue / r.opaque));
    return r;
}

QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(45, 45, 48));
    p.setColor(QPalette::WindowText, QColor(230, 230, 230));
    p.setColor(QPalette::Base, QColor(30, 30, 32));
    p.setColor(QPalette::AlternateBase, QColor(50, 50, 54));
    p.setColor(QPalette::Text, QColor(230, 230, 230));
    p.setColor(QPalette::Button, QColor(60, 60, 64));
    p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    p.setColor(QPalette::BrightText, QColor(255, 255, 255));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    p.setColor(QPalette::Mid, QColor(80, 80, 84));
    p.setColor(QPalette::Dark, QColor(25, 25, 27));
    p.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
    p.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
    // A colour set without a group applies to all groups, so the disabled ones have to come after
    // the general ones or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(130, 130, 130));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(130, 130, 130));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(130, 130, 130));
    return p;
}

// Brings up a main window with the folder listed and its first picture in the preview. The outcome
// is kept in `ready` for the test to verify, because a failed QVERIFY inside the constructor would
// only leave the constructor and let the test run on.
struct Shown {
    explicit Shown(const QString& folder)
    {
        FileSystem = filesystemobject::create();
        w = std::make_unique<frmMain>();
        w->subSetupBrowseAndPreview();
        w->resize(1000, 700);
        w->show();
        ready = QTest::qWaitForWindowExposed(w.get());
        w->subResize();
        w->ftvBrowse_FolderSelected(folder);
        // Waits up to five seconds for both files to be listed and the listing to end. The wait
        // comes first in the expression so that it runs in any case, while an earlier failure to
        // show the window is still kept.
        ready = QTest::qWaitFor([&] { return w->lvFolder->Count() == 2 && !w->fncFolderBrowser()->listing(); }, 5000)
                && ready;
        // Rows count from 1, so this is the first file.
        w->subShowItem(w->lvFolder->Item(1));
        // Lets the event loop run, so that pending layout and painting are done before the buttons
        // are grabbed.
        QTest::qWait(300);
    }
    // Each button is paired with the label that holds its picture, from which checkIcon renders
    // the reference. A wrong pair would show up as differing pixels.
    QList<std::pair<QPushButton*, QLabel*>> pictureButtons() const
    {
        return {{w->cmdPreviewPrint, w->picPreviewPrint}, {w->cmdPreviewPrevious, w->picPreviewPrevious},
                {w->cmdPreviewNext, w->picPreviewNext},   {w->cmdSaveAs, w->picSaveMultiPage},
                {w->cmdAddToQueue, w->picAddToQueue},     {w->cmdPages[3], w->IconEditbar[3]},
                {w->cmdEXIFBar[0], w->picMetadataEdit},   {w->cmdThumbnailFolder, w->picThumbnailFolder},
                {w->cmdTwainAcquire, w->picTwainAcquire}, {w->cmdBrowseSettings, w->picBrowseSettings}};
    }
    std::unique_ptr<frmMain> w;
    bool ready = false;
};
}

// The order of the slots matters: the dark test changes style and palette for the whole
// application and does not set them back, so the sharpness test runs first with the default look.
class tst_appearance_x11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(kScaled);
        folder = testenv::freshDir("look");
        // Exactly two pictures, because Shown waits until the list has two rows.
        testenv::writeTestPicture(folder + "/a.jpg", 800, 600, QColor(30, 90, 200), "JPEG");
        testenv::writeTestPicture(folder + "/b.png", 600, 800, QColor(200, 60, 40), "PNG");
    }

    void sharpAtTwiceTheScale()
    {
        ScriptedInteraction seam;
        Shown s(folder);
        QVERIFY(s.ready);
        // Confirms that the scale factor took effect; at ratio 1 the sharpness check would say
        // nothing about scaled icons.
        QCOMPARE(s.w->devicePixelRatioF(), 2.0);
        for (auto [button, holder] : s.pictureButtons()) {
            const IconCheck c = checkIcon(button, holder);
            QVERIFY2(c.inside, qPrintable(button->objectName()));
            // An empty picture has no differing pixels and would pass the next check. At this
            // scale the icon covers 32 by 32 pixels, so 40 is a low bar.
            QVERIFY2(c.opaque > 40, qPrintable(button->objectName()));
            // At most 2 percent may differ, in whole numbers: 300 opaque pixels allow 6, and fewer
            // than 50 allow none.
            QVERIFY2(c.different <= c.opaque / 50,
                     qPrintable(button->objectName() + QString(" %1 of %2 differ").arg(c.different).arg(c.opaque)));
        }
        s.w->grab().save(testenv::artifactsDir() + "/appearance_scale2.png");
    }

    void readableInADarkPalette()
    {
        ScriptedInteraction seam;
        // Fusion takes its colours from the palette, which native styles may partly ignore. Style
        // and palette are set before the window is built, so its icons are made for the dark
        // colours.
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        QApplication::setPalette(darkPalette());
        Shown s(folder);
        QVERIFY(s.ready);
        const QColor face = QApplication::palette().color(QPalette::Button);
        int enabled = 0;
        for (auto [button, holder] : s.pictureButtons()) {
            if (!button->isEnabled())
                continue;  // drawn in the disabled colour, as the disabled captions are
            ++enabled;
            const IconCheck c = checkIcon(button, holder);
            // 4.5 is the WCAG minimum for normal text, applied here to the icon's average colour
            // against the button face.
            QVERIFY2(c.opaque > 40 && contrast(c.mean, face) > 4.5,
                     qPrintable(button->objectName() + " " + c.mean.name()));
        }
        // Disabled buttons are skipped, so at least six of the ten must remain or the loop would
        // have checked too little.
        QVERIFY(enabled >= 6);
        s.w->grab().save(testenv::artifactsDir() + "/appearance_dark.png");

        // The scan window's banner: text on it as readable as on a text field.
        QWidget host;
        const DialogBanner b = makeDialogBanner(&host, "Twain Devices", "Acquire images");
        const QColor back = b.frame->palette().color(QPalette::Window);
        // The background must itself be dark; good contrast alone would also be met by a light
        // banner with dark text.
        QVERIFY2(luminance(back) < 0.3, qPrintable(back.name()));
        QVERIFY(contrast(b.heading->palette().color(QPalette::WindowText), back) > 4.5);
        // Queued before the call that opens the scan window, since that call does not return until
        // the dialog is answered. The handler only takes a screenshot, and a dialog that does not
        // appear is closed without one.
        seam.modalHandlers.push_back([](QDialog& d) {
            d.show();
            if (!QTest::qWaitForWindowExposed(&d))
                return int(QDialog::Rejected);
            QTest::qWait(200);
            d.grab().save(testenv::artifactsDir() + "/appearance_dark_twain.png");
            return int(QDialog::Rejected);
        });
        s.w->subShowTwain();
        seam.modalHandlers.push_back([](QDialog& d) {
            d.show();
            if (!QTest::qWaitForWindowExposed(&d))
                return int(QDialog::Rejected);
            QTest::qWait(200);
            d.grab().save(testenv::artifactsDir() + "/appearance_dark_settings.png");
            return int(QDialog::Rejected);
        });
        s.w->subShowSettings();
    }

private:
    QString folder;
};

VT_QTEST_MAIN(tst_appearance_x11)
#include "appearance_x11_test.moc"
