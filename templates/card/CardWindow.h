#pragma once
// The greeting: the picture in a borderless window of its own size; every click bursts a firework at the
// click point and plays the sound once; a double-click or a character key ends it.
#include "templates/payload/Fireworks.h"
#include "templates/payload/Payload.h"
#include "templates/payload/TemplateSupport.h"
#include <QImage>
#include <QTimer>
#include <QWidget>

class QSoundEffect;

namespace card {

class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(QString ownFile, QVector<payload::PayloadEntry> entries,
                     fireworks::Engine::RandomSource random = {});

    // Reads the picture and sizes the window; false when it does not load.
    bool Form_Load();
    void subShowMainWindow();
    void subPlaySound();
    void Picture1_Click();
    void subEnd();

    QImage picMain;
    QTimer Timer1, Timer2;
    fireworks::Engine engine;
    int32_t ClickX = 0, ClickY = 0;

Q_SIGNALS:
    void ended();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    QString m_ownFile;
    QVector<payload::PayloadEntry> m_entries;
    templ::VbRandom m_rnd;  // never seeded: the same sequence at every start
    QSoundEffect* m_sound = nullptr;
    bool m_pressed = false;
};

int cardMain(int argc, char** argv);

}  // namespace card
