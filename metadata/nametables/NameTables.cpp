/*
 * Holds the application title and the constant name tables, and answers whether a name is in one
 * of them. The three table questions share one template that brings both sides to lower case, so
 * the tables can keep the natural spelling. The last function asks a list view for a row's key
 * instead.
 */
#include "metadata/nametables/NameTables.h"
#include "platform/listview/ListView.h"

QString strAppTitle = QStringLiteral("Velmora Tessivo");

const std::array<const char*, 11> arrEditableEXIF = {
    "Make",        "Model",           "DateTime",         "ImageDescription",
    "Artist",      "Copyright",       "DateTimeOriginal", "DateTimeDigitized",
    "UserComment", "PixelXDimension", "PixelYDimension"};
const std::array<const char*, 3> arrEXIFDateAttributes = {"DateTime", "DateTimeOriginal", "DateTimeDigitized"};
const std::array<const char*, 5> arrIPTCDateAttributes = {"Date Created", "Date Released", "Time Released",
                                                          "Reference Date", "Time Created"};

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

// N comes from the table, so one function serves 11, 3 and 5 names. The whole name must match: "
// datetime " finds "DateTime", "Date Time" does not.
template <size_t N> bool inTable(const std::array<const char*, N>& table, const QString& name)
{
    const QString key = trimBlanks(name).toLower();
    for (const char* entry : table)
        if (QString::fromLatin1(entry).toLower() == key)
            return true;
    return false;
}
}

void subInitMetadataTables() { strAppTitle = QStringLiteral("Velmora Tessivo"); }

bool fncIsEditableEXIF(const QString& name) { return inTable(arrEditableEXIF, name); }
bool fncIsEXIFDateAttribute(const QString& name) { return inTable(arrEXIFDateAttributes, name); }
bool fncIsIPTCDateAttribute(const QString& label) { return inTable(arrIPTCDateAttributes, label); }

bool fncAttributeNotInList(const ListView& list, const QString& name)
{
    // An empty name is not passed to find; the rows, counted from 1, are searched for one without
    // a key instead. An empty list gives true.
    if (!name.isEmpty())
        return !list.find(name);
    for (int i = 1; i <= list.Count(); ++i)  // rows without a key have the empty key
        if (list.Item(i)->Key().isEmpty())
            return false;
    return true;
}
