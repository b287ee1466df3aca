/*
 * Gives the two shared globals their single definition and start values.
 */
#include "core/Globals.h"

QString TrappingString;
int16_t bCancelProcess = 0;
