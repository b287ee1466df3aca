#pragma once
// OLE colour values: 0x00BBGGRR, red in the low byte. Values 0x800000nn name a system colour (nn is the
// classic system-colour index) and resolve through the application palette.
#include <QColor>
#include <cstdint>

namespace ole {
constexpr uint32_t kSystemColorFlag = 0x80000000u;
constexpr uint32_t kWindowText = 0x80000008u;
constexpr uint32_t kButtonFace = 0x8000000Fu;

constexpr uint32_t rgb(int r, int g, int b)
{
    return static_cast<uint32_t>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
bool isSystemColor(uint32_t ole);
// The plain 0x00BBGGRR value of any OLE colour (system colours resolved).
uint32_t resolve(uint32_t ole);
QColor toQColor(uint32_t ole);
uint32_t fromQColor(const QColor& c);
}
