/*
 * Runs a built screensaver from its command line to its exit, as settings dialog, full-screen show
 * or small preview. saverMain picks the mode, reads the payload and builds frmMain, whose
 * Form_Load must succeed before the window is shown. In the full-screen show Timer1 drives the
 * engine and repaints, Timer2 launches rockets and tmrShow changes picMain, the picture that the
 * next tick blends in. A preview uses just tmrShow and a scaled label. Clicks and keys reach
 * subEnd, whose ended signal leaves the event loop.
 */
#include "templates/saver/SaverWindow.h"
#include "core/Conversions.h"
#include "core/ErrorTrap.h"
#include "core/Interaction.h"
#include "core/OleColor.h"
#include "core/VbError.h"
#include "templates/saver/X11Window.h"
#include "templates/saver/frmSetting.h"
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QSoundEffect>
#include <QWindow>

namespace saver {

SurfaceWidget::SurfaceWidget(frmMain* owner) : QWidget(owner), m_owner(owner)
{
    // Qt does not clear the background of an opaque widget, so paintEvent has to cover the whole
    // area. It does, because Form_Load gives the widget and the engine's surface the same size.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Clicks fall through to the window, which ends the run; keys go to the window too.
    setFocusPolicy(Qt::NoFocus);
}

void SurfaceWidget::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.drawImage(e->rect(), m_owner->engine.surface(), e->rect());
}

