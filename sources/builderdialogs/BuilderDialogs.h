#pragma once
// The option dialogs of the executable builders: greeting, screensaver (shown image or basket) and
// slideshow. Each restores its options from its settings record at load, stores them back on Generate
// (before the build starts) and hides itself while the build runs.
#include "foundation/settings/Settings.h"
#include "sources/builders/modScreensaver.h"
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>

// What the builders need from the window that opens a dialog.
struct BuilderInputs {
    QString shownFile;           // the file of the picture shown in the preview
    QVector<BuilderEntry> rows;  // the basket, in order
    JpegConverter convert = defaultJpegConverter();
    ProgressSink* progress = nullptr;  // the status window; nothing shown when null
};

// The greeting and screensaver dialogs share one design.
class BuilderDemoDialog : public QDialog {
    Q_OBJECT
public:
    BuilderDemoDialog(BuilderSettingsRecord& record, bool greeting, QWidget* parent);
    void subSetupCommon();
    void saveSetupCommon();
    BuilderInputs inputs;

    QLabel* Label1;
    QListWidget* lstTemplate;
    QSlider* sldQuality;
    QLineEdit* tTransition;
    QScrollBar* tTransitionD;
    QCheckBox* chkProcessTaskBasket;
    QPushButton* cmdGenerate;
    QPushButton* cmdCancel;
    QLabel* lblDraskell;
    QLabel* Label5;
    QLabel* Label3 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void cmdGenerate_Click() = 0;
    // The save dialog with the given title and filter; the path with the extension forced, "" when cancelled.
    QString askOutput(const QString& title, const QString& filter, const QString& extension);
    BuilderSettingsRecord& m_record;
};

class frmGreetingDemo : public BuilderDemoDialog {
    Q_OBJECT
public:
    explicit frmGreetingDemo(QWidget* parent = nullptr);
    void cmdGenerate_Click() override;
};

class frmScreensaverDemo : public BuilderDemoDialog {
    Q_OBJECT
public:
    explicit frmScreensaverDemo(QWidget* parent = nullptr);
    int32_t bSaveType = 0;  // 0: the shown picture; 1: every basket picture
    void cmdGenerate_Click() override;
};

class frmSlideShow : public QDialog {
    Q_OBJECT
public:
    explicit frmSlideShow(QWidget* parent = nullptr);
    BuilderInputs inputs;

    QSlider* sldQuality;
    QLabel* lblQuality;
    QLineEdit* txtInterval;
    QScrollBar* vsInterval;
    QPushButton* cmdPageBackgroundColor;
    QCheckBox* chkProcessEditingList;
    QPushButton* cmdCreate;
    QPushButton* cmdCancel;

    uint32_t backColor() const { return m_back; }
    void cmdPageBackgroundColor_Click();
    void cmdCreate_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void subSetupSlideShow();
    void setBackColor(uint32_t ole);
    uint32_t m_back = 0x80000008u;
};

// A typed or pasted number for a box: default when it is not a number, else clamped to [min, max].
int clampedBoxValue(const QString& text, int def, int min, int max);
