/*
 * Loads a combo box with the installed font names and finds the desktop's sans-serif font in such
 * a list. A fill works in two passes: the font database is first read into FontCount, FontNames
 * and FontIsTrueType, then those names go into the combo with any foundry suffix removed. Because
 * that state is global, each fill replaces the previous result. The index lookup strips names the
 * same way, so its candidates can match the entries.
 */
#include "controls/fonts/modFontsCombo.h"
#include "core/ErrorTrap.h"
#include "core/Interaction.h"
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>
#include <QGuiApplication>

namespace modFontsCombo {
int FontCount = 0;
QStringList FontNames;
QVector<bool> FontIsTrueType;
}

namespace {
// One reported font (the enumeration callback): names are kept as reported, duplicates included.
void addFont(const QString& name, bool trueType)
{
    using namespace modFontsCombo;
    // Count and both lists grow together, so index i means the same font in each and FontCount is
    // a valid loop bound.
    ++FontCount;
    FontNames << name.section(QChar(0), 0, 0);
    FontIsTrueType << trueType;
}
}

bool fncFillFontsCombo(QComboBox* combo, bool families)
{
    using namespace modFontsCombo;
    ignoringErrors([&] { combo->clear(); });
    FontCount = 0;
    FontNames.clear();
    FontIsTrueType.clear();
    // Runs after the clearing, so a False here leaves the combo and the lists empty. Qt's font
    // database needs a QGuiApplication.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !QGuiApplication::primaryScreen())
        return false;

    bool enumerated = false;
    ignoringErrors([&] {
        const QStringList fams = QFontDatabase::families();
        for (const QString& f : fams) {
            const bool tt = QFontDatabase::isSmoothlyScalable(f);
            if (families) {
                addFont(f, tt);
            } else {
                // One entry per font: each style of a family is a font of its own.
                const QStringList styles = QFontDatabase::styles(f);
                // A family that reports no styles would otherwise vanish from the per-font list.
                if (styles.isEmpty())
                    addFont(f, tt);
                for (int i = 0; i < styles.size(); ++i)
                    addFont(f, QFontDatabase::isSmoothlyScalable(f, styles.at(i)));
            }
        }
        // Last statement of the block, so an error that ends it early leaves the flag False.
        enumerated = true;
    });
    if (!enumerated) {
        MsgBox(QStringLiteral("Failed to get font info"), vbmsg::vbOKOnly);
        return false;
    }
    if (FontCount > 0) {
        // Errors are trapped per name, so one that fails does not stop the rest.
        for (int i = 0; i < FontCount; ++i)
            ignoringErrors([&] {
                const QString& reported = FontNames.at(i);
                const QString name = fncFontFamilyName(reported);
                // The same family from a second foundry is one entry; a name reported twice is listed twice.
                if (!name.isEmpty() && (name == reported || combo->findText(name, Qt::MatchExactly) < 0))
                    combo->addItem(name);
            });
        ignoringErrors([&] {
            if (combo->count() > 0) {
                combo->setCurrentIndex(0);
                if (combo->isEditable())
                    combo->setEditText(combo->itemText(0));
            }
        });
    }
    return true;
}

QString fncFontFamilyName(const QString& reported)
{
    // Matches one bracket group at the very end with the blanks before it: "A [x] [y]" becomes "A
    // [x]".
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\[\\]]*\\]$"));
    QString name = reported;
    name.remove(foundry);
    // A name that is nothing but "[x]" is kept whole rather than listed as empty.
    return name.isEmpty() ? reported : name;
}

QString fncSystemSansFamily()
{
    // QFontInfo tells which family was really matched, not the one asked for.
    QFont sans(QStringLiteral("Sans Serif"));
    sans.setStyleHint(QFont::SansSerif);
    return fncFontFamilyName(QFontInfo(sans).family());
}

int fncSystemSansFontIndex(const QComboBox* combo)
{
    if (!combo || combo->count() == 0)
        return -1;
    for (const QString& family :
         {fncSystemSansFamily(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()}) {
        // MatchFixedString ignores case, unlike the exact match used while filling.
        const int i = combo->findText(fncFontFamilyName(family), Qt::MatchFixedString);
        if (i >= 0)
            return i;
    }
    return 0;
}
