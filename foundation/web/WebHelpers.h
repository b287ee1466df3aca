#pragma once
// Opening addresses, the online test and reading one text value from any key of the settings store.
#include "platform/registry/Registry.h"
#include <QString>

// Opens a web address or a file with its default handler through the interaction seam; failures are
// ignored. Never runs a command line.
void subOpenURL(const QString& address);
// True when a network interface other than loopback is up and running (or the system's network
// information says the internet is reachable).
bool fncIsOnline();
// The text of one value of a key, or the default; "*" or "" names the key's default value.
QString fncRegQueryString(reg::RootKey root, const QString& keyPath, const QString& valueName,
                          const QString& defaultValue);
// The path without one leading and one trailing "\".
QString fncTrimBackslashes(const QString& path);
// The browser path of the store's App Paths entry for IEXPLORE.EXE; "" when there is none (always here).
QString fncGetBrowserPath();
