#pragma once
// Text to number conversions with the classic rules: leading and trailing blanks allowed, "&H" hex and
// "&O" octal literals (up to 4 digits read as a 16-bit value, up to 8 as a 32-bit value), halves rounded
// to the even neighbour, error 6 (Overflow) when out of range, error 13 (Type mismatch) when not a number.
#include <QString>
#include <cstdint>

namespace conv {
// Nearest integer, halves to the even neighbour (269.5 -> 270, 270.5 -> 270).
double roundHalfEven(double v);

bool isNumeric(const QString& text);
double toDouble(const QString& text);    // CDbl
int32_t toLong(const QString& text);     // CLng
int16_t toInteger(const QString& text);  // CInt
uint8_t toByte(const QString& text);     // CByte
bool toBoolean(const QString& text);     // CBool: "True"/"False" in any case, or a number (0 is False)

int32_t toLong(double v);
int16_t toInteger(double v);
uint8_t toByte(double v);

// Number and Boolean texts as the settings store writes them.
QString fromBoolean(bool b);  // "True" / "False"
}
