/*
 * Edits four canvas numbers and a background colour. The boxes sit in one list whose order, top,
 * left, right, bottom, is shared by the methods that load and store them. Typing is filtered by
 * key, and a box is clamped when it loses focus or when clampBoxes is called.
 */
#include "mainwindow/taskeditor/CanvasTask.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/taskeditor/PanelBuilder.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include <QGridLayout>
#include <QLineEdit>

using namespace panelbuild;

void CanvasTask::buildPanel()
{
    QWidget* p = c.picCanvas;
    auto* g = grid(p);
    g->addWidget(label(QStringLiteral("Enter a new Canvas Size"), p), 0, 0, 1, 4);
    // The captions follow the list order: Y1 is top, X1 left, X2 right and Y2 bottom.
    const char* names[] = {"Y1", "X1", "X2", "Y2"};
    for (int i = 0; i < 4; ++i) {
        auto* e = box(QStringLiteral("txtCanvasCustom_%1").arg(i).toLatin1().constData(), p, QStringLiteral("0"));
        c.txtCanvasCustom << e;
        // Two label and box pairs fit in a row: index 1 goes to row 1, columns 2 and 3, and index
        // 2 to row 2, columns 0 and 1.
        g->addWidget(label(QString::fromLatin1(names[i]), p), 1 + i / 2, (i % 2) * 2);
        g->addWidget(e, 1 + i / 2, (i % 2) * 2 + 1);
    }
}

void CanvasTask::connectHandlers()
{
    for (int i = 0; i < c.txtCanvasCustom.size(); ++i)
        connectNumericBox(
            c.txtCanvasCustom[i], [this, i](QChar ch) { return txtCanvasCustom_KeyPress(i, ch); },
            [this, i] { txtCanvasCustom_Change(i); }, [this, i] { txtCanvasCustom_LostFocus(i); });
}

// The index is ignored because the four boxes share one key rule.
bool CanvasTask::txtCanvasCustom_KeyPress(int /*Index*/, QChar KeyAscii) const
{
    return fncNumericKeyPasses(NumericBox::CanvasCustom, KeyAscii);
}

void CanvasTask::txtCanvasCustom_Change(int Index)
{
    numericBoxChange(c.txtCanvasCustom[Index], NumericBox::CanvasCustom);
}
void CanvasTask::txtCanvasCustom_LostFocus(int Index) { clampBox(c.txtCanvasCustom[Index], NumericBox::CanvasCustom); }

bool CanvasTask::resetOptions(const EditSettingsRecord& s)
{
    showBackColorPane(true);
    // The colour is stored signed and shown unsigned; the casts keep the same 32 bits both ways.
    c.picCropBackColor->setColour(uint32_t(s.Canvas.BackColor));
    c.txtCanvasCustom[0]->setText(QString::number(s.Canvas.Top));
    c.txtCanvasCustom[1]->setText(QString::number(s.Canvas.Left));
    c.txtCanvasCustom[2]->setText(QString::number(s.Canvas.Right));
    c.txtCanvasCustom[3]->setText(QString::number(s.Canvas.Bottom));
    return true;
}

void CanvasTask::storeOptions(EditSettingsRecord& s) const
{
    s.Canvas.Top = boxNumber(c.txtCanvasCustom[0]);
    s.Canvas.Left = boxNumber(c.txtCanvasCustom[1]);
    s.Canvas.Right = boxNumber(c.txtCanvasCustom[2]);
    s.Canvas.Bottom = boxNumber(c.txtCanvasCustom[3]);
    s.Canvas.BackColor = int32_t(c.picCropBackColor->colour());
}

// Applies the limits to all boxes at once, including one that still has the focus.
void CanvasTask::clampBoxes()
{
    for (QLineEdit* e : c.txtCanvasCustom)
        clampBox(e, NumericBox::CanvasCustom);
}

void CanvasTask::readValues(TaskPanelValues& v) const
{
    // Passes the text as typed, without converting or clamping it here.
    for (int i = 0; i < 4; ++i)
        v.canvas[size_t(i)] = c.txtCanvasCustom[i]->text();
}
