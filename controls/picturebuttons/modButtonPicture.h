#pragma once
// A small picture on the left of a push button's caption. The host designs the button with a caption
// that begins with blanks and a hidden picture box (a QLabel holding the icon); set-up pads the caption
// and takes over the button's painting: the button paints itself as always, then the icon is combined
// over its face with a bitwise AND (white leaves the face alone, dark parts show). A picture box that
// carries a scalable icon (ButtonIcons.h) has it drawn in the palette's colours at the screen's pixel
// ratio instead, so it stays sharp and readable in a dark palette.
class QPushButton;
class QLabel;
class QString;
class QFont;

// Prepares the picture box, pads the caption and installs the painting. Once per button.
void subSetButtonPicture(QPushButton* button, QLabel* picture);
// Hands the painting back; the caption stays padded. A button that was never set up is left alone.
void subRemoveButtonPicture(QPushButton* button);
// True while the button's painting is taken over.
bool fncButtonHasPicture(const QPushButton* button);

// The padding rule: blanks appended to caption until its width in font reaches buttonWidthPx - m
// (m = 5 when the caption holds "&", else 11), at most buttonWidthPx blanks and at least one.
QString fncPadButtonCaption(const QString& caption, int buttonWidthPx, const QFont& font);
