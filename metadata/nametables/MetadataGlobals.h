#pragma once
// What the panel and its attribute dialogs hand each other: the attribute's name and value going in, and
// whether the user confirmed a new value coming back (the caller resets it after use).
#include <QString>

extern QString strEditAttributeName;
extern QString strEditAttributeValue;
extern bool blnEditAttributeOK;
