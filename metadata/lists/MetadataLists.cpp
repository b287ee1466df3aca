/*
 * Fills the panel's lists from the metadata an image control holds. The EXIF path walks the
 * control's entries by index and sends each through the name tables, the date helpers and the
 * interpreter; the IPTC path runs a fixed table of label and getter pairs. Both advance a step
 * number inside an error trap as they go. The last function comes before them in use: it makes the
 * control take over a file's metadata, which the lists can then show.
 */
#include "metadata/lists/MetadataLists.h"
#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "core/VbError.h"
#include "metadata/dates/MetadataDates.h"
#include "metadata/interpret/ExifInterpret.h"
#include "metadata/nametables/NameTables.h"
#include "platform/imagebox/control/ImageCore.h"
#include "platform/listview/ListView.h"
#include <QFileInfo>
#include <functional>

namespace {

// The getter is run against the control each time the list is filled, so the table holds no image
// data and can outlive any one image.
struct IptcRow {
    QString label;
    std::function<QString(const ImgMetadata&)> value;
};

// The comma is added only when another item follows: three items a, b and c give "a,b,c", one item
// gives itself and a count of 0 gives the empty text. An empty item still keeps its comma.
QString joined(int count, const std::function<QString(int)>& item)
{
    QString s;
    for (int i = 0; i < count; ++i) {
        s += item(i);
        if (i + 1 != count)
            s += QLatin1Char(',');
    }
    return s;
}

// Only the date part is compared with the zero date, so a time of day on the zero date still
// counts as no date. That and an invalid date give the empty text.
QString dateText(const QDateTime& d)
{
    if (!d.isValid() || d.date() == ImgMetadata::zeroDate().date())
        return {};
    return mddates::shortDate(d.date());
}

// The order of the entries is the order of the rows in the list. The lambda runs once, at the
// first call; later calls return the same vector, so a reference to it stays valid.
const std::vector<IptcRow>& iptcRows()
{
    using M = const ImgMetadata&;
    static const std::vector<IptcRow> rows = [] {
        std::vector<IptcRow> r = {
            {QStringLiteral("Caption"), [](M b) { return b.ImgIptcCaption(); }},
            {QStringLiteral("Caption Writer"), [](M b) { return b.ImgIptcCaptionWriter(); }},
            {QStringLiteral("Headline"), [](M b) { return b.ImgIptcHeadline(); }},
            {QStringLiteral("Special Instructions"), [](M b) { return b.ImgIptcSpecialInstructions(); }},
            {QStringLiteral("Keywords"),
             [](M b) { return joined(b.ImgIptcKeywordCount(), [&](int i) { return b.ImgIptcKeyword(i); }); }},
            {QStringLiteral("Category"), [](M b) { return b.ImgIptcCategory(); }},
            {QStringLiteral("Supplemental Categories"),
             [](M b) {
                 // The inner lambda holds b by reference, which is sound because joined calls it
                 // before it returns and does not store it.
                 return joined(b.ImgIptcSupplementalCategoryCount(),
                               [&](int i) { return b.ImgIptcSupplementalCategory(i); });
             }},
            {QStringLiteral("By (Author)"), [](M b) { return b.ImgIptcByAuthor(); }},
            {QStringLiteral("By Title (Author's Position)"), [](M b) { return b.ImgIptcByTitle(); }},
            {QStringLiteral("Credit"), [](M b) { return b.ImgIptcCredit(); }},
            {QStringLiteral("Source"), [](M b) { return b.ImgIptcSource(); }},
            {QStringLiteral("Object Name (Title)"), [](M b) { return b.ImgIptcObjectName(); }},
            {QStringLiteral("City"), [](M b) { return b.ImgIptcCity(); }},
            {QStringLiteral("Province/State"), [](M b) { return b.ImgIptcProvinceState(); }},
            {QStringLiteral("Country Name"), [](M b) { return b.ImgIptcCountryName(); }},
            {QStringLiteral("Original Transmission Reference (OTR)"),
             [](M b) { return b.ImgIptcTransmissionReference(); }},
            {QStringLiteral("Copyright Notice"), [](M b) { return b.ImgIptcCopyrightNotice(); }},
            {QStringLiteral("Image URL"), [](M b) { return b.ImgIptcImageUrl(); }},
            {QStringLiteral("Date Created"), [](M b) { return dateText(b.ImgIptcDateCreated()); }},
            {QStringLiteral("Edit Status"), [](M b) { return b.ImgIptcEditStatus(); }},
            {QStringLiteral("Fixture Identifier"), [](M b) { return b.ImgIptcFixtureIdentifier(); }},
            {QStringLiteral("Date Released"), [](M b) { return dateText(b.ImgIptcDateReleased()); }},
            {QStringLiteral("Reference Service"), [](M b) { return b.ImgIptcReferenceService(); }},
            {QStringLiteral("Reference Date"), [](M b) { return dateText(b.ImgIptcReferenceDate()); }},
            {QStringLiteral("Reference Number"), [](M b) { return b.ImgIptcReferenceNumber(); }},
            {QStringLiteral("Originating Program"), [](M b) { return b.ImgIptcOriginatingProgram(); }},
            {QStringLiteral("Program Version"), [](M b) { return b.ImgIptcProgramVersion(); }},
            {QStringLiteral("Object Cycle"), [](M b) { return b.ImgIptcObjectCycle(); }},
            {QStringLiteral("Sublocation"), [](M b) { return b.ImgIptcSublocation(); }},
            {QStringLiteral("Country Code"), [](M b) { return b.ImgIptcCountryCode(); }},
            {QStringLiteral("Local Caption"), [](M b) { return b.ImgIptcLocalCaption(); }},
        };
        // The custom fields count from 1, in the label and in the getter's argument alike. n is
        // captured by value because the getter runs after the loop has ended, when a reference
        // would dangle. The 31 rows above, these 20 and the notes row make 52.
        for (int n = 1; n <= 20; ++n)
            r.push_back({QStringLiteral("Custom Field %1").arg(n), [n](M b) { return b.ImgIptcCustomField(n); }});
        r.push_back({QStringLiteral("Image Notes"), [](M b) { return b.ImgIptcImageNotes(); }});
        return r;
    }();
    return rows;
}
}

