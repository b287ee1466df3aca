/*
 * Plays the pictures of a payload as a full-screen slideshow. albumMain decides from the arguments
 * whether to run, reads the entries and loads the first picture before the window appears. After
 * that Previous, Next and the timer go through step, which moves the index held in Tag, wraps at
 * both ends and calls showImage. A picture that fails there stops the timer and emits failed,
 * while Exit and a double-click emit ended; albumMain turns either signal into the end of the
 * event loop.
 */
#include "templates/album/AlbumWindow.h"
#include "core/Conversions.h"
#include "core/ErrorTrap.h"
#include "core/Interaction.h"
#include "core/OleColor.h"
#include "templates/payload/TemplateSupport.h"
#include "core/VbError.h"
#include <QApplication>
#include <QMouseEvent>
#include <QScreen>

namespace album {

namespace {
const QString kTitle = QStringLiteral("Velmora Lumaveil");
}

PictureButton::PictureButton(const QString& name, QWidget* parent)
    : QLabel(parent), m_normal(QStringLiteral(":/buttons/%1.jpg").arg(name)),
      m_grey(QStringLiteral(":/buttons/%1G.jpg").arg(name))
{
    // The width follows the normal picture, while the height matches the 60 pixels of the bar. The
    // label stays empty until showNormalPicture runs.
    setFixedSize(m_normal.width(), 60);
}

void PictureButton::showNormalPicture() { setPixmap(m_normal); }

void PictureButton::mousePressEvent(QMouseEvent*) { setPixmap(m_grey); }

void PictureButton::mouseReleaseEvent(QMouseEvent* e)
{
    setPixmap(m_normal);
    // Letting go outside the button cancels the click, though the normal picture comes back either
    // way.
    if (rect().contains(e->position().toPoint()))
        Q_EMIT clicked();
}

frmMain::frmMain(QString ownFile, QVector<payload::PayloadEntry> entries, payload::PayloadOptions options)
    : m_ownFile(std::move(ownFile)), m_entries(std::move(entries))
{
    setWindowFlags(Qt::FramelessWindowHint);
    setWindowTitle(kTitle);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ole::toQColor(static_cast<uint32_t>(options.BackColor)));
    setPalette(pal);
    PicLoader = new QLabel(this);
    PicLoader->setAttribute(Qt::WA_TransparentForMouseEvents);  // a double-click on the picture ends too
    picControls = new QWidget(this);
    picControls->setFixedSize(260, 60);
    picControls->setAutoFillBackground(true);
    QPalette barPal = picControls->palette();
    barPal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Base));
    picControls->setPalette(barPal);
    cmdPrevious = new PictureButton(QStringLiteral("pPrevious"), picControls);
    cmdPlay = new PictureButton(QStringLiteral("pPlay"), picControls);
    cmdNext = new PictureButton(QStringLiteral("pNext"), picControls);
    cmdExit = new PictureButton(QStringLiteral("pExit"), picControls);
    cmdPause = new PictureButton(QStringLiteral("pPause"), picControls);
    cmdPrevious->move(0, 0);
    cmdPlay->move(70, 0);
    cmdNext->move(123, 0);
    cmdExit->move(193, 0);
    cmdPause->move(70, 60);  // outside the bar until the show runs
    cmdPause->hide();
    // Seconds are held to 1 to 32767 before the multiplication: 0 becomes 1000 ms, and the largest
    // result, 32,767,000, still fits an int.
    tmrShow.setInterval(qBound(1, int(options.Interval), 32767) * 1000);
    connect(cmdPlay, &PictureButton::clicked, this, &frmMain::cmdPlay_Click);
    connect(cmdPause, &PictureButton::clicked, this, &frmMain::cmdPause_Click);
    connect(cmdNext, &PictureButton::clicked, this, &frmMain::cmdNext_Click);
    connect(cmdPrevious, &PictureButton::clicked, this, &frmMain::cmdPrevious_Click);
    connect(cmdExit, &PictureButton::clicked, this, [this] {
        tmrShow.stop();
        Q_EMIT ended();
    });
    connect(&tmrShow, &QTimer::timeout, this, &frmMain::tmrShow_Timer);
}

void frmMain::Form_Load()
{
    // The window needs its final size first: placeBar below and showImage later both centre by
    // width() and height().
    if (QScreen* s = QGuiApplication::primaryScreen())
        setGeometry(s->geometry());
    for (PictureButton* b : {cmdPrevious, cmdPlay, cmdNext, cmdPause, cmdExit})
        b->showNormalPicture();
    placeBar();
}

void frmMain::placeBar() { picControls->move((width() - picControls->width()) / 2, height() - picControls->height()); }

void frmMain::resizeEvent(QResizeEvent*)
{
    if (!isMinimized())
        placeBar();
}

