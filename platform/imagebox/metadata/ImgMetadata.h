#pragma once
// EXIF and IPTC members of the imaging control, and the write-back of metadata into image files.
//
// The metadata travels with the current image as the raw blocks of ImageState::metadata: the EXIF block
// (TIFF structure), the IPTC-IIM record stream and the XMP packet. Loading a JPEG, PNG, PSD or a TIFF page
// reads them; saving writes them into the formats that hold them; ImgSaveMetadataToFile writes only the
// metadata into an existing file and never re-encodes its image data: only the blocks that changed are
// replaced, where they stand (JPEG segments, PNG chunks, PSD resources, the entries of a TIFF page), and
// inside a block only what was edited changes (IPTC datasets, XMP properties and EXIF entries keep their
// bytes; maker notes and strips do not move). IPTC edits also write their XMP counterparts where the image
// has a packet the toolkit can parse, and Photoshop's IPTC digest follows the block it describes.
//
// IPTC: every field with an IIM dataset lives in the IIM stream (Record 2; "Local Caption" is 2:121, the
// urgency 2:10). The fields IIM has no dataset for ("Image URL", "Custom Field 1" to "Custom Field 20",
// "Image Notes") are kept in the XMP packet beside it, in the namespace kIptcExtraNamespace (prefix
// "vtiptc", properties ImageURL, CustomField1..CustomField20, ImageNotes), where exiftool and exiv2 read
// them back.
//
// Errors: a member that fails raises VbError: 0x8000FFFF for a file the control cannot read or write,
// 380 for a value the member refuses, 9 for an index out of range, 13 for a text that is not a date.
#include "platform/imagebox/state/ImageState.h"
#include <QDateTime>
#include <QString>
#include <memory>

inline constexpr const char* kIptcExtraNamespace = "http://ns.velmora-tessivo.org/iptc/1.0/";
inline constexpr const char* kIptcExtraPrefix = "vtiptc";

// The IPTC text fields, in the order of the IPTC list.
enum class IptcField {
    Caption,
    CaptionWriter,
    Headline,
    SpecialInstructions,
    Category,
    ByAuthor,
    ByTitle,
    Credit,
    Source,
    ObjectName,
    City,
    ProvinceState,
    CountryName,
    TransmissionReference,
    CopyrightNotice,
    ImageUrl,
    EditStatus,
    FixtureIdentifier,
    ReferenceService,
    ReferenceNumber,
    OriginatingProgram,
    ProgramVersion,
    ObjectCycle,
    Sublocation,
    CountryCode,
    LocalCaption,
    ImageNotes,
    CustomField1,  // ... CustomField20 follow in order
    Count = CustomField1 + 20
};
// The IPTC date and time fields (dates at midnight, times on the zero date).
enum class IptcDateField { DateCreated, TimeCreated, DateReleased, TimeReleased, ReferenceDate };

#define VT_IPTC_TEXT(Name)                                                                                             \
    QString ImgIptc##Name() const { return iptcText(IptcField::Name); }                                                \
    void ImgIptc##Name(const QString& v) { setIptcText(IptcField::Name, v); }
#define VT_IPTC_CUSTOM(N)                                                                                              \
    QString ImgIptcCustomField##N() const { return ImgIptcCustomField(N); }                                            \
    void ImgIptcCustomField##N(const QString& v) { ImgIptcCustomField(N, v); }
#define VT_IPTC_DATE(Name)                                                                                             \
    QDateTime ImgIptc##Name() const { return iptcDate(IptcDateField::Name); }                                          \
    void ImgIptc##Name(const QDateTime& v) { setIptcDate(IptcDateField::Name, v); }

class ImgMetadata : public virtual ImageState {
public:
    ImgMetadata();
    ~ImgMetadata() override;

    // Reads the metadata of a file just loaded into the control (called through ImageState::afterLoad);
    // page is 0-based. A file whose metadata cannot be read leaves the image without metadata.
    void metadataAfterLoad(const QString& path, int page);
    // Writes the current metadata into a file the control has just saved (through ImageState::afterSave);
    // a PDF gets the "Software" value as producer.
    void metadataAfterSave(const QString& path);

    // ---- EXIF (entries of the main image: IFD0, the EXIF, GPS and interoperability IFDs) ----
    int ImgExifCount() const;
    QString ImgExifTagName(int index) const;
    // Numbers as text, rationals as "n/d", undefined bytes as two-digit hex joined by ",", dates as
    // "YYYY:MM:DD HH:MM:SS", a user comment as its text.
    QString ImgExifValue(int index) const;
    // The value of the first entry with that tag name; "" when the image lacks the tag.
    QString ImgExifValueByName(const QString& name) const;
    // EXIF type code of the tag (1 byte, 2 ASCII, 3 short, 4 long, 5 rational, 7 undefined, 9 signed
    // long, 10 signed rational); 0 when the image lacks the tag.
    int ImgExifTagType(const QString& name) const;
    // "n/d" (or a plain number) as a double; 13 when it is not a number, 11 for a zero denominator.
    double ImgExifRationalToDouble(const QString& value) const;
    // Creates or changes a tag; False for a name EXIF does not know or a value the tag's type cannot hold.
    // Tags that describe the file's structure (sizes, strips, tiles, compression, samples, IFD pointers,
    // ...) are refused with error 380.
    bool ImgExifSet(const QString& name, const QString& value);
    // Removes a tag; False when the image lacks it; structural tags are refused as by ImgExifSet.
    bool ImgExifDelete(const QString& name);
    void ImgExifClear();
    QString ImgExifDateString(const QDateTime& date) const;  // "YYYY:MM:DD HH:MM:SS"
    QDateTime ImgExifDateValue(const QString& text) const;   // 13 when the text is not such a date

