/*
 * Checks how the global settings records are loaded from and saved to an INI file through the
 * registry-style routines. settingsstore::table() ties each section and key to a record field, a
 * default text and a path rule, and the tests loop over it to clear, snapshot and compare the
 * fields. Because the records are global, the fixture clears them and removes the file before each
 * test. Error paths use FailingStore, which must be taken out again before it goes out of scope.
 */
#include "core/ErrorTrap.h"
#include "platform/registry/Registry.h"
#include "foundation/settings/Settings.h"
#include "tests/support/TestEnv.h"
#include "core/VbError.h"
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {
// Must name the file the store itself uses: writeIni feeds loads through it, and the save tests
// read the result back from it.
QString iniPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Korvane Imaging/Velmora Tessivo Free.ini");
}

struct Reported {
    QString description, routine;
    int32_t number = 0;
};

// Fresh store and zeroed records for each test; errors handed to the global handler are collected.
class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(iniPath());
        // Each entry holds a pointer to a field of one of several types; visit clears it whatever
        // the type. Without this, a value left by an earlier test could pass for a loaded one.
        for (const auto& e : settingsstore::table())
            std::visit([](auto* p) { *p = {}; }, e.field);
        setGlobalErrorHandlerHook([this](const QString& d, int32_t n, int32_t, const QString& r) {
            reports.push_back({d, r, n});
        });
    }
    // The hook captures this, so it must be removed before the fixture is destroyed.
    void TearDown() override { setGlobalErrorHandlerHook({}); }
    void writeIni(const QByteArray& text)
    {
        // Opening a file for writing does not create its folder, and the folder may not exist yet.
        // f closes on return, so the text is on disk before the test loads it.
        QDir().mkpath(QFileInfo(iniPath()).path());
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    std::vector<Reported> reports;
};
}

TEST_F(SettingsStore, TableHasEveryKeyOnce)
{
    const auto t = settingsstore::table();
    // The 151 - 145 = 6 added keys are two for each of the three sections.
    EXPECT_EQ(t.size(), 151u);  // 145, and the searchable-text choice of three sections
    QSet<QString> seen;
    QStringList sections;
    for (const auto& e : t) {
        const QString id = QString::fromLatin1(e.section) + QLatin1Char('/') + QString::fromLatin1(e.key);
        EXPECT_FALSE(seen.contains(id)) << qPrintable(id);
        seen.insert(id);
        // A name is added only when it differs from the last one, so a section whose entries are
        // split up would appear twice. The comparison below thus checks both the order and that
        // each section is in one piece.
        if (sections.isEmpty() || sections.last() != QLatin1String(e.section))
            sections << QString::fromLatin1(e.section);
    }
    EXPECT_EQ(sections.join(QLatin1Char(',')),
              QStringLiteral("Print,Capture,Twain,Screensaver,Greeting,SlideShow,Edit,SaveSingle,General,Window,"
                             "Browse,Preview,Divider,Folder,Queue,metadata,Save,Pipeline,Desktop"));
}

TEST_F(SettingsStore, FirstStartGivesEveryDefault)
{
    subLoadSettings();
    EXPECT_TRUE(reports.empty());
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    EXPECT_EQ(CaptureSettings.GenericName, QStringLiteral("Captured"));
    EXPECT_EQ(TwainSettings.GenericName, QStringLiteral("Twain"));
    // The capture and Twain folders end in a slash; the other folder settings checked here do not.
    EXPECT_EQ(CaptureSettings.folderPath, pictures + QLatin1Char('/'));
    EXPECT_EQ(TwainSettings.folderPath, pictures + QLatin1Char('/'));
    EXPECT_EQ(SaveSingleSettings.DestinationFolderPath, pictures);
    EXPECT_EQ(BrowsePath, pictures);
    EXPECT_EQ(QueueSettings.savedPath, pictures);
    EXPECT_EQ(FolderSettings.ThumbnailWidth, 55);
    EXPECT_EQ(FolderSettings.ThumbnailHeight, 40);
    EXPECT_EQ(WindowSettings.Width, 9600);
    EXPECT_EQ(WindowSettings.Height, 7200);
    EXPECT_EQ(PrintSettings.PrinterIndex, -1);
    EXPECT_DOUBLE_EQ(PrintSettings.PrintScale, 100.0);
    EXPECT_EQ(EditSettings.Text.FontColor, -2147483640);
    EXPECT_EQ(EditSettings.Text.Text, QStringLiteral("sample"));
    EXPECT_EQ(SlideShowSettings.bgColor, -2147483640);
    EXPECT_EQ(SaveSingleSettings.GenericIdentityToken, QStringLiteral("[Starting 1]"));
    EXPECT_EQ(SaveSettings.ProcessEditingList, 1);
    EXPECT_EQ(PipelineSettings.Workers, 0);
    EXPECT_EQ(PipelineSettings.MemoryBudgetMB, 0);
    for (const OcrSettingsRecord* ocr : {&SaveSettings.Ocr, &SaveSingleSettings.Ocr, &TwainSettings.Ocr}) {
        EXPECT_EQ(ocr->AddText, 0);  // searchable text is off until asked for
        EXPECT_EQ(ocr->Languages, QStringLiteral("eng"));
    }
    EXPECT_EQ(AllowTip, 1);
    EXPECT_EQ(DividerSettings.mainContainer, 70);
    // Every field equals the conversion of its default text.
    for (const auto& e : settingsstore::table()) {
        // Path fields are skipped because the load may turn their text into a real folder, so they
        // need not equal their default text.
        if (e.path != settingsstore::PathRule::None)
            continue;
        // Keep the loaded value as text, clear the field, convert the default into it and compare.
        // Going through text lets one loop serve all field types.
        const QString stored = settingsstore::fieldText(e);
        std::visit([](auto* p) { *p = {}; }, e.field);
        settingsstore::setFieldFromText(e, e.defaultText);
        EXPECT_EQ(settingsstore::fieldText(e), stored) << e.section << "/" << e.key;
    }
    EXPECT_TRUE(QDir(pictures).exists());  // the capture folders exist after a load
}