void frmMain::showImage(int i)
{
    // Each failure is raised before the label or Tag changes, so the last good picture and its
    // index stay in place.
    if (i < 0 || i >= m_entries.size())
        vbRaise(vb::errSubscriptOutOfRange);
    const QString file = templ::fncExtractImage(m_ownFile, m_entries[i]);
    if (file.isEmpty())
        vbRaise(vb::errFileNotFound);
    const QPixmap pic(file);
    if (pic.isNull())
        vbRaise(vb::errInvalidPicture);
    PicLoader->setPixmap(pic);
    PicLoader->resize(pic.size());
    // A picture larger than the window starts at 0 in that direction and loses its right or lower
    // end. Otherwise half the free space is rounded half to even: 1920 - 1915 leaves 5, so 2.5
    // becomes 2.
    const int left = pic.width() > width() ? 0 : conv::roundHalfEven((width() - pic.width()) / 2.0);
    const int top = pic.height() > height() ? 0 : conv::roundHalfEven((height() - pic.height()) / 2.0);
    PicLoader->move(left, top);
    Tag = QString::number(i);
}

void frmMain::step(int delta)
{
    // With five pictures, Next on index 4 gives 5 and wraps to 0, and Previous on index 0 gives -1
    // and wraps to 4. With no entries the result is still out of range and showImage refuses it.
    int i = index() + delta;
    if (i > m_entries.size() - 1)
        i = 0;
    if (i < 0)
        i = m_entries.size() - 1;
    // Caught here because step runs inside button and timer handlers, and Qt does not support
    // exceptions passing through its event loop.
    try {
        showImage(i);
    } catch (...) {
        int32_t number = 0;
        QString description;
        describeException(std::current_exception(), number, description);
        tmrShow.stop();
        Q_EMIT failed(description);
    }
}

void frmMain::cmdPlay_Click()
{
    cmdPlay->hide();
    // Pause was parked below the bar at y = 60, so it has to take over Play's position before it
    // is shown.
    cmdPause->move(cmdPlay->pos());
    cmdPause->show();
    tmrShow.start();
}

void frmMain::cmdPause_Click()
{
    tmrShow.stop();
    cmdPause->hide();
    cmdPlay->show();
}

void frmMain::cmdNext_Click()
{
    // Stepping by hand ends automatic play, so the timer cannot change the picture again shortly
    // afterwards.
    tmrShow.stop();
    step(1);
}

void frmMain::cmdPrevious_Click()
{
    tmrShow.stop();
    step(-1);
}

void frmMain::tmrShow_Timer() { step(1); }

void frmMain::mouseDoubleClickEvent(QMouseEvent*)
{
    tmrShow.stop();
    Q_EMIT ended();
}

int albumMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    setDefaultMessageTitle(kTitle);
    templ::SingleInstance instance(QCoreApplication::applicationFilePath());
    if (instance.anotherIsRunning())
        return 0;
    // Joining and splitting again takes apart an argument that itself holds several words, and
    // drops empty parts.
    const QStringList parts =
        QCoreApplication::arguments().mid(1).join(QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Two characters decide, in either case: "/s" and "/S:12" both give "/S". Starting without
    // arguments also runs the show.
    const QString mode = (parts.isEmpty() ? QStringLiteral("/S") : parts.first()).left(2).toUpper();
    if (mode == QLatin1String("/C")) {
        MsgBox(QStringLiteral("No Configurations Can Be Made."), vbmsg::vbExclamation, QStringLiteral("Config"));
        return 0;
    }
    if (mode != QLatin1String("/S"))
        return 0;
    const QString ownFile = templ::ownFilePath(QStringLiteral(".exe"));
    const payload::ReadResult payload = payload::readPayloadFile(ownFile, payload::ReaderKind::Slideshow);
    // A file that carries no payload ends silently; a broken or empty one gets a message below.
    if (payload.status == payload::ReadStatus::NoPayload)
        return 0;
    auto fail = [](const QString& why) {
        MsgBox(why, vbmsg::vbOKOnly, kTitle);
        return 0;
    };
    if (payload.status == payload::ReadStatus::Broken)
        return fail(payload.description);
    if (payload.Entries.isEmpty())
        return fail(QStringLiteral("There is no picture in this slide show."));
    frmMain w(ownFile, payload.Entries, *payload.Options);
    w.Form_Load();
    // Loaded before the window is shown, so a bad first picture ends in a message without the
    // full-screen window ever appearing.
    try {
        w.showImage(0);
    } catch (const VbError& e) {
        return fail(e.description());
    }
    QObject::connect(&w, &frmMain::ended, &app, [] { QCoreApplication::exit(0); });
    QObject::connect(&w, &frmMain::failed, &app, [&](const QString& why) {
        // The window covers the screen, so it goes away before the message opens.
        w.hide();
        MsgBox(why, vbmsg::vbOKOnly, kTitle);
        QCoreApplication::exit(0);
    });
    w.show();
    return app.exec();
}

}  // namespace album
