#pragma once
// The application title and the tables of metadata names. Lookups ignore the letter case of the name and
// blanks around it, not blanks inside it.
#include <QString>
#include <array>

class ListView;

// The title that every EXIF change stamps into "Software" and the caption of the panel's messages.
extern QString strAppTitle;
// The EXIF tags the user may edit and add, in the order the new-attribute dialog offers them.
extern const std::array<const char*, 11> arrEditableEXIF;
// The EXIF tags whose values are dates, as the imaging control names them.
extern const std::array<const char*, 3> arrEXIFDateAttributes;
// The IPTC field labels that hold a date or a time.
extern const std::array<const char*, 5> arrIPTCDateAttributes;

// Sets the application title; the tables are constant. Safe to call again.
void subInitMetadataTables();

bool fncIsEditableEXIF(const QString& name);
// True when the name, trimmed of blanks, is one of the EXIF date tags in any letter case.
bool fncIsEXIFDateAttribute(const QString& name);
bool fncIsIPTCDateAttribute(const QString& label);
// True when no row of the list has exactly that key (in the EXIF list only editable rows carry one).
bool fncAttributeNotInList(const ListView& list, const QString& name);
