// The searchable-text option: a choice of installed languages is taken as typed ("eng+deu"), any other
// text is refused with the reason and the last good choice stays; the language list follows the tick.
#include "controls/ocroption/ucOcrOption.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

namespace {
// One text typed over a starting choice of "eng", with only deu and eng installed.
struct Typed {
    const char* text;
    const char* wantLanguages;  // the choice after typing
    bool refused;
};
}

TEST(ucOcrOption, TypedLanguagesAreTakenOnlyWhenInstalled)
{
    // Blanks around names and around the plus are dropped, so " eng + deu " becomes "eng+deu". One
    // bad part refuses the whole text: "eng+xyz" does not fall back to its good half, and "eng+"
    // fails on the empty part after the plus.
    const Typed cases[] = {
        {"deu", "deu", false},
        {"eng+deu", "eng+deu", false},
        {" eng + deu ", "eng+deu", false},
        {"eng+xyz", "eng", true},
        {"", "eng", true},
        {"eng+", "eng", true},
    };
    for (const Typed& c : cases) {
        // A new option for each row keeps "eng" as the last good choice, whatever the row before
        // it typed.
        ucOcrOption option;
        option.setInstalledLanguages({QStringLiteral("deu"), QStringLiteral("eng")});
        option.setChoice({1, QStringLiteral("eng")});
        int changes = 0;
        // Connected after setChoice, so the count covers the typing alone. Refused text must
        // signal too, because the reported problem changes even though the choice does not.
        QObject::connect(&option, &ucOcrOption::changed, [&] { ++changes; });
        option.cboOcrLanguage->setEditText(QString::fromUtf8(c.text));
        EXPECT_EQ(option.choice().Languages, QString::fromUtf8(c.wantLanguages)) << c.text;
        EXPECT_EQ(!option.languageProblem().isEmpty(), c.refused) << c.text;
        EXPECT_GE(changes, 1) << c.text;
    }
}

TEST(ucOcrOption, TheListOffersEachLanguageAndEnglishWithEachOther)
{
    ucOcrOption option;
    option.setInstalledLanguages({QStringLiteral("deu"), QStringLiteral("eng"), QStringLiteral("fra")});
    QStringList items;
    for (int i = 0; i < option.cboOcrLanguage->count(); ++i)
        items << option.cboOcrLanguage->itemText(i);
    // Pairs are made with English only and put it first, so there is no "deu+fra" and no
    // "eng+eng".
    EXPECT_EQ(items, QStringList({"deu", "eng", "fra", "eng+deu", "eng+fra"}));
}

TEST(ucOcrOption, TheTickSetsTheChoiceAndEnablesTheLanguage)
{
    ucOcrOption option;
    option.setInstalledLanguages({QStringLiteral("eng")});
    option.setChoice({});
    EXPECT_EQ(option.choice().AddText, 0);
    EXPECT_FALSE(option.cboOcrLanguage->isEnabled());
    EXPECT_EQ(option.chkOcr->text(), QStringLiteral("Add searchable text (OCR)"));
    option.chkOcr->click();
    EXPECT_EQ(option.choice().AddText, 1);
    EXPECT_TRUE(option.cboOcrLanguage->isEnabled());
    EXPECT_TRUE(option.lblOcrLanguage->isEnabled());
}
