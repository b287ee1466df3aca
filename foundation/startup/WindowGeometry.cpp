/*
 * Carries the main window's placement from one run to the next as text in the settings store.
 * Failures to read or write stay inside these functions, and a failed read leaves the text empty,
 * which leads to a maximised window.
 */
#include "foundation/startup/WindowGeometry.h"
#include "foundation/settings/Settings.h"
#include <QByteArray>
#include <QWidget>

void subSaveWindowGeometry(const QWidget& window)
{
    try {
        subRegSaveSetting(QString::fromLatin1(kWindowSection), QString::fromLatin1(kGeometryKey),
                          QString::fromLatin1(window.saveGeometry().toBase64()));
    } catch (...) {
        // The other settings are still written; the next start opens maximised or where it was before.
    }
}

void subShowWindowAtStart(QWidget& window)
{
    QString stored;
    try {
        stored = fncRegGetSetting(QString::fromLatin1(kWindowSection), QString::fromLatin1(kGeometryKey), {});
    } catch (...) {
    }
    const QByteArray geometry = QByteArray::fromBase64(stored.toLatin1());
    // restoreGeometry returns false for bytes it does not recognise, so damaged text ends in the
    // same branch as none.
    if (!geometry.isEmpty() && window.restoreGeometry(geometry))
        window.show();
    else
        window.showMaximized();
}