// An empty random source falls back on m_rnd, which Form_Load seeds from the clock; a source
// passed in is unaffected by that seeding.
frmMain::frmMain(bool previewMode, QString ownFile, QVector<payload::PayloadEntry> entries, SaverSettings settings,
                 fireworks::Engine::RandomSource random)
    : engine(fireworks::Variant::Saver,
             random ? random : fireworks::Engine::RandomSource([this] { return m_rnd.next(); })),
      PreviewMode(previewMode), m_ownFile(std::move(ownFile)), m_entries(std::move(entries)), m_settings(settings)
{
    setWindowFlags(Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Velmora Lumaveil - Fireworks"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    picMainView = new QLabel(this);
    picMainView->hide();
    picMainView->setAttribute(Qt::WA_TransparentForMouseEvents);
    Picture1 = new SurfaceWidget(this);
    Timer1.setInterval(10);
    Timer2.setInterval(50);
    timerSound.setInterval(3000);
    connect(&Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
    connect(&Timer2, &QTimer::timeout, this, [this] { engine.launch(width(), height()); });
    connect(&tmrShow, &QTimer::timeout, this, [this] { fncShowNextImage(); });
    connect(&timerSound, &QTimer::timeout, this, [this] {
        // A request while the sound still plays is dropped.
        if (m_sound && !m_sound->isPlaying())
            m_sound->play();
    });
}

frmMain::~frmMain() = default;

QImage frmMain::loadPicture(const QString& file) const
{
    if (file.isEmpty())
        return {};
    // An unreadable file gives a null image, which stays null through the conversion; callers test
    // for that.
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// Returns false when there is no picture or the first one cannot be loaded, and saverMain then
// quits before showing anything. Call it once, before the window is shown.
bool frmMain::Form_Load()
{
    m_rnd.randomizeFromClock();
    engine.setSpeed(m_settings.RocketSpeed);
    const bool shapes[5] = {m_settings.ShowRegular != 0, m_settings.ShowSmiley != 0, m_settings.ShowStar != 0,
                            m_settings.ShowSpiral != 0, m_settings.ShowRandom != 0};
    engine.setShapes(shapes);
    Timer2.setInterval(m_settings.LaunchRate);
    tmrShow.setInterval(m_settings.Transition * 1000);
    Tag = QStringLiteral("0");
    if (m_entries.isEmpty())
        return false;
    picMain = loadPicture(templ::fncExtractImage(m_ownFile, m_entries[0]));
    if (picMain.isNull())
        return false;
    if (PreviewMode) {
        picMainView->move(0, 0);
        picMainView->show();
        Picture1->hide();
        Timer1.stop();
        Timer2.stop();
    } else {
        if (m_settings.PlayMusic == 1) {
            m_sound = new QSoundEffect(this);
            m_sound->setSource(QUrl(QStringLiteral("qrc:/SOUND/sound.wav")));
            timerSound.start();
        }
        if (m_settings.UseDesktop == 1) {
            // The desktop has to be grabbed while this window is still hidden, or the picture
            // would contain the screensaver itself.
            if (QScreen* s = QGuiApplication::primaryScreen())
                m_desktop = s->grabWindow(0);
        }
        engine.Rockets.clear();
        // Widget and surface keep the size of the first picture; a later one of another size is
        // stretched to it by the engine's blend.
        Picture1->resize(picMain.size());
        engine.resetSurface(picMain.size());
        engine.setTailLength(m_settings.TailLength);
        Timer1.start();
        Timer2.start();
    }
    // With a single picture there is nothing to change to, so tmrShow stays off.
    if (m_entries.size() > 1)
        tmrShow.start();
    return true;
}

void frmMain::subShowMainWindow()
{
    if (PreviewMode)
        return;
    // Without a window manager a full-screen request is not honoured: cover the screen ourselves.
    if (QScreen* s = QGuiApplication::primaryScreen())
        setGeometry(s->geometry());
    showFullScreen();
    // The focus request waits until the event loop runs and the window has had time to appear;
    // without focus no key press would reach keyPressEvent.
    QTimer::singleShot(100, this, [this] {
        activateWindow();
        setFocus();
    });
}

void frmMain::setPreviewSize(int w, int h)
{
    PreviewWidth = w;
    PreviewHeight = h;
}

void frmMain::subPaintPreview()
{
    if (PreviewWidth <= 0 || PreviewHeight <= 0)
        return;
    picMainView->setPixmap(QPixmap::fromImage(
        picMain.scaled(PreviewWidth, PreviewHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    picMainView->setGeometry(0, 0, PreviewWidth, PreviewHeight);
    picMainView->show();
}

QString frmMain::fncShowNextImage()
{
    ErrorTrap trap(QStringLiteral("fncShowNextImage"));
    try {
        if (Tag.isEmpty())
            Tag = QStringLiteral("0");
        trap.step(900);
        int index = conv::toInteger(Tag);
        trap.step(1000);
        Tag = QString::number(index + 1);
        trap.step(1010);
        // Tag holds the index of the current picture as text. With three pictures "0" goes to "1"
        // and "2", then "3" exceeds the last index 2 and wraps to "0".
        if (conv::toInteger(Tag) > m_entries.size() - 1)
            Tag = QStringLiteral("0");
        const QString path = templ::fncExtractImage(m_ownFile, m_entries.value(conv::toInteger(Tag)));
        trap.step(1020);
        QImage next = loadPicture(path);
        // picMain is replaced after this test, so a failed load never leaves a null picture for
        // the engine to blend.
        if (next.isNull())
            vbRaise(vb::errInvalidPicture);
        picMain = next;
        trap.step(1030);
        if (!PreviewMode) {
            trap.step(1040);
            // No repaint is needed here: the following Timer1 ticks blend the new picMain over the
            // old surface, so one picture fades into the next.
            subCenterPicture();
        } else {
            trap.step(1050);
            subPaintPreview();
        }
        return path;
    } catch (...) {
        // The step number last set in the trap is shown below the error text and tells where the
        // change failed.
        int32_t number = 0;
        QString description;
        describeException(std::current_exception(), number, description);
        MsgBox(description + QLatin1Char('\n') + QString::number(trap.line()), vbmsg::vbOKOnly,
               QStringLiteral("Velmora Lumaveil - Fireworks"));
        subEnd();
        return {};
    }
}

void frmMain::subCenterPicture()
{
    // A picture 800 wide in a window of 1920 starts at 560; one as wide as the window or wider is
    // pinned to 0 and loses its right side.
    const int left = Picture1->width() >= width() ? 0 : conv::roundHalfEven((width() - Picture1->width()) / 2.0);
    const int top = Picture1->height() >= height() ? 0 : conv::roundHalfEven((height() - Picture1->height()) / 2.0);
    Picture1->move(left, top);
}

void frmMain::subEnd()
{
    // In a preview clicks and keys must not end the program; the watch timer in saverMain does
    // that.
    if (PreviewMode)
        return;
    tmrShow.stop();
    Timer1.stop();
    Timer2.stop();
    Q_EMIT ended();
}

void frmMain::Timer1_Timer()
{
    engine.tick(picMain);
    Picture1->update();
    // Bright sparks go straight onto the window; last tick's are wiped by this repaint.
    QRect points;
    for (const auto& p : engine.windowPoints)
        points |= QRect(conv::roundHalfEven(p.pos.x()), conv::roundHalfEven(p.pos.y()), 1, 1);
    // The repaint covers the sparks of this tick and of the one before, otherwise old sparks would
    // stay on the window. The extra pixel on each side gives a margin for the drawn points.
    const QRect dirty = points | m_lastPoints;
    m_lastPoints = points;
    if (!dirty.isEmpty())
        update(dirty.adjusted(-1, -1, 1, 1));
}

void frmMain::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    if (!m_desktop.isNull())
        p.drawPixmap(e->rect(), m_desktop, e->rect());
    else
        p.fillRect(e->rect(), ole::toQColor(static_cast<uint32_t>(m_settings.BgColor)));
    for (const auto& pt : engine.windowPoints) {
        const uint32_t c = pt.color;
        // Spark colours are 0x00BBGGRR, so the lowest byte is red: 0x000000FF draws pure red.
        p.setPen(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        p.drawPoint(QPoint(conv::roundHalfEven(pt.pos.x()), conv::roundHalfEven(pt.pos.y())));
    }
}

void frmMain::resizeEvent(QResizeEvent*)
{
    if (!PreviewMode)
        subCenterPicture();
}

void frmMain::mouseReleaseEvent(QMouseEvent*) { subEnd(); }

void frmMain::keyPressEvent(QKeyEvent* e)
{
    // Keys without text, such as Shift or the arrows, do not end the run.
    if (!e->text().isEmpty())
        subEnd();
}

int32_t fncParsePreviewWindow(const QString& text)
{
    QString t = text.trimmed();
    // Characters are dropped from the front until the rest is a number: "/p 1234" ends as 1234. A
    // result of 0 means that no usable window was named.
    while (!t.isEmpty()) {
        if (conv::isNumeric(t)) {
            try {
                return conv::toLong(t);
            } catch (...) {
                return 0;
            }
        }
        t.remove(0, 1);
    }
    return 0;
}

int saverMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(true);
    const QString exe = QCoreApplication::applicationFilePath();
    templ::SingleInstance instance(exe);
    QClipboard* clip = QGuiApplication::clipboard();
    // A preview leaves the word "Preview" on the clipboard, which lets another copy start although
    // the lock is held. The text must be read before clip->clear() below removes it.
    if (instance.anotherIsRunning() && clip->text() != QLatin1String("Preview"))
        return 0;
    QStringList rest = QCoreApplication::arguments().mid(1);
    const QString commandLine = rest.join(QLatin1Char(' '));
    QStringList parts = commandLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // No argument means a full-screen run. Just two characters decide the mode, so "/p1234" and
    // "/P 1234" both select the preview.
    const QString first = parts.isEmpty() ? QStringLiteral("/S") : parts.first();
    clip->clear();
    const QString mode = first.left(2).toUpper();
    const QString appName = QFileInfo(exe).completeBaseName();
    const QString ownFile = templ::ownFilePath(QStringLiteral(".scr"));

    // The dialog comes before the payload is read, so the settings can be changed even if the
    // program carries no pictures.
    if (mode == QLatin1String("/C")) {
        auto store = openSaverSettings(appName);
        frmSetting dlg(*store);
        dlg.show();
        dlg.exec();
        return 0;
    }
    if (mode != QLatin1String("/S") && mode != QLatin1String("/P"))
        return 0;
    const bool preview = mode == QLatin1String("/P");
    QSize previewSize;
    WId parentId = 0;
    if (preview) {
        clip->clear();
        clip->setText(QStringLiteral("Preview"));
        // Going through uint32_t keeps a negative 32-bit result from being sign-extended into a
        // wider WId.
        parentId = static_cast<WId>(static_cast<uint32_t>(fncParsePreviewWindow(commandLine.trimmed().toLower())));
        if (parentId == 0)
            return 0;
        previewSize = x11::clientSize(parentId);
        if (previewSize.isEmpty())
            return 0;  // not a window we can show in
    }
    const payload::ReadResult payload = payload::readPayloadFile(ownFile, payload::ReaderKind::Plain);
    if (payload.status != payload::ReadStatus::Ok || payload.Entries.isEmpty())
        return 0;
    auto store = openSaverSettings(appName);
    frmMain w(preview, ownFile, payload.Entries, readSaverSettings(*store, false));
    QObject::connect(&w, &frmMain::ended, &app, [] { QCoreApplication::exit(0); });
    if (!w.Form_Load())
        return 0;
    if (preview) {
        w.setAttribute(Qt::WA_NativeWindow);
        // winId() forces the native window into existence; windowHandle() would be null without
        // it. The parent is set before show(), so the preview does not first appear as a window of
        // its own.
        w.winId();
        QWindow* parentWindow = QWindow::fromWinId(parentId);
        w.windowHandle()->setParent(parentWindow);
        w.setGeometry(0, 0, previewSize.width(), previewSize.height());
        // subPaintPreview returns without drawing until it has a size, so this has to come before
        // it.
        w.setPreviewSize(previewSize.width(), previewSize.height());
        w.show();
        w.subPaintPreview();
        // The preview has no ending of its own: it goes when the window it lives in goes.
        auto* watch = new QTimer(&w);
        QObject::connect(watch, &QTimer::timeout, &app, [parentId] {
            if (!x11::windowExists(parentId))
                QCoreApplication::exit(0);
        });
        watch->start(250);
    } else {
        w.subShowMainWindow();
    }
    return app.exec();
}

}  // namespace saver
