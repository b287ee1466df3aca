/*
 * Defines three globals passed between callers, empty and unconfirmed at start.
 */
#include "metadata/nametables/MetadataGlobals.h"

QString strEditAttributeName;
QString strEditAttributeValue;
bool blnEditAttributeOK = false;
