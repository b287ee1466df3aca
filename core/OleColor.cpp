/*
 * Turns OLE colour values into QColor and back. The two forms meet in resolve(): a system colour
 * goes through systemColor() and the palette, a plain one is only masked, and toQColor() splits
 * the result into its bytes. A system colour is looked up at each call, so a resolved value that
 * is kept does not follow a later palette change.
 */
#include "core/OleColor.h"
#include <QGuiApplication>
#include <QPalette>

namespace ole {
namespace {
// Maps the index to a palette role. Several indexes share one role, and an index above 24 gets the
// Window colour. For kButtonFace, 0x8000000F, the index is 15 and the Button role answers.
QColor systemColor(uint32_t index)
{
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
    case 0: return pal.color(QPalette::Window);                           // scroll bar
    case 1: return pal.color(QPalette::Dark);                             // desktop
    case 2: return pal.color(QPalette::Highlight);                        // active caption
    case 3: return pal.color(QPalette::Mid);                              // inactive caption
    case 4: return pal.color(QPalette::Window);                           // menu
    case 5: return pal.color(QPalette::Base);                             // window
    case 6: return pal.color(QPalette::Shadow);                           // window frame
    case 7: return pal.color(QPalette::WindowText);                       // menu text
    case 8: return pal.color(QPalette::Text);                             // window text
    case 9: return pal.color(QPalette::HighlightedText);                  // caption text
    case 10: return pal.color(QPalette::Mid);                             // active border
    case 11: return pal.color(QPalette::Mid);                             // inactive border
    case 12: return pal.color(QPalette::Dark);                            // application workspace
    case 13: return pal.color(QPalette::Highlight);                       // highlight
    case 14: return pal.color(QPalette::HighlightedText);                 // highlight text
    case 15: return pal.color(QPalette::Button);                          // button face
    case 16: return pal.color(QPalette::Dark);                            // button shadow
    case 17: return pal.color(QPalette::Disabled, QPalette::Text);        // grey text
    case 18: return pal.color(QPalette::ButtonText);                      // button text
    case 19: return pal.color(QPalette::Disabled, QPalette::WindowText);  // inactive caption text
    case 20: return pal.color(QPalette::Light);                           // button highlight
    case 21: return pal.color(QPalette::Shadow);                          // 3D dark shadow
    case 22: return pal.color(QPalette::Midlight);                        // 3D light
    case 23: return pal.color(QPalette::ToolTipText);                     // info text
    case 24: return pal.color(QPalette::ToolTipBase);                     // info background
    default: return pal.color(QPalette::Window);
    }
}
}

// The whole top byte must be 0x80: 0x80000008 is a system colour, 0x81000008 is not.
bool isSystemColor(uint32_t v) { return (v & 0xFF000000u) == kSystemColorFlag; }

uint32_t resolve(uint32_t v)
{
    if (isSystemColor(v))
        return fromQColor(systemColor(v & 0xFFu));
    // Drops the top byte, so 0x02FF8000 becomes 0x00FF8000.
    return v & 0x00FFFFFFu;
}

QColor toQColor(uint32_t v)
{
    const uint32_t c = resolve(v);
    // Red is the low byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Alpha is not carried over.
uint32_t fromQColor(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }
}
