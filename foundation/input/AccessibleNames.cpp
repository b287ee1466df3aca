/*
 * Gives buttons without text an accessible name taken from their tool tip. A single event filter
 * on the application passes each button to nameButton when it is polished, shown or given a new
 * tip; nameButtonsBelow does the same on request for an existing widget tree.
 */
#include "foundation/input/AccessibleNames.h"
#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QRegularExpression>

namespace accessiblenames {
namespace {
class Namer : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish || event->type() == QEvent::Show || event->type() == QEvent::ToolTipChange)
            if (auto* b = qobject_cast<QAbstractButton*>(watched))
                nameButton(b);
        return false;
    }
};

// "Print the previewed image (Ctrl+P)" -> "Print the previewed image".
QString withoutKey(const QString& tip)
{
    // Only the last bracket group goes: "Zoom (fit) (Ctrl+0)" becomes "Zoom (fit)".
    static const QRegularExpression key(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QString t = tip;
    t.remove(key);
    return t.trimmed();
}
}

void install()
{
    static Namer* namer = nullptr;
    // A call made before the application exists leaves namer null, so a later call can still
    // install it.
    if (namer || !qApp)
        return;
    namer = new Namer;
    namer->setParent(qApp);
    qApp->installEventFilter(namer);
}

void nameButton(QAbstractButton* button)
{
    if (!button || !button->text().trimmed().isEmpty())
        return;
    const QString tip = button->toolTip();
    // The property marks names set here, which may follow a changed tip; a name from elsewhere is
    // kept.
    if (!button->accessibleName().isEmpty() && button->property("vtNamedFromTip").toBool() == false)
        return;
    if (tip.isEmpty())
        return;
    button->setAccessibleName(withoutKey(tip));
    button->setAccessibleDescription(tip);
    button->setProperty("vtNamedFromTip", true);
}

void nameButtonsBelow(QWidget* root)
{
    if (!root)
        return;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        nameButton(b);
}
}  // namespace accessiblenames
