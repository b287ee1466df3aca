/*
 * Applies the chosen page treatments in turn and counts their effects for the end message.
 * configure must run before a scan, as it also clears the counts.
 */
#include "sources/acquisition/ScannedPageFilter.h"
#include "sources/acquisition/Deskew.h"
#include <QStringList>

void ScannedPageFilter::configure(const sane::ScanProfile& profile)
{
    m_leaveOutBlank = profile.leaveOutBlank;
    m_straighten = profile.straighten;
    // Border and darkness limit return to their defaults; only the share comes from the profile.
    m_rule = BlankPageRule{};
    m_rule.maxDarkPercent = profile.blankShare;
    m_leftOut = 0;
    m_straightened = 0;
}

bool ScannedPageFilter::process(QImage& page)
{
    // Blankness is tested first, so a page that is dropped is never measured or resampled.
    if (m_leaveOutBlank && isBlankPage(page, m_rule)) {
        ++m_leftOut;
        return false;
    }
    if (m_straighten && straightenPage(page) != 0)
        ++m_straightened;
    return true;
}

QString ScannedPageFilter::summary() const
{
    // A treatment that is on gets its line even when its count is 0.
    QStringList lines;
    if (m_leaveOutBlank)
        lines << QStringLiteral("Blank pages left out: %1").arg(leftOut());
    if (m_straighten)
        lines << QStringLiteral("Pages straightened: %1").arg(straightened());
    if (lines.isEmpty())
        return {};
    return QStringLiteral("The scan has ended.") + QStringLiteral("\r\n\r\n") + lines.join(QStringLiteral("\r\n"));
}