TEST_F(SettingsStore, RoundTripKeepsTrickyValues)
{
    subLoadSettings();
    // Each text holds something an INI file could change: QSettings reads a bare comma as a list
    // separator and a leading @ as a type mark, and outer spaces, quotes, backslashes and line
    // breaks are lost unless escaped. The last is empty and must not come back as a default.
    const QStringList tricky = {QStringLiteral("a,b"),
                                QStringLiteral("x=y; z"),
                                QStringLiteral("  lead"),
                                QStringLiteral("trail  "),
                                QStringLiteral("\"quoted\""),
                                QStringLiteral("@at"),
                                QStringLiteral("#hash [x]"),
                                QStringLiteral("back\\slash/and"),
                                QStringLiteral("line1\nline2"),
                                QString::fromUtf8("Grüße ✓"),
                                QString()};
    EditSettings.Text.Text = tricky[0];
    SaveSingleSettings.Prefix = tricky[1];
    SaveSingleSettings.Suffix = tricky[2];
    SaveSingleSettings.Separator1 = tricky[3];
    SaveSingleSettings.Separator2 = tricky[4];
    SaveSingleSettings.GenericName = tricky[5];
    SaveSingleSettings.GenericIdentityToken = tricky[6];
    SaveSingleSettings.EXIFFile = tricky[7];
    SaveSingleSettings.IPTCFile = tricky[8];
    CaptureSettings.GenericName = tricky[9];
    EditSettings.Watermark.lastFile = tricky[10];
    PrintSettings.PrintFit = true;
    PrintSettings.PrintLeft = 2.54;
    // A value this small comes back as 0 if it is written with a fixed few decimals.
    PrintSettings.PrintScale = 1e-7;
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would not
    // be an int literal.
    PrintSettings.PrinterIndex = -2147483647 - 1;
    EditSettings.Text.Angle = -32768;
    EditSettings.Sharpen.Value = 255;
    SaveSettings.AppendMode = 1;
    FolderSettings.FullRowSelect = true;
    // Snapshot of every table field as text, keyed by section and key. It is taken before the save
    // because saving can itself rewrite a path record, as AppPathBecomesTheDefaultFolder shows.
    std::map<std::string, QString> before;
    for (const auto& e : settingsstore::table())
        before[std::string(e.section) + "/" + e.key] = settingsstore::fieldText(e);
    subSaveSettings();
    // Cleared so that a match after the load can only come from the file or a default, not from
    // what was still in memory.
    for (const auto& e : settingsstore::table())
        std::visit([](auto* p) { *p = {}; }, e.field);
    FolderSettings.FullRowSelect = true;
    subLoadSettings();
    EXPECT_TRUE(reports.empty());
    for (const auto& e : settingsstore::table())
        EXPECT_EQ(settingsstore::fieldText(e), before[std::string(e.section) + "/" + e.key])
            << e.section << "/" << e.key;
    EXPECT_TRUE(FolderSettings.FullRowSelect);  // never touched by the load
    EXPECT_EQ(EditSettings.Text.FontColor, -2147483640);

    // The file holds every key, each as text; the colour written in decimal.
    QSettings ini(iniPath(), QSettings::IniFormat);
    // The same count as the table: fields still at their default are written too.
    EXPECT_EQ(ini.allKeys().size(), 151);
    EXPECT_EQ(ini.value(QStringLiteral("Edit/Text.FontColor")).toString(), QStringLiteral("-2147483640"));
    EXPECT_EQ(ini.value(QStringLiteral("Print/PrintFit")).toString(), QStringLiteral("True"));
}

