#pragma once
// Names for screen readers. Buttons that show only a picture are read by their tool tip (without the
// key in brackets that the tip may end with); the call is made once for the program and then names
// every such button of every window as it is first shown.
class QWidget;
class QAbstractButton;

namespace accessiblenames {
// Installs the naming on the application (once; later calls do nothing).
void install();
// Names the button now when it shows no text and has no name yet.
void nameButton(QAbstractButton* button);
// Names every unnamed picture-only button below root.
void nameButtonsBelow(QWidget* root);
}
