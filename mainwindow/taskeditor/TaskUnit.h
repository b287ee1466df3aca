#pragma once
// One task type of the editor: it builds the controls of its option panel, connects their handlers
// (named control_event as the window's design names them, so a grep for chkRedEye_Click finds it),
// fills the panel from the stored options and stores them back, clamps its numeric boxes and reads the
// panel into the values from which the Preview makes the task's parameters (tasks/editor). The editor
// reaches the unit of a task through TaskUnitTable, by the task id.
#include "mainwindow/taskeditor/TaskPanels.h"
#include "tasks/editor/NumericBoxes.h"
#include <QObject>
#include <QRadioButton>
#include <functional>

struct EditSettingsRecord;
class ImageBox;
class PreviewMouseTools;
class QLineEdit;
class QScrollBar;
class TaskEditor;

class TaskUnit : public QObject {
public:
    TaskUnit(TaskEditor& editor, TaskPanelControls& controls);
    ~TaskUnit() override;

    // Its controls into its panel box (which keeps its name and stays hidden as it was).
    virtual void buildPanel() = 0;
    // Its handlers onto its controls.
    virtual void connectHandlers() {}
    // Fills the panel from the stored options. True when the filled panel counts as a change, so that
    // Preview works at once.
    virtual bool resetOptions(const EditSettingsRecord& s) = 0;
    // Writes the panel into the stored options (Confirm).
    virtual void storeOptions(EditSettingsRecord& /*s*/) const {}
    // Clamps its numeric boxes as leaving them does, before a Preview reads them.
    virtual void clampBoxes() {}
    // What the panel shows, into the values the Preview reads.
    virtual void readValues(TaskPanelValues& /*v*/) const {}

protected:
    // bTaskChanged := True and "Preview" and "Confirm" enabled.
    void markChanged();
    // "Preview" and "Confirm" enabled, bTaskChanged untouched.
    void enabling();
    void setTaskChanged(bool bTaskChanged);
    void subEnableTaskButtons(bool bEnabled);
    void subResetPreview();
    void showBackColorPane(bool on);
    void showLocationPane(bool on);
    // The colour dialog over the window; a confirmed colour becomes the swatch's and marks the task.
    void colourPick(ColourSwatch* swatch);
    bool hasImage() const;
    // The shown image's size, 0 without an image.
    int imageWidth() const;
    int imageHeight() const;
    ImageBox& ibMain() const;
    PreviewMouseTools* mouseTools() const;
    int32_t& lngMouseMode() const;
    int16_t& intSelectionState() const;
    // The program's own fills of the panel (a reset, entering the edit view) are running.
    bool inReset() const;

    // Each button of the group calls handler(Index) when it becomes checked.
    template <class Unit> void connectOptions(const QList<QRadioButton*>& group, void (Unit::*handler)(int));
    // A numeric box's KeyPress (the typed character is kept when it returns true), Change and LostFocus.
    void connectNumericBox(QLineEdit* box, std::function<bool(QChar)> keyPress, std::function<void()> change,
                           std::function<void()> lostFocus);
    template <class Unit>
    void connectNumericBox(QLineEdit* box, bool (Unit::*keyPress)(QChar) const, void (Unit::*change)(),
                           void (Unit::*lostFocus)());
    // Change of a numeric box: an emptied box gets its default back, selected; the task is marked.
    void numericBoxChange(QLineEdit* box, NumericBox rule);
    // The box's number clamped into its range (the crop boxes to the shown image); the clamped text.
    QString clampBox(QLineEdit* box, NumericBox rule);
    // Drops the typed characters that passes refuses; editing keys pass.
    static void filterKeys(QWidget* box, std::function<bool(QChar)> passes);
    // A value outside the spin control's range is not given to it; the box's text is what counts.
    static void setValueQuietlyIfInRange(QScrollBar* s, int v);

    TaskEditor& ed;
    TaskPanelControls& c;
};

template <class Unit> void TaskUnit::connectOptions(const QList<QRadioButton*>& group, void (Unit::*handler)(int))
{
    for (int i = 0; i < group.size(); ++i)
        connect(group[i], &QRadioButton::toggled, this, [this, handler, i](bool on) {
            if (on)
                (static_cast<Unit*>(this)->*handler)(i);
        });
}

template <class Unit>
void TaskUnit::connectNumericBox(QLineEdit* box, bool (Unit::*keyPress)(QChar) const, void (Unit::*change)(),
                                 void (Unit::*lostFocus)())
{
    auto* unit = static_cast<Unit*>(this);
    connectNumericBox(
        box, [unit, keyPress](QChar ch) { return (unit->*keyPress)(ch); }, [unit, change] { (unit->*change)(); },
        [unit, lostFocus] { (unit->*lostFocus)(); });
}

// A check box's value as the stored options keep it: 1 checked, 0 cleared.
uint8_t checkValue(const QCheckBox* b);
// The number in a box as the stored options keep it; 0 for a text that is no 16-bit number.
int16_t boxNumber(const QLineEdit* b);
