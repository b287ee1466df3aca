/*
 * Takes pictures of the primary screen and asks the window manager to clear it of windows. Both
 * capture functions share one path: the wanted rectangle is cut to the screen, grabbed by the
 * replaceable grabber or by QScreen, and converted to RGB32. A grab that fails gives a null image.
 * The grabber is a single static object without a lock.
 */
#include "platform/screengrab/modCapture.h"
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define VT_HAVE_XCB 1
#endif
#include <cstdlib>
#include <cstring>

namespace modCapture {

static Grabber& grabber()
{
    static Grabber g;
    return g;
}

void setGrabber(Grabber g) { grabber() = std::move(g); }

QSize screenSize()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().size() * s->devicePixelRatio() : QSize();
}

static QImage grab(int left, int top, int width, int height)
{
    if (grabber())
        return grabber()(left, top, width, height);
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s || width <= 0 || height <= 0)
        return {};
    return s->grabWindow(0, left, top, width, height).toImage();
}

QImage fncCaptureScreen()
{
    const QSize size = screenSize();
    return fncCaptureWindowArea(0, 0, 0, size.width(), size.height());
}

QImage fncCaptureWindowArea(uintptr_t window, int32_t left, int32_t top, int32_t width, int32_t height)
{
    const QRect screen(QPoint(0, 0), screenSize());
    QRect want(left, top, width, height);
    if (window != 0) {
        // A window of ours: its rectangle on the screen, offset by the window's place.
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (uintptr_t(w->winId()) == window)
                want.translate(w->frameGeometry().topLeft());
    }
    // The cut keeps only what lies on the screen: left -10 with width 100 becomes left 0 with
    // width 90. Without a screen the rectangle goes on uncut, so a replaced grabber can still
    // serve it.
    const QRect r = want.intersected(screen.isEmpty() ? want : screen);
    if (r.isEmpty())
        return {};
    QImage img = grab(r.x(), r.y(), r.width(), r.height());
    if (img.isNull() || img.width() <= 0 || img.height() <= 0)
        return {};
    return img.convertToFormat(QImage::Format_RGB32);
}

bool fncShowDesktop()
{
#ifdef VT_HAVE_XCB
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t* c = x11->connection();
    xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!root)
        return false;
    auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        // The reply belongs to the caller and has to be freed; it is null when the request failed,
        // which free accepts.
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    };
    // Without a window manager nobody answers the request: tell it by the WM's check window.
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    xcb_get_property_reply_t* pr =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    // A window id takes 4 bytes, so a shorter value means the property is not set.
    const bool haveWm = pr && xcb_get_property_value_length(pr) >= 4;
    free(pr);
    if (!haveWm)
        return false;
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = root->root;
    ev.type = atom("_NET_SHOWING_DESKTOP");
    ev.data.data32[0] = 1;
    // The window manager listens on the root window with these masks, so the event is sent there
    // rather than to a window of ours.
    xcb_send_event(c, 0, root->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    // xcb buffers its requests, so without the flush the event could stay unsent. True tells that
    // it went out, not that the desktop is showing.
    xcb_flush(c);
    return true;
#else
    return false;
#endif
}

}
