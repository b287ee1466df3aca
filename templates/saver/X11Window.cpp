/*
 * Asks the X server for a window's geometry over Qt's own xcb connection and turns every failure
 * into an empty size, which windowExists then reads as no window.
 */
#include "templates/saver/X11Window.h"
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <cstdlib>

namespace x11 {

namespace {
xcb_connection_t* connection()
{
    auto* x = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x ? x->connection() : nullptr;
}
}

QSize clientSize(WId window)
{
    xcb_connection_t* c = connection();
    if (!c || window == 0)
        return {};
    xcb_get_geometry_reply_t* g =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, static_cast<xcb_drawable_t>(window)), nullptr);
    if (!g)
        return {};
    const QSize s(g->width, g->height);
    // xcb hands over a malloc'ed reply, so it is freed here, after its fields were copied.
    std::free(g);
    return s;
}

bool windowExists(WId window) { return !clientSize(window).isEmpty(); }

}  // namespace x11
