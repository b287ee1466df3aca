/*
 * Small helpers that turn failure into a quiet answer: an address is not opened, the online test
 * says false, a registry read yields the caller's default. Only the registry functions build on
 * one another: fncGetBrowserPath asks fncRegQueryString, which cleans its key path with
 * fncTrimBackslashes.
 */
#include "foundation/web/WebHelpers.h"
#include "core/ErrorTrap.h"
#include "core/Interaction.h"
#include <QFileInfo>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QUrl>

void subOpenURL(const QString& address)
{
    ignoringErrors([&] {
        const QString a = address.trimmed();
        if (a.isEmpty())
            return;
        // A plain path opens as a file; anything with a scheme as the address it is.
        const QUrl url = (a.startsWith(QLatin1Char('/')) || QFileInfo::exists(a)) ? QUrl::fromLocalFile(a)
                                                                                  : QUrl(a, QUrl::StrictMode);
        // StrictMode leaves a malformed address invalid, and it is dropped here without a message.
        if (url.isValid())
            ui().openUrl(url);
    });
}

bool fncIsOnline()
{
    try {
        if (QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend()) {
            if (auto* ni = QNetworkInformation::instance()) {
                // Only Online and Disconnected settle the question; an unknown, local or site-only
                // state falls through to the interface check.
                const auto r = ni->reachability();
                if (r == QNetworkInformation::Reachability::Online)
                    return true;
                if (r == QNetworkInformation::Reachability::Disconnected)
                    return false;
            }
        }
        for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
            const auto f = i.flags();
            if ((f & QNetworkInterface::IsUp) && (f & QNetworkInterface::IsRunning)
                && !(f & QNetworkInterface::IsLoopBack) && !i.addressEntries().isEmpty())
                return true;
        }
    } catch (...) {
    }
    return false;
}

QString fncTrimBackslashes(const QString& path)
{
    QString p = path;
    // At most one backslash goes from each end: "\Software\Test\" becomes "Software\Test". A lone
    // "\" is emptied by the first test, and the second then finds nothing.
    if (p.startsWith(QLatin1Char('\\')))
        p.remove(0, 1);
    if (p.endsWith(QLatin1Char('\\')))
        p.chop(1);
    return p;
}

QString fncRegQueryString(reg::RootKey root, const QString& keyPath, const QString& valueName,
                          const QString& defaultValue)
{
    try {
        RegistryStore& store = registryStore();
        RegistryKey h = 0;
        if (store.openKey(root, fncTrimBackslashes(keyPath), h) != reg::ERROR_SUCCESS)
            return defaultValue;
        // The INI form keeps a key's default value under the name "Default".
        const QString name =
            (valueName.isEmpty() || valueName == QLatin1String("*")) ? QStringLiteral("Default") : valueName;
        long type = 0;
        QString data;
        const long rc = store.queryValue(h, name, type, data);
        // Closed before the result is judged, so neither return below leaves the key open.
        store.closeKey(h);
        // A value stored as empty text counts as missing and gives the default too.
        if (rc != reg::ERROR_SUCCESS || data.isEmpty())
            return defaultValue;
        return data;
    } catch (...) {
        return defaultValue;
    }
}

QString fncGetBrowserPath()
{
    return fncRegQueryString(reg::HKEY_LOCAL_MACHINE,
                             QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE"),
                             QString(), QString());
}