TEST_F(SettingsStore, BadValueTakesItsDefaultAndTheRestLoad)
{
    writeIni("[Print]\nPrintUnits=300\nPrintCopies=7\nPrintFit=maybe\nPrintCentre=TRUE\n"
             "[Edit]\nText.Fontsize=abc\nText.Angle=45\n[Save]\nAppendMode=1\n");
    subLoadSettings();
    EXPECT_TRUE(reports.empty());
    // 300 is a number but is refused for this field, which takes its default instead of a cut-down
    // value. None of the bad texts in this file is reported, and the good ones beside them still
    // load.
    EXPECT_EQ(PrintSettings.PrintUnits, 0);
    EXPECT_EQ(PrintSettings.PrintCopies, 7);
    EXPECT_FALSE(PrintSettings.PrintFit);
    // True is recognised in any letter case, while an unknown word such as maybe gives the
    // default.
    EXPECT_TRUE(PrintSettings.PrintCentre);
    EXPECT_EQ(EditSettings.Text.Fontsize, 14);
    EXPECT_EQ(EditSettings.Text.Angle, 45);
    EXPECT_EQ(SaveSettings.AppendMode, 1);
    EXPECT_EQ(FolderSettings.ThumbnailWidth, 55);
}

TEST_F(SettingsStore, ValueThatIsNotTextIsReportedOnceAndDefaulted)
{
    // QSettings reads @ByteArray(...) as a byte array, so these two values reach the loader as
    // something other than a string.
    writeIni("[Print]\nPrintCopies=@ByteArray(abc)\nPrintUnits=2\n[Queue]\nCompression=@ByteArray(x)\n");
    subLoadSettings();
    // Two values are bad but one report is expected. ASSERT rather than EXPECT, since reports[0]
    // is read next.
    ASSERT_EQ(reports.size(), 1u);
    // The error is a base number plus a part that follows the value's type: 3 here, 4 for the
    // REG_DWORD case in ErrorNumbersThroughAFailingStore.
    EXPECT_EQ(reports[0].number, -2147219504 + 3);
    EXPECT_EQ(reports[0].description, QStringLiteral("Registry data not a string"));
    EXPECT_EQ(reports[0].routine, QStringLiteral("subLoadRegistrySettings"));
    EXPECT_EQ(PrintSettings.PrintCopies, 1);
    EXPECT_EQ(PrintSettings.PrintUnits, 2);
    EXPECT_EQ(QueueSettings.Compression, 0);
    EXPECT_EQ(QueueSettings.ThumbnailHeight, 40);
}

TEST_F(SettingsStore, AppPathBecomesTheDefaultFolder)
{
    // The marker is matched without regard to case, hence three spellings.
    writeIni("[Capture]\nfolderPath=APP.PATH\n[Twain]\nfolderPath=App.Path\n[Browse]\nbrowsePath=app.path\n");
    subLoadSettings();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + QLatin1Char('/');
    EXPECT_EQ(CaptureSettings.folderPath, pictures + QStringLiteral("Captured"));
    EXPECT_EQ(TwainSettings.folderPath, pictures + QStringLiteral("Acquired"));
    // Browsing goes to the pictures folder itself, with no subfolder and no closing slash, so the
    // slash is cut off here.
    EXPECT_EQ(BrowsePath, pictures.chopped(1));
    EXPECT_TRUE(QDir(CaptureSettings.folderPath).exists());
    EXPECT_TRUE(QDir(TwainSettings.folderPath).exists());
    // The save writes the text the record held, then applies the same rule.
    CaptureSettings.folderPath = QStringLiteral("app.path");
    subSaveSettings();
    QSettings ini(iniPath(), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("Capture/folderPath")).toString(), QStringLiteral("app.path"));
    EXPECT_EQ(CaptureSettings.folderPath, pictures + QStringLiteral("Captured"));
}

