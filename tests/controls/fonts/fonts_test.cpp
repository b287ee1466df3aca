/*
 * Fills combo boxes with the installed font families, then checks the entries, the lists kept in
 * modFontsCombo and the index of the sans-serif default. Expected counts come from QFontDatabase
 * at run time, so the checks hold whatever fonts the machine has. Each fill replaces both the
 * combo's items and the shared FontNames and FontIsTrueType lists, which must stay equal in
 * length.
 */
#include "tests/support/TestEnv.h"
#include "controls/fonts/modFontsCombo.h"
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>
#include <QtTest>

class TestFonts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fillsAndRefills()
    {
        QComboBox combo;
        // This entry must be gone after the fill, which shows that old items are cleared first.
        combo.addItem("stale");
        QVERIFY(fncFillFontsCombo(&combo, true));
        // FontCount follows Qt's own list, where a family from two foundries counts twice, so it
        // can be larger than combo.count().
        QCOMPARE(modFontsCombo::FontCount, int(QFontDatabase::families().size()));
        QVERIFY(combo.count() > 0);
        QVERIFY(combo.findText("stale") < 0);
        QCOMPARE(combo.currentText(), combo.itemText(0));
        QCOMPARE(modFontsCombo::FontNames.size(), modFontsCombo::FontIsTrueType.size());
        const int families = combo.count();
        QVERIFY(fncFillFontsCombo(&combo, false));  // one entry per font: at least one per family
        QVERIFY(combo.count() >= families);
        QVERIFY(fncFillFontsCombo(&combo, true));
        QCOMPARE(combo.count(), families);
    }

    // Names carry no foundry ("C059", not "C059 [UKWN]"), a family from two foundries is one entry, and
    // the default entry is the desktop's sans-serif family, not the first name in sort order.
    void namesWithoutFoundryAndTheSansDefault()
    {
        QCOMPARE(fncFontFamilyName(QStringLiteral("C059 [UKWN]")), QStringLiteral("C059"));
        QCOMPARE(fncFontFamilyName(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
        // A bracket at the very start is the name itself; cutting it off would leave nothing.
        QCOMPARE(fncFontFamilyName(QStringLiteral("[odd]")), QStringLiteral("[odd]"));
        QComboBox combo;
        combo.setDuplicatesEnabled(true);
        QVERIFY(fncFillFontsCombo(&combo, true));
        const QRegularExpression foundry(QStringLiteral("\\[[^\\]]*\\]$"));
        bool twoFoundries = false;
        for (const QString& f : QFontDatabase::families())
            twoFoundries |= f.contains(foundry);
        QStringList names;
        for (int i = 0; i < combo.count(); ++i) {
            QVERIFY2(!combo.itemText(i).contains(foundry), qPrintable(combo.itemText(i)));
            names << combo.itemText(i);
        }
        // Merging can only show where Qt reports bracketed names, so other machines skip this
        // check.
        if (twoFoundries)
            QVERIFY(combo.count() < QFontDatabase::families().size());
        const int sans = fncSystemSansFontIndex(&combo);
        QVERIFY(sans >= 0);
        QCOMPARE(combo.itemText(sans), fncSystemSansFamily());
        QFont drawn(combo.itemText(sans));
        QCOMPARE(QFontInfo(drawn).family(), QFontInfo(QFont(fncSystemSansFamily())).family());
        // Sorting finds the alphabetically first name; if that is the sans family itself, the two
        // cannot be told apart.
        names.sort();
        if (names.first() != fncSystemSansFamily())
            QVERIFY(combo.itemText(sans) != names.first());
        QComboBox empty;
        QCOMPARE(fncSystemSansFontIndex(&empty), -1);
    }
};

VT_QTEST_MAIN(TestFonts)
#include "fonts_test.moc"
