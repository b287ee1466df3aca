/*
 * Applies a metadata change to an ImageCore box and then writes the box's metadata into the file.
 * The update, delete and replace functions share one path: refuse read-only formats, change the
 * box inside runTrapped, call subWriteMetadataBack, and only after that touch what the caller
 * shows (the list row or the joined text). IPTC labels are turned into setter calls by two lookup
 * tables, one for texts and one for dates, which fncSetAttributeInBox searches. The box carries
 * the state between these steps, so it must hold the metadata belonging to path before the write.
 */
#include "metadata/attributes/Attributes.h"
#include "core/Conversions.h"
#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "core/Interaction.h"
#include "core/VbError.h"
#include "metadata/dates/MetadataDates.h"
#include "metadata/nametables/NameTables.h"
#include "platform/imagebox/control/ImageCore.h"
#include "platform/listview/ListView.h"
#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <map>

namespace {

using TextSetter = std::function<void(ImgMetadata&, const QString&)>;
using DateSetter = std::function<void(ImgMetadata&, const QDateTime&)>;

// The keys are matched exactly, case and punctuation included, so a label reworded in the panel
// needs the same change here. Otherwise the lookup misses it and nothing is set.
const std::map<QString, TextSetter>& iptcTextSetters()
{
    using M = ImgMetadata&;
    using S = const QString&;
    // Built once, on the first call; the returned reference stays valid for later calls.
    static const std::map<QString, TextSetter> t = [] {
        std::map<QString, TextSetter> m = {
            {QStringLiteral("Caption"), [](M b, S v) { b.ImgIptcCaption(v); }},
            {QStringLiteral("Caption Writer"), [](M b, S v) { b.ImgIptcCaptionWriter(v); }},
            {QStringLiteral("Headline"), [](M b, S v) { b.ImgIptcHeadline(v); }},
            {QStringLiteral("Special Instructions"), [](M b, S v) { b.ImgIptcSpecialInstructions(v); }},
            {QStringLiteral("Category"), [](M b, S v) { b.ImgIptcCategory(v); }},
            {QStringLiteral("By (Author)"), [](M b, S v) { b.ImgIptcByAuthor(v); }},
            {QStringLiteral("By Title (Author's Position)"), [](M b, S v) { b.ImgIptcByTitle(v); }},
            {QStringLiteral("Credit"), [](M b, S v) { b.ImgIptcCredit(v); }},
            {QStringLiteral("Source"), [](M b, S v) { b.ImgIptcSource(v); }},
            {QStringLiteral("Object Name (Title)"), [](M b, S v) { b.ImgIptcObjectName(v); }},
            {QStringLiteral("City"), [](M b, S v) { b.ImgIptcCity(v); }},
            {QStringLiteral("Province/State"), [](M b, S v) { b.ImgIptcProvinceState(v); }},
            {QStringLiteral("Country Name"), [](M b, S v) { b.ImgIptcCountryName(v); }},
            {QStringLiteral("Original Transmission Reference (OTR)"),
             [](M b, S v) { b.ImgIptcTransmissionReference(v); }},
            {QStringLiteral("Copyright Notice"), [](M b, S v) { b.ImgIptcCopyrightNotice(v); }},
            {QStringLiteral("Image URL"), [](M b, S v) { b.ImgIptcImageUrl(v); }},
            {QStringLiteral("Edit Status"), [](M b, S v) { b.ImgIptcEditStatus(v); }},
            {QStringLiteral("Fixture Identifier"), [](M b, S v) { b.ImgIptcFixtureIdentifier(v); }},
            {QStringLiteral("Reference Service"), [](M b, S v) { b.ImgIptcReferenceService(v); }},
            {QStringLiteral("Reference Number"), [](M b, S v) { b.ImgIptcReferenceNumber(v); }},
            {QStringLiteral("Originating Program"), [](M b, S v) { b.ImgIptcOriginatingProgram(v); }},
            {QStringLiteral("Program Version"), [](M b, S v) { b.ImgIptcProgramVersion(v); }},
            {QStringLiteral("Object Cycle"), [](M b, S v) { b.ImgIptcObjectCycle(v); }},
            {QStringLiteral("Sublocation"), [](M b, S v) { b.ImgIptcSublocation(v); }},
            {QStringLiteral("Country Code"), [](M b, S v) { b.ImgIptcCountryCode(v); }},
            {QStringLiteral("Local Caption"), [](M b, S v) { b.ImgIptcLocalCaption(v); }},
            {QStringLiteral("Image Notes"), [](M b, S v) { b.ImgIptcImageNotes(v); }},
        };
        // The keys run from "Custom Field 1" to "Custom Field 20" and share one numbered setter. n
        // is captured by value because the stored lambdas outlive the loop and each needs its own
        // number.
        for (int n = 1; n <= 20; ++n)
            m[QStringLiteral("Custom Field %1").arg(n)] = [n](M b, S v) { b.ImgIptcCustomField(n, v); };
        return m;
    }();
    return t;
}

// These labels have their own table because their setters take a QDateTime, so the text must first
// pass through mddates::parse. The two time fields receive a full date and time as well.
const std::map<QString, DateSetter>& iptcDateSetters()
{
    using M = ImgMetadata&;
    using D = const QDateTime&;
    static const std::map<QString, DateSetter> t = {
        {QStringLiteral("Date Created"), [](M b, D v) { b.ImgIptcDateCreated(v); }},
        {QStringLiteral("Date Released"), [](M b, D v) { b.ImgIptcDateReleased(v); }},
        {QStringLiteral("Time Released"), [](M b, D v) { b.ImgIptcTimeReleased(v); }},
        {QStringLiteral("Reference Date"), [](M b, D v) { b.ImgIptcReferenceDate(v); }},
        {QStringLiteral("Time Created"), [](M b, D v) { b.ImgIptcTimeCreated(v); }},
    };
    return t;
}

// Entries are not escaped, so one containing a comma reads like two in the result. An empty list
// gives an empty text.
QString join(const QStringList& entries) { return entries.join(QLatin1Char(',')); }

// "None" is 0; otherwise the number the text starts with, rounded (0 when it has none).
int urgencyOf(const QString& text)
{
    if (text == QLatin1String("None"))
        return 0;
    // The pattern is anchored at the start but not at the end: "5 (low)" gives 5, while "low 5"
    // gives 0. Leading blanks, a sign and a bare fraction such as ".5" are accepted.
    static const QRegularExpression lead(QStringLiteral("^\\s*[-+]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch m = lead.match(text);
    // Halves go to the even neighbour, so "2.5" becomes 2 and "3.5" becomes 4.
    return m.hasMatch() ? int(conv::roundHalfEven(m.captured(0).trimmed().toDouble())) : 0;
}
}

QString fncPermissionMessage()
{
    return QStringLiteral("You don't seem to have adequate permission to save file in that selected folder!\n\n"
                          "Please select a folder with write permission or run this application as administrator.");
}

bool fncRefuseReadOnlyMetadata(const QString& path)
{
    // The answer depends on path alone, so callers can ask before the box is loaded or changed.
    if (!ImageCore::ImgMetadataIsReadOnly(path))
        return false;
    MsgBox(QStringLiteral("The metadata of HEIC, HEIF, AVIF and camera RAW files is shown read-only: it cannot be "
                          "changed here, and the file was left as it is.\n\n")
               + path,
           vbmsg::vbOKOnly | vbmsg::vbInformation, strAppTitle);
    return true;
}

// Catches nothing: a failed write reaches the caller as an exception, which fncUpdateAttribute
// inspects and the other callers leave to runTrapped.
void subWriteMetadataBack(ImageCore& box, const QString& path) { box.ImgSaveMetadataToFile(path); }

bool fncSetAttributeInBox(uint8_t kind, const QString& name, const QString& value, ImageCore& box, bool raw)
{
    if (kind == mdkind::Exif) {
        QString text = value;
        // The conversion comes before the tag is set, so a date text that parse rejects raises
        // while the box is still unchanged. With raw set, the text goes in as given.
        if (fncIsEXIFDateAttribute(name) && !raw)
            text = box.ImgExifDateString(mddates::parse(value));
        // A refused tag returns before the "Software" stamp, leaving that tag alone when nothing
        // else changed.
        if (!box.ImgExifSet(name, text))
            return false;
        box.ImgExifSet(QStringLiteral("Software"), strAppTitle);
        return true;
    }
    // Any kind other than Exif is treated as IPTC. Texts are searched first, and a hit there ends
    // the function before the date table is consulted.
    const auto& texts = iptcTextSetters();
    if (const auto it = texts.find(name); it != texts.end()) {
        it->second(box, value);
        return true;
    }
    const auto& dates = iptcDateSetters();
    // A label found in neither table falls through to True, so fncUpdateAttribute still writes the
    // box's metadata to the file in that case.
    if (const auto it = dates.find(name); it != dates.end())
        it->second(box, mddates::parse(value));
    return true;
}

bool fncUpdateAttribute(const QString& path, uint8_t kind, const QString& name, const QString& value, ImageCore& box,
                        bool& raw)
{
    if (fncRefuseReadOnlyMetadata(path))
        return false;
    TrappingString = QStringLiteral("Updating metadata attribute");
    return runTrapped(QStringLiteral("modMetadata.fncUpdateAttribute"), false, [&](ErrorTrap& t) {
        t.step(1);
        if (!fncSetAttributeInBox(kind, name, value, box, raw))
            return false;
        t.step(2);
        // Only the write is inside this try, so an error raised while setting the value is never
        // mistaken for a refused write.
        try {
            subWriteMetadataBack(box, path);
        } catch (const VbError& e) {
            // This one error number is taken as the system refusing the write. Every other number
            // is rethrown so that runTrapped handles it under this routine's name.
            if (e.number() != vb::errUnexpected)
                throw;
            MsgBox(withSystemReason(fncPermissionMessage(), std::current_exception()),
                   vbmsg::vbOKOnly | vbmsg::vbInformation, strAppTitle);
            return false;
        }
        return true;
    });
}

bool fncDeleteAttribute(const QString& path, const QString& name, ImageCore& box, ListView& list)
{
    if (fncRefuseReadOnlyMetadata(path))
        return false;
    TrappingString = QStringLiteral("Deleting exif attribute from the selected file");
    return runTrapped(QStringLiteral("modMetadata.fncDeleteAttribute"), false, [&](ErrorTrap& t) {
        t.step(1);
        // An image already in the box is used as it is; path is loaded only into an empty box. The
        // load must come before the delete, which works on the box's metadata.
        if (!box.ImgHasImage())
            box.ImgLoadFile(path);
        t.step(2);
        if (!box.ImgExifDelete(name))
            return false;
        t.step(3);
        box.ImgExifSet(QStringLiteral("Software"), strAppTitle);
        t.step(4);
        subWriteMetadataBack(box, path);
        t.step(5);
        // The row goes last, so a failed delete or write leaves the list as it was. It is the
        // selected row, not one looked up by name, so the selection must be on the deleted tag;
        // with no selection the list is left alone.
        if (ListItem* row = list.SelectedItem())
            list.Remove(row->Index());
        return true;
    });
}

bool fncDeleteIPTC_Keywords_suppCat(const QString& path, const QString& label, ImageCore& box)
{
    if (fncRefuseReadOnlyMetadata(path))
        return false;
    return runTrapped(QStringLiteral("modMetadata.fncDeleteIPTC_Keywords_suppCat"), false, [&](ErrorTrap& t) {
        t.step(1);
        // An unknown label returns before the write, so the file is not touched for it.
        if (label == QLatin1String("Keywords"))
            box.ImgIptcClearKeywords();
        else if (label == QLatin1String("Supplemental Categories"))
            box.ImgIptcClearSupplementalCategories();
        else
            return false;
        t.step(2);
        subWriteMetadataBack(box, path);
        return true;
    });
}

bool fncReplaceIptcKeywords(const QString& path, const QStringList& keywords, ImageCore& box, QString& joined)
{
    if (fncRefuseReadOnlyMetadata(path))
        return false;
    return runTrapped(QStringLiteral("FrmMain.subUpdateIPTC_Keywords"), false, [&](ErrorTrap& t) {
        t.step(1);
        // Clearing first makes the new entries replace the old ones instead of being added to
        // them. An empty list therefore leaves the image without keywords.
        box.ImgIptcClearKeywords();
        t.step(2);
        for (const QString& k : keywords)
            box.ImgIptcAddKeyword(k);
        t.step(3);
        subWriteMetadataBack(box, path);
        // Set only after the write succeeded, so an error leaves the caller's text unchanged. The
        // keywords "sea" and "sky" give "sea,sky".
        joined = join(keywords);
        return true;
    });
}

bool fncReplaceIptcCategories(const QString& path, const QStringList& categories, const QString& urgency,
                              ImageCore& box, QString& joined)
{
    if (fncRefuseReadOnlyMetadata(path))
        return false;
    return runTrapped(QStringLiteral("FrmMain.subUpdateIPTC_Category"), false, [&](ErrorTrap& t) {
        t.step(1);
        box.ImgIptcClearSupplementalCategories();
        t.step(2);
        for (const QString& c : categories)
            box.ImgIptcAddSupplementalCategory(c);
        t.step(3);
        // The urgency goes into the box before the single write below, so both changes reach the
        // file together.
        box.ImgIptcUrgency(urgencyOf(urgency));
        t.step(4);
        subWriteMetadataBack(box, path);
        joined = join(categories);
        return true;
    });
}
