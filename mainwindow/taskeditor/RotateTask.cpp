/*
 * Lets the user choose a rotation angle by typing, by the bar or by a preset button. The text box
 * is what Preview and the stored settings read, so the bar and the presets work by writing into
 * it: a preset moves the bar, and the bar's handler fills the box. In the other direction the bar
 * follows typed text only when the box loses focus. The back colour swatch belongs to the editor's
 * common panel and is only borrowed here.
 */
#include "mainwindow/taskeditor/RotateTask.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/taskeditor/PanelBuilder.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace panelbuild;

void RotateTask::buildPanel()
{
    QWidget* p = c.picRotate;
    auto* g = grid(p);
    g->addWidget(label(QStringLiteral("Degrees"), p), 0, 0);
    auto* r = new QWidget(p);
    auto* h = row(r);
    c.txtDegrees = box("txtDegrees", r, QStringLiteral("0"), 3);
    c.sbDegrees = spin("sbDegrees", r, -180, 180);
    h->addWidget(c.txtDegrees);
    h->addWidget(c.sbDegrees);
    h->addStretch();
    g->addWidget(r, 0, 1);
    auto* presets = new QWidget(p);
    auto* ph = row(presets);
    // The order must match the presets array in cmdAngle_Click, which finds the angle by button
    // position.
    for (const char* caption : {"-15º", "15º", "45º", "-45º"}) {
        // The size is read before the button is appended, so the names run from cmdAngle_0 to
        // cmdAngle_3 and agree with the list index.
        auto* b = named(new QPushButton(QString::fromUtf8(caption), presets),
                        QStringLiteral("cmdAngle_%1").arg(c.cmdAngle.size()).toLatin1().constData());
        b->setFixedWidth(44);
        ph->addWidget(b);
        c.cmdAngle << b;
    }
    g->addWidget(presets, 1, 0, 1, 2);
    c.chkRotateResample = check("chkRotateResample", QStringLiteral("Resample"), p);
    g->addWidget(c.chkRotateResample, 2, 0, 1, 2);
    g->addWidget(label(QStringLiteral("Note: Canvas will be resized"), p), 3, 0, 1, 2);
}

void RotateTask::connectHandlers()
{
    connect(c.chkRotateResample, &QCheckBox::toggled, this, &RotateTask::chkRotateResample_Click);
    connectNumericBox(c.txtDegrees, &RotateTask::txtDegrees_KeyPress, &RotateTask::txtDegrees_Change,
                      &RotateTask::txtDegrees_LostFocus);
    connect(c.sbDegrees, &QScrollBar::valueChanged, this, &RotateTask::sbDegrees_Change);
    for (int i = 0; i < c.cmdAngle.size(); ++i)
        connect(c.cmdAngle[i], &QPushButton::clicked, this, [this, i] { cmdAngle_Click(i); });
}

bool RotateTask::txtDegrees_KeyPress(QChar KeyAscii) const
{
    return fncNumericKeyPasses(NumericBox::Degrees, KeyAscii);
}
void RotateTask::txtDegrees_Change() { numericBoxChange(c.txtDegrees, NumericBox::Degrees); }
void RotateTask::txtDegrees_LostFocus()
{
    setValueQuietlyIfInRange(c.sbDegrees, clampBox(c.txtDegrees, NumericBox::Degrees).toInt());
}

void RotateTask::sbDegrees_Change()
{
    c.txtDegrees->setText(QString::number(c.sbDegrees->value()));
    enabling();
}

void RotateTask::cmdAngle_Click(int Index)
{
    static const int presets[] = {-15, 15, 45, -45};
    // Only the bar is set; its valueChanged signal carries the angle on to the box. Index 2 gives
    // 45, and pressing it again with the bar at 45 emits nothing.
    if (Index >= 0 && Index < 4)
        c.sbDegrees->setValue(presets[Index]);
}

void RotateTask::chkRotateResample_Click() { markChanged(); }

bool RotateTask::resetOptions(const EditSettingsRecord& s)
{
    // The editor hides this pane just before it calls the unit, so it has to be shown again on
    // each reset.
    showBackColorPane(true);
    c.txtDegrees->setText(QString::number(s.Rotate.Degree));
    setValueQuietlyIfInRange(c.sbDegrees, s.Rotate.Degree);
    c.chkRotateResample->setChecked(s.Rotate.Resample != 0);
    c.picCropBackColor->setColour(uint32_t(s.Rotate.BackColor));
    // An angle of 0 turns nothing, so it does not count as a change.
    return c.txtDegrees->text() != QLatin1String("0");
}

void RotateTask::storeOptions(EditSettingsRecord& s) const
{
    s.Rotate.Degree = boxNumber(c.txtDegrees);
    s.Rotate.Resample = checkValue(c.chkRotateResample);
    s.Rotate.BackColor = int32_t(c.picCropBackColor->colour());
}

// The editor calls this before reading the panel, because Enter in the box starts a Preview
// without the box losing focus.
void RotateTask::clampBoxes() { clampBox(c.txtDegrees, NumericBox::Degrees); }

void RotateTask::readValues(TaskPanelValues& v) const
{
    v.degrees = c.txtDegrees->text();
    v.rotateResample = c.chkRotateResample->isChecked();
}
