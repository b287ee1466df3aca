/*
 * Holds the chosen options in order and turns a profile into one line of key=value parts joined by
 * "&", and back. The program's own choices are stored under "@" keys, which decode tells apart
 * from option names. decode starts from a default profile and overwrites what it finds, so a
 * missing key keeps its default.
 */
#include "platform/sane/ScanProfile.h"
#include <QUrlQuery>
#include <algorithm>
#include <cmath>

namespace sane {

namespace {
// The program's own keys start with "@", which SANE's option names never do.
const QString kPages = QStringLiteral("@pages");
const QString kDuplex = QStringLiteral("@manual-duplex");
const QString kBlank = QStringLiteral("@leave-out-blank");
const QString kShare = QStringLiteral("@blank-share");
const QString kStraighten = QStringLiteral("@straighten");

// Escapes "&" and "=" inside names and values ("a&b" becomes "a%26b"), so decode can split the
// line before unescaping. The result is plain ASCII, which Latin-1 holds without loss.
QString encodePart(const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); }
QString decodePart(const QString& s) { return QUrl::fromPercentEncoding(s.toLatin1()); }
}

void ScanProfile::set(const QString& name, const QString& value)
{
    options.erase(std::remove_if(options.begin(), options.end(), [&](const auto& p) { return p.first == name; }),
                  options.end());
    options.emplace_back(name, value);
}

QString ScanProfile::value(const QString& name) const
{
    for (const auto& [n, v] : options)
        if (n == name)
            return v;
    return {};
}

QString ScanProfile::encode() const
{
    QStringList parts;
    auto add = [&](const QString& k, const QString& v) { parts << encodePart(k) + u'=' + encodePart(v); };
    add(kPages, QString::number(pages));
    add(kDuplex, manualDuplex ? QStringLiteral("1") : QStringLiteral("0"));
    add(kBlank, leaveOutBlank ? QStringLiteral("1") : QStringLiteral("0"));
    // 17 significant digits bring a double back exactly, so a decoded profile compares equal to
    // the saved one.
    add(kShare, QString::number(blankShare, 'g', 17));
    add(kStraighten, straighten ? QStringLiteral("1") : QStringLiteral("0"));
    for (const auto& [n, v] : options)
        add(n, v);
    return parts.join(u'&');
}

ScanProfile ScanProfile::decode(const QString& text)
{
    ScanProfile p;
    for (const QString& part : text.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        // Covers both a part without "=" (-1) and one with an empty key (0).
        if (eq <= 0)
            continue;
        const QString key = decodePart(part.left(eq)), value = decodePart(part.mid(eq + 1));
        if (key.isEmpty())
            continue;
        bool ok = false;
        if (key == kPages) {
            const int n = value.toInt(&ok);
            // 20000 becomes 9999, while -3 and text that is no number become 0.
            p.pages = ok ? std::clamp(n, 0, 9999) : 0;
        } else if (key == kDuplex) {
            p.manualDuplex = value == u"1";
        } else if (key == kBlank) {
            p.leaveOutBlank = value == u"1";
        } else if (key == kShare) {
            const double v = value.toDouble(&ok);
            if (ok && std::isfinite(v))
                p.blankShare = std::clamp(v, kBlankShareMin, kBlankShareMax);
        } else if (key == kStraighten) {
            p.straighten = value == u"1";
        } else if (!key.startsWith(u'@')) {
            // Unknown "@" keys are dropped before this point, and a repeated name keeps its last
            // value.
            p.set(key, value);
        }
    }
    return p;
}
}