namespace {
// A store whose every call fails with a chosen code; counts the keys left open.
class FailingStore : public RegistryStore {
public:
    // Each field is what the matching call returns, 0 meaning success. valueType is no error code
    // but is a long as well, so that the test table can point to it in the same way as the others.
    long openCode = 0, createCode = 0, setCode = 0, queryCode = 0, valueType = reg::REG_SZ;
    int openKeys = 0;
    long openKey(reg::RootKey, const QString&, RegistryKey& k) override
    {
        if (openCode)
            return openCode;
        k = 1;
        // Counted only when the open succeeds. A key left open leaves the count above 0, and
        // closing one that was not opened takes it below.
        ++openKeys;
        return 0;
    }
    long createKey(reg::RootKey, const QString&, RegistryKey& k) override
    {
        if (createCode)
            return createCode;
        k = 1;
        ++openKeys;
        return 0;
    }
    long queryValue(RegistryKey, const QString&, long& type, QString& data) override
    {
        type = valueType;
        data = QStringLiteral("1");
        return queryCode;
    }
    long setStringValue(RegistryKey, const QString&, const QString&) override { return setCode; }
    long closeKey(RegistryKey) override
    {
        --openKeys;
        return 0;
    }
};

// Runs f and gives the number of the VbError it raises, or 0 if it raises none. In that case text
// is not written and keeps what an earlier call put there. Other exceptions pass through and fail
// the test.
int32_t errorNumber(const std::function<void()>& f, QString* text = nullptr)
{
    try {
        f();
    } catch (const VbError& e) {
        if (text)
            *text = e.description();
        return e.number();
    }
    return 0;
}
}

TEST(RegistryRoutines, ErrorNumbersThroughAFailingStore)
{
    FailingStore store;
    setRegistryStoreForTesting(&store);
    auto get = [] { fncRegGetSetting(QStringLiteral("Print"), QStringLiteral("PrintFit"), QStringLiteral("d")); };
    auto put = [] { subRegSaveSetting(QStringLiteral("Print"), QStringLiteral("PrintFit"), QStringLiteral("v")); };
    QString text;
    struct Case {
        // A pointer to the FailingStore field this case changes, so one loop can make each call
        // fail in turn.
        long FailingStore::*code;
        long value;
        bool write;
        int32_t number;
        const char* description;
    };
    const Case cases[] = {
        {&FailingStore::openCode, 5, false, -2147219504 + 5, "Could not open registry section"},
        {&FailingStore::valueType, reg::REG_DWORD, false, -2147219504 + 4, "Registry data not a string"},
        {&FailingStore::createCode, 5, true, -2147219504 + 5, "Could not open/create registry section"},
        {&FailingStore::setCode, 29, true, -2147219504 + 29, "Could not set key value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // Only this field is set, and it is put back at the end of the round: valueType to REG_SZ,
        // the others to 0. Otherwise an earlier failure would hide the next one. The number
        // expected is the base plus the code, so 29 gives -2147219504 + 29 = -2147219475.
        store.*c.code = c.value;
        EXPECT_EQ(errorNumber(c.write ? std::function<void()>(put) : std::function<void()>(get), &text), c.number);
        EXPECT_EQ(text, QString::fromLatin1(c.description));
        // A call that fails after opening its key, as with a wrong type or a failed write, must
        // still close it.
        EXPECT_EQ(store.openKeys, 0);
        store.*c.code = c.code == &FailingStore::valueType ? long(reg::REG_SZ) : 0L;
    }
    // The store works again here, so the error comes from the names: a section or key of spaces
    // alone counts as missing. The cast is needed because the hex literal is unsigned while
    // VbError numbers are signed.
    EXPECT_EQ(errorNumber([] { fncRegGetSetting(QStringLiteral("  "), QStringLiteral("k"), {}); }),
              static_cast<int32_t>(0x800403E9));
    EXPECT_EQ(errorNumber([] { subRegSaveSetting(QStringLiteral("s"), QStringLiteral(" "), {}); }),
              static_cast<int32_t>(0x800403EA));
    // A missing section or value gives the default and leaves nothing open.
    store.openCode = reg::ERROR_FILE_NOT_FOUND;
    EXPECT_EQ(fncRegGetSetting(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));
    store.openCode = 0;
    // Here the section opens and only the value is missing, so the default must be returned after
    // closing the key.
    store.queryCode = reg::ERROR_FILE_NOT_FOUND;
    EXPECT_EQ(fncRegGetSetting(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));
    EXPECT_EQ(store.openKeys, 0);
    // store is a local, so the pointer to it must be dropped before the test returns.
    setRegistryStoreForTesting(nullptr);
}

TEST_F(SettingsStore, SaveGoesOnPastAFailingKeyAndReportsOnce)
{
    FailingStore store;
    // Every write fails with 29, yet the save is expected to report one error for the whole run,
    // under its own routine name.
    store.setCode = 29;
    setRegistryStoreForTesting(&store);
    subSaveSettings();
    // Put back before the checks: a failing ASSERT returns at once and would leave the global
    // pointer on a destroyed store.
    setRegistryStoreForTesting(nullptr);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].routine, QStringLiteral("subSaveRegistrySettings"));
    EXPECT_EQ(reports[0].number, -2147219504 + 29);
    EXPECT_EQ(store.openKeys, 0);
}
