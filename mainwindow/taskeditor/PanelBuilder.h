#pragma once
// The makers of the option panels' controls: each control carries its name as objectName (the preview's
// mouse tools and the tests reach controls by name), in the panels' one look.
#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;
class QSlider;
class QWidget;

namespace panelbuild {
template <class W> W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A numeric box 60 pixels wide; maxLength 0 takes any length.
QLineEdit* box(const char* name, QWidget* parent, const QString& text, int maxLength = 0);
QCheckBox* check(const char* name, const QString& caption, QWidget* parent);
// An option group "<name>_<index>", exclusive on its own even beside another group in the same parent.
QList<QRadioButton*> options(const char* name, const QStringList& captions, QWidget* parent);
// A vertical spin control: the upper arrow counts up.
QScrollBar* spin(const char* name, QWidget* parent, int minimum, int maximum);
QSlider* slider(const char* name, QWidget* parent, int minimum, int maximum, int page);
QLabel* label(const QString& text, QWidget* parent, const char* name = nullptr);
QWidget* pane(const char* name, QWidget* parent);
QGridLayout* grid(QWidget* w);
QHBoxLayout* row(QWidget* w);
// A slider with "Value:" and its value label under it, from row r of the grid (a caption row first).
void sliderRow(QGridLayout* g, int r, QSlider* s, QLabel*& value, const char* valueName, QWidget* parent,
               const QString& caption = {});
// A level slider (0 to 100) with its value label, and the "Red", "Green" and "Blue" channel boxes.
void levelPanel(QWidget* p, QSlider*& s, const char* sn, QLabel*& value, const char* vn, QCheckBox*& r, const char* rn,
                QCheckBox*& gr, const char* gn, QCheckBox*& b, const char* bn);
}  // namespace panelbuild
