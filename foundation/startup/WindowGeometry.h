#pragma once
// The main window's size, position and maximised state from one run to the next, kept in a key of our
// own (section "Window", key "Geometry": QWidget::saveGeometry as base64), beside the Window record's
// Width, Height and State, which stay as they are.
class QWidget;

constexpr const char* kWindowSection = "Window";
constexpr const char* kGeometryKey = "Geometry";

// Stores the window's geometry; a store that cannot be written keeps its old value.
void subSaveWindowGeometry(const QWidget& window);
// Shows the window where and as it was left (on a screen that no longer holds it, moved onto one);
// maximised when nothing was stored or the stored text is not a geometry.
void subShowWindowAtStart(QWidget& window);