    // ---- IPTC ----
    bool ImgHasIptc() const;
    VT_IPTC_TEXT(Caption)
    VT_IPTC_TEXT(CaptionWriter)
    VT_IPTC_TEXT(Headline)
    VT_IPTC_TEXT(SpecialInstructions)
    VT_IPTC_TEXT(Category)
    VT_IPTC_TEXT(ByAuthor)
    VT_IPTC_TEXT(ByTitle)
    VT_IPTC_TEXT(Credit)
    VT_IPTC_TEXT(Source)
    VT_IPTC_TEXT(ObjectName)
    VT_IPTC_TEXT(City)
    VT_IPTC_TEXT(ProvinceState)
    VT_IPTC_TEXT(CountryName)
    VT_IPTC_TEXT(TransmissionReference)
    VT_IPTC_TEXT(CopyrightNotice)
    VT_IPTC_TEXT(ImageUrl)
    VT_IPTC_TEXT(EditStatus)
    VT_IPTC_TEXT(FixtureIdentifier)
    VT_IPTC_TEXT(ReferenceService)
    VT_IPTC_TEXT(ReferenceNumber)
    VT_IPTC_TEXT(OriginatingProgram)
    VT_IPTC_TEXT(ProgramVersion)
    VT_IPTC_TEXT(ObjectCycle)
    VT_IPTC_TEXT(Sublocation)
    VT_IPTC_TEXT(CountryCode)
    VT_IPTC_TEXT(LocalCaption)
    VT_IPTC_TEXT(ImageNotes)
    // The same member as ImgIptcByAuthor, under the name the output subsystem uses.
    QString ImgIptcAuthor() const { return ImgIptcByAuthor(); }
    void ImgIptcAuthor(const QString& v) { ImgIptcByAuthor(v); }
    QString ImgIptcCustomField(int n) const;  // n = 1..20
    void ImgIptcCustomField(int n, const QString& v);
    VT_IPTC_CUSTOM(1)
    VT_IPTC_CUSTOM(2)
    VT_IPTC_CUSTOM(3)
    VT_IPTC_CUSTOM(4)
    VT_IPTC_CUSTOM(5)
    VT_IPTC_CUSTOM(6)
    VT_IPTC_CUSTOM(7)
    VT_IPTC_CUSTOM(8)
    VT_IPTC_CUSTOM(9)
    VT_IPTC_CUSTOM(10)
    VT_IPTC_CUSTOM(11)
    VT_IPTC_CUSTOM(12)
    VT_IPTC_CUSTOM(13)
    VT_IPTC_CUSTOM(14)
    VT_IPTC_CUSTOM(15)
    VT_IPTC_CUSTOM(16)
    VT_IPTC_CUSTOM(17)
    VT_IPTC_CUSTOM(18)
    VT_IPTC_CUSTOM(19)
    VT_IPTC_CUSTOM(20)
    // Dates give zeroDate() when unfilled.
    VT_IPTC_DATE(DateCreated)
    VT_IPTC_DATE(TimeCreated)
    VT_IPTC_DATE(DateReleased)
    VT_IPTC_DATE(TimeReleased)
    VT_IPTC_DATE(ReferenceDate)
    static QDateTime zeroDate();  // 30 December 1899, midnight

    int ImgIptcKeywordCount() const;
    QString ImgIptcKeyword(int index) const;
    void ImgIptcAddKeyword(const QString& keyword);
    void ImgIptcClearKeywords();
    int ImgIptcSupplementalCategoryCount() const;
    QString ImgIptcSupplementalCategory(int index) const;
    void ImgIptcAddSupplementalCategory(const QString& category);
    void ImgIptcClearSupplementalCategories();
    int ImgIptcUrgency() const;        // 0 = none
    void ImgIptcUrgency(int urgency);  // 0 removes it; 1..9 otherwise (380)
    void ImgIptcClear();

    // The ".ffo" IPTC file: an exiv2 metadata container (EXV, which exiftool reads) holding the IPTC-IIM
    // record stream and an XMP packet with the fields IIM cannot hold. Saving replaces the file whole.
    void ImgIptcSaveToFile(const QString& path);
    // Replaces the image's IPTC data by the file's (an ".ffo" file or a bare IIM record stream). A file
    // that is missing (53), empty or holds no IPTC data (0x8000FFFF) raises and leaves the image's data.
    void ImgIptcLoadFromFile(const QString& path);

    // Writes only the metadata into the existing file (JPEG, PNG, PSD, TIFF: the page shown when it is the
    // loaded file, else the first). Formats without metadata are left alone. A refused write raises
    // 0x8000FFFF and leaves the file as it was. An EXIF block new to the file gets the tags EXIF requires
    // in its first directory; the image then holds what the file holds.
    void ImgSaveMetadataToFile(const QString& path);
    // Files whose metadata is shown but never written: HEIF, AVIF and camera RAW photos.
    static bool ImgMetadataIsReadOnly(const QString& path);

private:
    QString iptcText(IptcField f) const;
    void setIptcText(IptcField f, const QString& v);
    QDateTime iptcDate(IptcDateField f) const;
    void setIptcDate(IptcDateField f, const QDateTime& v);

    struct ExifCache;
    mutable std::unique_ptr<ExifCache> m_exif;
    const ExifCache& exifCache() const;
};

#undef VT_IPTC_TEXT
#undef VT_IPTC_CUSTOM
#undef VT_IPTC_DATE
