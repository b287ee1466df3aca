#pragma once
// The key codes that the list views' KeyUp events and the character codes that their KeyPress events
// report (platform/listview), by the names the handlers branch on.
namespace vbkey {
// KeyUp codes.
constexpr int vbKeyLeft = 37;
constexpr int vbKeyUp = 38;
constexpr int vbKeyRight = 39;
constexpr int vbKeyDown = 40;
constexpr int vbKeyDelete = 46;
// KeyPress character codes.
constexpr int asciiCtrlA = 1;
constexpr int asciiReturn = 13;

// One of the four arrow keys.
constexpr bool isArrowKey(int keyCode) { return keyCode >= vbKeyLeft && keyCode <= vbKeyDown; }
}