// Derived from the row table instead of being typed again, so a row added there appears here at
// the same index.
const QStringList& iptcListLabels()
{
    static const QStringList labels = [] {
        QStringList l;
        for (const IptcRow& r : iptcRows())
            l << r.label;
        return l;
    }();
    return labels;
}

void ReadFileEXIFInfo(ImageCore& box, ListView& list, const QString& fileName)
{
    TrappingString = QStringLiteral("Reading EXIF information from the selected file!");
    runTrappedSub(QStringLiteral("modMetadata.ReadFileEXIFInfo"), [&](ErrorTrap& t) {
        t.step(1);
        if (!box.ImgHasImage())
            return;
        t.step(2);
        // Set only after the image test, so a call without an image leaves the list with the path
        // it had.
        list.Tag = fileName;
        // A file whose metadata is read-only (HEIF, AVIF, camera RAW) shows no edit mark; an edit asked
        // for all the same is refused with its reason.
        const QString mark =
            ImageCore::ImgMetadataIsReadOnly(fileName) ? QString() : QString::fromLatin1(kEditMarkIcon);
        const int count = box.ImgExifCount();
        for (int i = 0; i < count; ++i) {
            // The try sits inside the loop so that a tolerated error costs one entry and the loop
            // goes on with the next.
            try {
                t.step(3);
                const QString name = box.ImgExifTagName(i);
                // Only an editable tag gets its name as the row's key, which is what
                // fncAttributeNotInList looks for. The other rows have no key, so their names may
                // repeat. The raw name is the text only until the display name is set below.
                ListItem* row = fncIsEditableEXIF(name) ? list.Add(0, name, name, {}, mark) : list.Add(0, {}, name);
                t.step(4);
                row->setTag(name);
                t.step(5);
                const QString raw = box.ImgExifValue(i);
                // Dates are recognised by the tag's name, not by the look of the value, and bypass
                // the interpreter. The unknown dates are sorted out before the text is parsed.
                if (fncIsEXIFDateAttribute(name)) {
                    const QString trimmed = raw.trimmed();
                    // A blank or zero date is EXIF's "unknown": shown empty.
                    row->setSubItem(1, mddates::isUnknownExifDate(trimmed)
                                           ? QString()
                                           : mddates::listDateTime(box.ImgExifDateValue(trimmed)));
                } else {
                    // Empty means that the interpreter does not know the tag or met a zero
                    // denominator, and the raw text is shown instead: "28/10" of FNumber becomes
                    // "f/2.8", while "10/0" stays "10/0".
                    const QString readable = fncEXIFInterpret(name, raw, box);
                    row->setSubItem(1, readable.isEmpty() ? raw : readable);
                }
                t.step(6);
                // From here the text may be "F-Number" while the Tag still says "FNumber", so code
                // that acts on a row has to take the name from the Tag.
                const QString display = fncFormattedAttributed(name);
                row->setText(display.isEmpty() ? name : display);
            } catch (const VbError& e) {
                // A key that is already taken (an editable tag occurring twice) skips the repeat
                // and keeps the first row. An unexpected error also ends just this entry, but a
                // row already added stays with what was set so far. Other errors go on to the trap
                // and end the filling.
                if (e.number() != lvw::errKeyNotUnique && e.number() != vb::errUnexpected)
                    throw;
            }
        }
    });
}

void ReadFileIPTCInfo(ImageCore& box, ListView& list, const QString& fileName)
{
    TrappingString = QStringLiteral("Reading IPTC information from the selected file!");
    runTrappedSub(QStringLiteral("modMetadata.ReadFileIPTCInfo"), [&](ErrorTrap& t) {
        t.step(1);
        if (!box.ImgHasImage())
            return;
        t.step(2);
        list.Tag = fileName;
        // Steps 1 and 2 are used above, so the row at index k runs as step k + 3: "Caption" is 3
        // and "Image Notes", at index 51, is 54.
        int line = 3;
        for (const IptcRow& r : iptcRows()) {
            t.step(line++);
            ListItem* row = list.Add(0, {}, r.label, {}, QString::fromLatin1(kEditMarkIcon));
            row->setSubItem(1, r.value(box));
        }
    });
}

bool fncTakeFileMetadata(ImageCore& box, const QString& path)
{
    // The paths are compared as exact text, so another spelling of the same file counts as a
    // different one. A folder or a missing file fails isFile and leaves the box unchanged.
    if (!box.ImgHasImage() || path.isEmpty() || box.loadedFile == path || !QFileInfo(path).isFile())
        return false;
    // Comes before loadedFile is set: if it raises an error, the box still names the old file and
    // a later call tries again.
    box.metadataAfterLoad(path, 0);
    // The box's metadata is now the file's: a later command neither reads it again nor writes another page.
    box.loadedFile = path;
    // Matches the page 0 passed to metadataAfterLoad.
    box.loadedPage = 0;
    return true;
}
