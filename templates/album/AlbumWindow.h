#pragma once
// The slideshow: the pictures one at a time, unscaled and centred on a borderless window that covers the
// screen, with a bar of picture buttons (Previous, Play or Pause, Next, Exit) centred at the bottom.
#include "templates/payload/Payload.h"
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace album {

// A picture that acts as a button: grey while a mouse button is held on it.
class PictureButton : public QLabel {
    Q_OBJECT
public:
    PictureButton(const QString& name, QWidget* parent);
    void showNormalPicture();

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QPixmap m_normal, m_grey;
};

class frmMain : public QWidget {
    Q_OBJECT
public:
    frmMain(QString ownFile, QVector<payload::PayloadEntry> entries, payload::PayloadOptions options);

    void Form_Load();
    // Shows the picture at index i; throws VbError when it cannot be extracted or loaded.
    void showImage(int i);
    void cmdPlay_Click();
    void cmdPause_Click();
    void cmdNext_Click();
    void cmdPrevious_Click();
    void tmrShow_Timer();
    int index() const { return Tag.toInt(); }

    QString Tag = QStringLiteral("0");
    QLabel* PicLoader;
    QWidget* picControls;
    PictureButton *cmdPrevious, *cmdPlay, *cmdNext, *cmdExit, *cmdPause;
    QTimer tmrShow;

Q_SIGNALS:
    void failed(const QString& description);
    void ended();

protected:
    void resizeEvent(QResizeEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    void placeBar();
    void step(int delta);
    QString m_ownFile;
    QVector<payload::PayloadEntry> m_entries;
};

int albumMain(int argc, char** argv);

}  // namespace album
