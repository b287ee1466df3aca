#pragma once
// The screensaver's main window: the hidden image holder `picMain`, the drawing surface `Picture1` with the
// fireworks over it, the next-picture timer and the music. Full screen it ends on a click or a character
// key; as a preview it only shows the picture scaled into the preview window.
#include "templates/payload/Fireworks.h"
#include "templates/payload/Payload.h"
#include "templates/saver/SaverSettings.h"
#include "templates/payload/TemplateSupport.h"
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

class QSoundEffect;

namespace saver {

class frmMain;

class SurfaceWidget : public QWidget {
public:
    explicit SurfaceWidget(frmMain* owner);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    frmMain* m_owner;
};

class frmMain : public QWidget {
    Q_OBJECT
public:
    frmMain(bool previewMode, QString ownFile, QVector<payload::PayloadEntry> entries, SaverSettings settings,
            fireworks::Engine::RandomSource random = {});
    ~frmMain() override;

    // Reads the first picture and prepares the timers; false when that picture does not load.
    bool Form_Load();
    void subShowMainWindow();
    void subPaintPreview();
    QString fncShowNextImage();
    void subCenterPicture();
    void subEnd();
    void setPreviewSize(int w, int h);

    QString Tag;
    QImage picMain;
    QLabel* picMainView;  // the holder made visible in a preview
    SurfaceWidget* Picture1;
    QTimer Timer1, Timer2, tmrShow, timerSound;
    fireworks::Engine engine;
    bool PreviewMode;
    int PreviewWidth = 0, PreviewHeight = 0;

Q_SIGNALS:
    void ended();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void Timer1_Timer();
    QImage loadPicture(const QString& file) const;
    QString m_ownFile;
    QVector<payload::PayloadEntry> m_entries;
    SaverSettings m_settings;
    templ::VbRandom m_rnd;
    QPixmap m_desktop;
    QSoundEffect* m_sound = nullptr;
    QRect m_lastPoints;
};

// Handle of the preview window: the first tail of the text that is a number (0 when none is).
int32_t fncParsePreviewWindow(const QString& text);

// The program: "/S" (or nothing) full screen, "/P <window>" preview, "/C" settings; anything else ends.
int saverMain(int argc, char** argv);

}  // namespace saver
