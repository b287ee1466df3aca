/*
 * Shows one picture in a window of its own size and sets off fireworks on it. Form_Load has to
 * succeed before the window is shown, since it gives the engine its surface and fixes the size. A
 * click starts Timer1, whose ticks advance the engine, blend picMain back in and request a repaint
 * from the engine's surface. A double-click or a key with text goes to subEnd, which stops the
 * timers and emits ended.
 */
#include "templates/card/CardWindow.h"
#include "core/Conversions.h"
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QSoundEffect>

namespace card {

// The lambda captures this and reads m_rnd later: m_rnd is constructed after engine, which works
// because the Engine constructor draws no random number.
frmMain::frmMain(QString ownFile, QVector<payload::PayloadEntry> entries, fireworks::Engine::RandomSource random)
    : engine(fireworks::Variant::Card,
             random ? random : fireworks::Engine::RandomSource([this] { return m_rnd.next(); })),
      m_ownFile(std::move(ownFile)), m_entries(std::move(entries))
{
    setWindowFlags(Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Velmora Lumaveil"));
    // Qt then skips clearing the background, which paintEvent covers completely anyway.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    Timer1.setInterval(10);
    connect(&Timer1, &QTimer::timeout, this, [this] {
        engine.tick(picMain);
        update();
    });
    connect(&Timer2, &QTimer::timeout, this, [this] { engine.launchAt(ClickX, ClickY); });
}

bool frmMain::Form_Load()
{
    Timer1.stop();
    Timer2.stop();
    Timer2.setInterval(100);
    if (m_entries.isEmpty())
        return false;
    const QString file = templ::fncExtractImage(m_ownFile, m_entries[0]);
    picMain = file.isEmpty() ? QImage() : QImage(file).convertToFormat(QImage::Format_RGB32);
    if (picMain.isNull())
        return false;
    // The sparks change the engine's surface, while picMain stays untouched as the picture that
    // each tick blends back in.
    engine.setSurface(picMain);
    setFixedSize(picMain.size());
    m_sound = new QSoundEffect(this);
    m_sound->setSource(QUrl(QStringLiteral("qrc:/SOUND/sound.wav")));
    return true;
}

void frmMain::subShowMainWindow()
{
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
    show();
    QTimer::singleShot(100, this, [this] {
        activateWindow();
        setFocus();
    });
}

void frmMain::subPlaySound()
{
    // A click while the sound still plays does not start it again.
    if (m_sound && !m_sound->isPlaying())
        m_sound->play();
}

void frmMain::Picture1_Click()
{
    // The timer runs on after the burst so that the sparks can fade. launchAt reuses the one
    // current rocket, so a click during a burst replaces it.
    Timer1.start();
    engine.launchAt(ClickX, ClickY);  // Timer2's handler, run once
    subPlaySound();
}

void frmMain::subEnd()
{
    Timer1.stop();
    Timer2.stop();
    Q_EMIT ended();
}

void frmMain::paintEvent(QPaintEvent* e)
{
    // The surface covers the whole window, so the sparks of the bright phase stay hidden under it.
    QPainter p(this);
    p.drawImage(e->rect(), engine.surface(), e->rect());
}

void frmMain::mousePressEvent(QMouseEvent* e)
{
    ClickX = conv::roundHalfEven(e->position().x());
    ClickY = conv::roundHalfEven(e->position().y());
    m_pressed = true;
}

void frmMain::mouseReleaseEvent(QMouseEvent* e)
{
    // The release that follows a double-click finds m_pressed false and launches nothing.
    if (m_pressed && rect().contains(e->position().toPoint()))
        Picture1_Click();
    m_pressed = false;
}

void frmMain::mouseDoubleClickEvent(QMouseEvent*)
{
    m_pressed = false;
    subEnd();
}

void frmMain::keyPressEvent(QKeyEvent* e)
{
    // Keys without text, such as Shift or the arrows, leave the greeting open.
    if (!e->text().isEmpty())
        subEnd();
}

int cardMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    templ::SingleInstance instance(QCoreApplication::applicationFilePath());
    if (instance.anotherIsRunning())
        return 0;
    const QString ownFile = templ::ownFilePath(QStringLiteral(".exe"));
    const payload::ReadResult payload = payload::readPayloadFile(ownFile, payload::ReaderKind::Plain);
    // A missing, broken or empty payload ends the program without a message.
    if (payload.status != payload::ReadStatus::Ok || payload.Entries.isEmpty())
        return 0;
    frmMain w(ownFile, payload.Entries);
    QObject::connect(&w, &frmMain::ended, &app, [] { QCoreApplication::exit(0); });
    if (!w.Form_Load())
        return 0;
    w.subShowMainWindow();
    return app.exec();
}

}  // namespace card
