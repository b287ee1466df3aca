#include "metadata/nametables/NameTables.h"

const std::array<const char*, 3> arrEXIFDateAttributes = {"DateTime", "DateTimeOriginal", "DateTimeDigitized"};

namespace {
// Only blanks are trimmed (tabs and line breaks are part of the name).
QString trimBlanks(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}
}

bool fncIsEXIFDateAttribute(const QString& name)
{
    const QString key = trimBlanks(name).toLower();
    for (const char* entry : arrEXIFDateAttributes)
        if (QString::fromLatin1(entry).toLower() == key)
            return true;
    return false;
}
