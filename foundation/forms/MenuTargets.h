#pragma once
// The main-window procedures that the hidden menu hosts forward to. The main window implements this
// interface and hands itself to the menu hosts, so the pop-up menus carry no logic of their own.
#include <cstdint>

class MenuTargets {
public:
    virtual ~MenuTargets();
    virtual void subGenerateDocument(int16_t index) = 0;  // output dispatcher
    virtual void cmdPages_Click(int16_t Index) = 0;       // basket commands
    virtual void cmdEXIFBar_Click(int16_t Index) = 0;     // EXIF list toolbar
    virtual void cmdIPTCBar_Click(int16_t Index) = 0;     // IPTC list toolbar
    virtual void cmdEditBar_Click(int16_t Index) = 0;     // task list toolbar
};
