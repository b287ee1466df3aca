/*
 * Gives the task units their common base: access to the editor's state and the handling of numeric
 * boxes. A typed character first passes the key filter, then the text change marks the task as
 * changed, and leaving the box runs the unit's own handler, which can clamp the number. The units
 * share one editor and one set of controls by reference, so both must outlive them.
 */
#include "mainwindow/taskeditor/TaskUnit.h"
#include "core/Conversions.h"
#include "mainwindow/taskeditor/TaskEditor.h"
#include "platform/imagebox/box/ImageBox.h"
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

namespace {
// Drops the characters a numeric box does not take; editing keys pass.
class KeyFilter : public QObject {
public:
    KeyFilter(QObject* parent, std::function<bool(QChar)> passes) : QObject(parent), m_passes(std::move(passes)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            const QString t = k->text();
            // Only a single printable character typed without Ctrl or Alt is tested. Backspace,
            // arrows and shortcuts go on to the box, and so does Ctrl+V, so pasted text is not
            // checked here.
            if (t.size() == 1 && t[0].isPrint() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
                && !m_passes(t[0]))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QChar)> m_passes;
};
}  // namespace

uint8_t checkValue(const QCheckBox* b) { return b->isChecked() ? 1 : 0; }

int16_t boxNumber(const QLineEdit* b)
{
    try {
        // Text that is no number, or one beyond 16 bits such as 70000, makes the conversion throw
        // and ends as 0.
        return conv::toInteger(b->text());
    } catch (...) {
        return 0;  // a stored record stays valid whatever the box held
    }
}

TaskUnit::TaskUnit(TaskEditor& editor, TaskPanelControls& controls) : ed(editor), c(controls) {}

TaskUnit::~TaskUnit() = default;

void TaskUnit::markChanged() { ed.markChanged(); }
void TaskUnit::enabling() { ed.subEnableTaskButtons(true); }
void TaskUnit::setTaskChanged(bool bTaskChanged) { ed.f.bTaskChanged = bTaskChanged; }
void TaskUnit::subEnableTaskButtons(bool bEnabled) { ed.subEnableTaskButtons(bEnabled); }
void TaskUnit::subResetPreview() { ed.subResetPreview(); }
void TaskUnit::showBackColorPane(bool on) { ed.showBackColorPane(on); }
void TaskUnit::showLocationPane(bool on) { ed.showLocationPane(on); }
void TaskUnit::colourPick(ColourSwatch* swatch) { ed.colourPick(swatch, true); }
bool TaskUnit::hasImage() const { return ed.hasImage(); }
// The image is tested first, so the box is not asked for a size while nothing is loaded.
int TaskUnit::imageWidth() const { return hasImage() ? ed.m_controls.ibMain->ImgWidth() : 0; }
int TaskUnit::imageHeight() const { return hasImage() ? ed.m_controls.ibMain->ImgHeight() : 0; }
ImageBox& TaskUnit::ibMain() const { return *ed.m_controls.ibMain; }
PreviewMouseTools* TaskUnit::mouseTools() const { return ed.m_host.mouseTools(); }
// Returns a reference: a unit that assigns to it changes the editor's own mouse mode, and
// intSelectionState works the same way.
int32_t& TaskUnit::lngMouseMode() const { return ed.f.lngMouseMode; }
int16_t& TaskUnit::intSelectionState() const { return ed.f.intSelectionState; }
bool TaskUnit::inReset() const { return ed.m_inReset; }

void TaskUnit::connectNumericBox(QLineEdit* box, std::function<bool(QChar)> keyPress, std::function<void()> change,
                                 std::function<void()> lostFocus)
{
    filterKeys(box, std::move(keyPress));
    connect(box, &QLineEdit::textChanged, this, std::move(change));
    connect(box, &QLineEdit::editingFinished, this, std::move(lostFocus));
}

void TaskUnit::numericBoxChange(QLineEdit* box, NumericBox rule)
{
    if (box->text().isEmpty()) {
        // Setting the text raises textChanged again; that nested run finds the box filled and does
        // not repeat the refill. Selecting comes after it because setText drops the selection, and
        // the next typed digit then replaces the default.
        box->setText(QString::fromLatin1(numericBoxRule(rule).defaultText));
        box->selectAll();
    }
    markChanged();
}

QString TaskUnit::clampBox(QLineEdit* box, NumericBox rule)
{
    const QString t = fncClampBoxText(rule, box->text(), imageWidth(), imageHeight());
    // A text already in range is not set again, which keeps the cursor and the undo history. A
    // corrected one raises textChanged and so runs the Change handler.
    if (t != box->text())
        box->setText(t);
    return t;
}

void TaskUnit::filterKeys(QWidget* box, std::function<bool(QChar)> passes)
{
    // The box is the filter's parent, so Qt deletes the filter together with it.
    box->installEventFilter(new KeyFilter(box, std::move(passes)));
}

void TaskUnit::setValueQuietlyIfInRange(QScrollBar* s, int v)
{
    // Without the test, setValue would pull 250 down to 100 in a range of 0 to 100, and a handler
    // on the scroll bar could copy that into the box.
    if (v >= s->minimum() && v <= s->maximum())
        s->setValue(v);
}
