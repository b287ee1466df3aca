#pragma once
// The few questions the preview asks of the X server about the window it is shown in.
#include <QSize>
#include <QWindow>

namespace x11 {
// Inner size of the window, empty when there is no such window (or no X server).
QSize clientSize(WId window);
bool windowExists(WId window);
}
