#include "tests/support/TestEnv.h"
#include "controls/fonts/modFontsCombo.h"
#include <QComboBox>
#include <QFontDatabase>
#include <QtTest>

class TestFonts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fillsAndRefills()
    {
        QComboBox combo;
        combo.addItem("stale");
        QVERIFY(fncFillFontsCombo(&combo, true));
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
};

VT_QTEST_MAIN(TestFonts)
#include "fonts_test.moc"
