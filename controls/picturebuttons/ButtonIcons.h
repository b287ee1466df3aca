#pragma once
// The icons of the picture buttons: small scalable pictures (SVG, one per meaning) drawn in the
// palette's button text colour at the device pixel ratio of the screen they are shown on, so they are
// sharp at any scale and readable in a light or a dark palette. A picture box (the hidden QLabel a
// picture button takes its picture from) can carry such an icon instead of a fixed bitmap.
#include <QIcon>
#include <QString>
#include <QStringList>

class QLabel;

// The icon of a name from fncButtonIconNames(); a null icon for another name.
QIcon fncButtonIcon(const QString& name);
QStringList fncButtonIconNames();
// Gives the picture box the icon (and, for readers of its pixmap, a 16 px picture of it).
void subSetPictureIcon(QLabel* picture, const QIcon& icon);
// The icon a picture box carries (null when it holds a plain bitmap).
QIcon fncPictureIcon(const QLabel* picture);
