#pragma once
// Tables of metadata names. Lookups ignore the letter case of the name and blanks around it, not blanks
// inside it.
#include <QString>
#include <array>

// The EXIF tags whose values are dates, as the imaging control names them.
extern const std::array<const char*, 3> arrEXIFDateAttributes;

// True when the name, trimmed of blanks, is one of the EXIF date tags in any letter case.
bool fncIsEXIFDateAttribute(const QString& name);
