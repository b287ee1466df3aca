#pragma once
// The screen grab: the primary screen, or a rectangle of it, as a picture. The grab goes through a
// grabber that a test may replace; the program's own grabber asks QScreen (under X11 the real screen).
#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>

namespace modCapture {
// Grabs (left, top, width, height) of the primary screen; a null image when nothing could be grabbed.
using Grabber = std::function<QImage(int left, int top, int width, int height)>;
// Replaces the grabber; an empty one goes back to QScreen.
void setGrabber(Grabber grabber);

// The primary screen's size in pixels.
QSize screenSize();
// The whole primary screen.
QImage fncCaptureScreen();
// The rectangle (left, top, width, height) of a window (0: the whole screen), clamped to the screen.
QImage fncCaptureWindowArea(uintptr_t window, int32_t left, int32_t top, int32_t width, int32_t height);

// Asks the window manager to show the desktop, which iconifies every other window (the X11
// _NET_SHOWING_DESKTOP request). False when there is no X11 window manager to ask.
bool fncShowDesktop();
}
