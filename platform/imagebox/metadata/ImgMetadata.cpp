/*
 * Keeps an image's EXIF, IPTC and XMP as raw blocks in metadata and offers them tag by tag and
 * field by field. EXIF is read through a decoded cache, while an edit goes into the block itself,
 * after which the cache no longer matches and is decoded afresh. IPTC fields are read from an
 * iim::Block parsed for each call; an edit stores the block and then carries the dataset over to
 * its XMP counterpart, if there is a packet. Fields without a dataset live in an XMP namespace of
 * their own. Loading replaces the blocks, and saving hands them to mdfiles.
 */
#include "platform/imagebox/metadata/ImgMetadata.h"
#include "core/OutsideFile.h"
#include "core/VbError.h"
#include "platform/imagebox/metadata/ExifBlockEdit.h"
#include "platform/imagebox/metadata/ExivSupport.h"
#include "platform/imagebox/metadata/IimRecords.h"
#include "platform/imagebox/metadata/MetadataFiles.h"
#include "platform/imagebox/metadata/XmpPacketEdit.h"
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <vector>

using namespace exivsupport;

// One decoding of the EXIF block. The pointers in listed lead into data, so data must not change
// once they are collected, and a reference to the cache must not be kept across an edit: the next
// exifCache() call replaces the object.
struct ImgMetadata::ExifCache {
    // Holding this share is what makes the address test in exifCache() work: a write to
    // metadata.exif has to detach to another buffer. Without it, an edit in place could leave
    // address and size as they were.
    QByteArray block;  // shares the data of metadata.exif it was decoded from
    Exiv2::ExifData data;
    Exiv2::ByteOrder order = Exiv2::littleEndian;
    std::vector<const Exiv2::Exifdatum*> listed;
};

namespace {

[[noreturn]] void refuse(const QString& text) { vbRaise(vb::errInvalidPropertyValue, text); }

// The order settles a name that several groups define: a tag known to both Photo and Image goes to
// Photo when the image has neither.
const char* const kGroupsBySearchOrder[] = {"Photo", "Image", "GPSInfo", "Iop"};

// The key of a tag name: the group that already holds it, else the first group EXIF defines it in.
bool resolveKey(const Exiv2::ExifData& data, const std::string& name, std::string& key)
{
    for (const auto& d : data)
        if (isListedGroup(d.groupName()) && d.tagName() == name) {
            key = d.key();
            return true;
        }
    for (const char* group : kGroupsBySearchOrder) {
        try {
            // ExifKey throws for a name the group does not know; the catch then lets the loop try
            // the next group.
            Exiv2::ExifKey k(std::string("Exif.") + group + "." + name);
            // A key that spells its tag differently from the name asked for is passed over.
            if (k.tagName() == name) {
                key = k.key();
                return true;
            }
        } catch (const std::exception&) {
        }
    }
    return false;
}

// This tag needs its own path three times: its text carries a character set, Exiv2 holds it as a
// CommentValue, and the file stores it as undefined bytes.
bool isCommentTag(const Exiv2::ExifKey& k) { return k.groupName() == "Photo" && k.tag() == 0x9286; }

QString exifValueText(const Exiv2::Exifdatum& d)
{
    if (isCommentTag(Exiv2::ExifKey(d.key()))) {
        // comment() gives the text alone, without the charset prefix that belongs to the value's
        // string form.
        if (auto* c = dynamic_cast<const Exiv2::CommentValue*>(&d.value()))
            return decodeText(c->comment());
    }
    if (d.typeId() == Exiv2::undefined) {
        // Undefined bytes are shown as upper-case hex pairs: the four ASCII digits 0230 give
        // 30,32,33,30. parseExifValue() reads the same form back, so a value shown can be set
        // again unchanged.
        QStringList hex;
        for (long i = 0; i < d.count(); ++i)
            hex << QStringLiteral("%1").arg(static_cast<unsigned>(d.toLong(i)) & 0xFF, 2, 16, QChar(u'0')).toUpper();
        return hex.join(u',');
    }
    if (d.typeId() == Exiv2::asciiString)
        return decodeText(d.toString());
    return QString::fromStdString(d.toString());
}

// A value of the tag's type from its text; null when the text does not fit the type.
Exiv2::Value::AutoPtr parseExifValue(const Exiv2::ExifKey& key, Exiv2::TypeId type, const QString& text)
{
    if (isCommentTag(key)) {
        Exiv2::Value::AutoPtr v(new Exiv2::CommentValue);
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        // Exiv2 takes the character set from this prefix. A single character from 128 up makes the
        // whole comment Unicode.
        if (v->read(std::string(ascii ? "charset=Ascii " : "charset=Unicode ") + toStd(text)) != 0)
            return Exiv2::Value::AutoPtr();
        return v;
    }
    if (type == Exiv2::asciiString) {
        Exiv2::Value::AutoPtr v(new Exiv2::AsciiValue(toStd(text)));
        return v;
    }
    if (type == Exiv2::undefined) {
        static const QRegularExpression hexList(QStringLiteral("^[0-9A-Fa-f]{2}(,[0-9A-Fa-f]{2})*$"));
        QByteArray bytes;
        const QString t = text.trimmed();
        // Only a complete list of hex pairs is taken as bytes: 01,02,03,00 gives four. A lone AB
        // matches too and becomes one byte, while Hello does not match and is stored as its five
        // UTF-8 bytes.
        if (hexList.match(t).hasMatch()) {
            for (const QString& h : t.split(u','))
                bytes.append(static_cast<char>(h.toUInt(nullptr, 16)));
        } else {
            bytes = text.toUtf8();
        }
        Exiv2::Value::AutoPtr v(new Exiv2::DataValue(reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                                                     static_cast<long>(bytes.size())));
        return v;
    }
    Exiv2::Value::AutoPtr v = Exiv2::Value::create(type);
    // The count is tested as well, since a text can be read without error and still yield no
    // value.
    if (v->read(toStd(text.trimmed())) == 0 && v->count() > 0)
        return v;
    // A fraction such as 1/2 was already taken above. A decimal gets a second chance here: 0.5
    // becomes 1/2 and is read into a fresh value. Negative numbers are refused for the unsigned
    // type, and infinity and NaN for both.
    if (type == Exiv2::unsignedRational || type == Exiv2::signedRational) {
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        if (ok && std::isfinite(d) && (type == Exiv2::signedRational || d >= 0)) {
            const Exiv2::Rational r = Exiv2::floatToRationalCast(static_cast<float>(d));
            v = Exiv2::Value::create(type);
            if (v->read(std::to_string(r.first) + "/" + std::to_string(r.second)) == 0)
                return v;
        }
    }
    return Exiv2::Value::AutoPtr();
}

// ---- IPTC ----

struct IptcTextInfo {
    uint16_t dataset;  // Record 2 dataset; 0 for the fields kept in XMP
    const char* xmpName;
};
// In the order of IptcField.
const IptcTextInfo kIptcText[] = {
    {120, nullptr}, {122, nullptr},  {105, nullptr}, {40, nullptr},  {15, nullptr},  {80, nullptr},    {85, nullptr},
    {110, nullptr}, {115, nullptr},  {5, nullptr},   {90, nullptr},  {95, nullptr},  {101, nullptr},   {103, nullptr},
    {116, nullptr}, {0, "ImageURL"}, {7, nullptr},   {22, nullptr},  {45, nullptr},  {50, nullptr},    {65, nullptr},
    {70, nullptr},  {75, nullptr},   {92, nullptr},  {100, nullptr}, {121, nullptr}, {0, "ImageNotes"}};
// This checks the number of rows only. A row in the wrong place still compiles and sends its field
// to another dataset, so a new IptcField needs its row at the same position.
static_assert(std::size(kIptcText) == static_cast<size_t>(IptcField::CustomField1));

// The enum value is the index here, and no assertion guards it: both lists have to change
// together.
const uint16_t kIptcDate[] = {55, 60, 30, 35, 47};  // in the order of IptcDateField
constexpr uint8_t kKeywords = 25, kSuppCategory = 20, kUrgency = 10;

QString xmpName(const char* name) { return QString::fromLatin1(name); }

const QString kDc = QStringLiteral("http://purl.org/dc/elements/1.1/");
const QString kPhotoshop = QStringLiteral("http://ns.adobe.com/photoshop/1.0/");
const QString kIptcCore = QStringLiteral("http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/");

// The XMP properties the Metadata Working Group's guidelines and IPTC Core pair with IIM datasets.
struct Counterpart {
    // Dataset 60 has no row, because its time is part of the DateCreated value listed under 55. A
    // dataset without a row, such as 7, is kept in the IPTC block alone.
    uint16_t dataset;
    xmpedit::Property property;
};
const std::vector<Counterpart>& counterparts()
{
    using xmpedit::Form;
    // The form decides how many values syncCounterpart() passes on: one for Simple and LangAlt,
    // all of them for Seq and Bag.
    static const std::vector<Counterpart> all = {
        {120, {kDc, QStringLiteral("dc"), QStringLiteral("description"), Form::LangAlt}},
        {5, {kDc, QStringLiteral("dc"), QStringLiteral("title"), Form::LangAlt}},
        {116, {kDc, QStringLiteral("dc"), QStringLiteral("rights"), Form::LangAlt}},
        {80, {kDc, QStringLiteral("dc"), QStringLiteral("creator"), Form::Seq}},
        {25, {kDc, QStringLiteral("dc"), QStringLiteral("subject"), Form::Bag}},
        {122, {kPhotoshop, QStringLiteral("photoshop"), QStringLiteral("CaptionWriter"), Form::Simple}},
        {105, {kPhotoshop, QStringLiteral("photoshop"), QStringLiteral("Headline"), Form::Simple}},
        {40, {kPhotoshop, QStringLiteral("photoshop"), QStringLiteral("Instructions"), Form::Simple}},
        {15, {kPhotoshop, QStringLiteral("photoshop"), QStringLiteral("Category"), Form::Simple}},
        {20, {kPhotoshop, QStringLiteral("photoshop"), QStringLiteral("SupplementalCategories"), Form::Bag}},
        {85, {kPhotoshop, QStringLiteral("photoshop"), QStringLiteral("AuthorsPosition"), Form::Simple}},
        {110, {kPhotoshop, QStringLiteral("photoshop"), QStringLiteral("Credit"), Form::Simple}},
        {115, {kPhotoshop, QStringLiteral("photoshop"), QStringLiteral("Source"), Form::Simple}},
        {90, {kPhotoshop, QStringLiteral("photoshop"), QStringLiteral("City"), Form::Simple}},
        {95, {kPhotoshop, QStringLiteral("photoshop"), QStringLiteral("State"), Form::Simple}},
        {101, {kPhotoshop, QStringLiteral("photoshop"), QStringLiteral("Country"), Form::Simple}},
        {103, {kPhotoshop, QStringLiteral("photoshop"), QStringLiteral("TransmissionReference"), Form::Simple}},
        {10, {kPhotoshop, QStringLiteral("photoshop"), QStringLiteral("Urgency"), Form::Simple}},
        {55, {kPhotoshop, QStringLiteral("photoshop"), QStringLiteral("DateCreated"), Form::Simple}},
        {92, {kIptcCore, QStringLiteral("Iptc4xmpCore"), QStringLiteral("Location"), Form::Simple}},
        {100, {kIptcCore, QStringLiteral("Iptc4xmpCore"), QStringLiteral("CountryCode"), Form::Simple}},
    };
    return all;
}

xmpedit::Property extraProperty(const QString& name)
{
    return {QString::fromLatin1(kIptcExtraNamespace), QString::fromLatin1(kIptcExtraPrefix), name,
            xmpedit::Form::Simple};
}

// photoshop:DateCreated from the IIM date and time ("2005-03-07", "2005-03-07T14:05:09+02:00").
QString xmpDateCreated(const iim::Block& b)
{
    const QByteArray d = b.raw(55), t = b.raw(60);
    // Without a full date there is no value at all, even when a time is present.
    if (d.size() < 8)
        return {};
    QString out = QString::fromLatin1(d.left(4) + "-" + d.mid(4, 2) + "-" + d.mid(6, 2));
    // From 20050307 and 140509+0200 the date gives 2005-03-07, the first six characters of the
    // time add T14:05:09, and characters 6 to 10 add +02:00. A time shorter than six is left out,
    // and one without a zone gets none.
    if (t.size() >= 6) {
        out += QString::fromLatin1("T" + t.left(2) + ":" + t.mid(2, 2) + ":" + t.mid(4, 2));
        if (t.size() >= 11)
            out += QString::fromLatin1(t.mid(6, 3) + ":" + t.mid(9, 2));
    }
    return out;
}

// The XMP counterpart of a dataset takes the dataset's values, where the image has a packet we can edit.
void syncCounterpart(QByteArray& packet, const iim::Block& b, uint16_t dataset)
{
    // No packet is started here: an image without XMP keeps its IPTC data alone.
    if (packet.isEmpty())
        return;
    for (const Counterpart& c : counterparts()) {
        // An edit of the time, 60, is looked up as 55, so date and time are always written
        // together.
        if (c.dataset != (dataset == 60 ? 55 : dataset))
            continue;
        xmpedit::Packet p(packet);
        if (!p.editable())
            return;
        QStringList values = b.texts(c.dataset);
        if (c.dataset == 55) {
            const QString date = xmpDateCreated(b);
            values = date.isEmpty() ? QStringList() : QStringList{date};
        } else if (c.property.form == xmpedit::Form::Simple || c.property.form == xmpedit::Form::LangAlt) {
            // These forms hold a single value, so of repeated datasets the first counts, as it
            // does in Block::text().
            values = values.mid(0, 1);
        }
        p.set(c.property, values);
        // The packet is replaced only when the edit made a difference, so otherwise its bytes stay
        // as they were read.
        if (p.changed())
            packet = p.bytes();
        return;
    }
}

QByteArray storeIptc(iim::Block& b)
{
    // The version has to be added before the bytes are taken. When record 2 holds nothing besides
    // a version, the result is empty, so removing the last field drops the whole block, other
    // records included.
    b.ensureVersion();
    return b.hasContent() ? b.bytes() : QByteArray();
}
}

ImgMetadata::ImgMetadata() = default;
ImgMetadata::~ImgMetadata() = default;

// ---- load and save ----

void ImgMetadata::metadataAfterLoad(const QString& path, int page)
{
    // Cleared first, so a file that holds no metadata does not show that of the picture loaded
    // before.
    metadata.clear();
    if (!mdfiles::holdsMetadata(path))
        return;
    try {
        metadata = mdfiles::read(path, page);
    } catch (const VbError&) {
        metadata.clear();  // the picture loaded; metadata it cannot read is not an error of the load
    }
}

void ImgMetadata::metadataAfterSave(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    // A PDF takes none of the blocks: only the Software tag is carried over, as its producer.
    if (ext == QLatin1String("pdf")) {
        const QString software = ImgExifValueByName(QStringLiteral("Software"));
        if (!software.isEmpty())
            mdfiles::setPdfProducer(path, software);
        return;
    }
    if (metadata.isEmpty() || !mdfiles::holdsMetadata(path))
        return;
    // Pixels written as they were loaded still need their orientation tag, so the blocks go out
    // unchanged.
    if (!pixelsTurned()) {
        mdfiles::write(path, 0, metadata);
        return;
    }
    // The pixels written were turned upright: their metadata must not ask a reader to turn them again.
    ImageMetadata upright = metadata;
    Exiv2::ByteOrder order = Exiv2::littleEndian;
    Exiv2::ExifData exif = decodeExif(metadata.exif, &order);
    // Only an orientation that is already there is reset; no tag is added. The change is made in a
    // copy, so the metadata in memory keeps the original orientation.
    if (exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")) != exif.end()) {
        const bool be = exifedit::bigEndian(upright.exif);
        // Tag 274 is the orientation, written as one SHORT (type 3) of value 1, upright. Its two
        // bytes come first in the four-byte field, in the block's own order: 00 01 in a big-endian
        // block, 01 00 in a little-endian one.
        exifedit::setEntry(upright.exif, 4, exifedit::Ifd::Image, 274, 3, 1,
                           be ? QByteArray("\0\x01\0\0", 4) : QByteArray("\x01\0\0\0", 4));
    }
    mdfiles::write(path, 0, upright);
}

bool ImgMetadata::ImgMetadataIsReadOnly(const QString& path) { return mdfiles::isReadOnly(path); }

void ImgMetadata::ImgSaveMetadataToFile(const QString& path)
{
    // The loaded page number means something only in the loaded file; any other file gets the
    // metadata on its first page.
    const int page = (path == loadedFile) ? loadedPage : 0;
    mdfiles::write(path, page, metadata);
    if (path != loadedFile)
        return;
    // What the writer added (the tags a new EXIF block requires) belongs to the image from now on.
    try {
        // If the file cannot be read back, read() raises before the assignment, and the metadata
        // in memory stays as it was written.
        metadata = mdfiles::read(path, page);
    } catch (const VbError&) {
    }
}

// ---- EXIF ----

const ImgMetadata::ExifCache& ImgMetadata::exifCache() const
{
    // The buffer's address and size are compared instead of its bytes, which makes the test cheap
    // enough for each access. Any edit of metadata.exif ends up in another buffer, because the
    // cache still shares the old one.
    if (!m_exif || m_exif->block.constData() != metadata.exif.constData()
        || m_exif->block.size() != metadata.exif.size()) {
        auto c = std::make_unique<ExifCache>();
        c->block = metadata.exif;
        c->data = decodeExif(metadata.exif, &c->order);
        // Filled after data has its final content, as the pointers lead to its elements. An index
        // passed to ImgExifTagName() or ImgExifValue() counts in this list and may mean another
        // tag after an edit.
        for (const auto& d : c->data)
            if (isListedGroup(d.groupName()))
                c->listed.push_back(&d);
        m_exif = std::move(c);
    }
    return *m_exif;
}

int ImgMetadata::ImgExifCount() const { return static_cast<int>(exifCache().listed.size()); }

QString ImgMetadata::ImgExifTagName(int index) const
{
    const auto& c = exifCache();
    if (index < 0 || index >= static_cast<int>(c.listed.size()))
        vbRaise(vb::errSubscriptOutOfRange);
    return QString::fromStdString(c.listed[static_cast<size_t>(index)]->tagName());
}

QString ImgMetadata::ImgExifValue(int index) const
{
    const auto& c = exifCache();
    if (index < 0 || index >= static_cast<int>(c.listed.size()))
        vbRaise(vb::errSubscriptOutOfRange);
    return exifValueText(*c.listed[static_cast<size_t>(index)]);
}

QString ImgMetadata::ImgExifValueByName(const QString& name) const
{
    const std::string n = name.toStdString();
    // Names are compared exactly, case included. When several groups hold the same name, the first
    // in the list answers here, while ImgExifDelete() removes every one of them.
    for (const auto* d : exifCache().listed)
        if (d->tagName() == n)
            return exifValueText(*d);
    return {};
}

int ImgMetadata::ImgExifTagType(const QString& name) const
{
    const std::string n = name.toStdString();
    // The result is the number of Exiv2's TypeId; 0 says that the image does not hold the tag.
    for (const auto* d : exifCache().listed)
        if (d->tagName() == n)
            return static_cast<int>(d->typeId());
    return 0;
}

double ImgMetadata::ImgExifRationalToDouble(const QString& value) const
{
    const QString t = value.trimmed();
    const qsizetype slash = t.lastIndexOf(u'/');
    bool okN = false, okD = true;
    double num = 0, den = 1;
    // 1/125 gives 0.008, and a text without a slash is a plain number over 1. okD starts true for
    // that case, as no denominator is parsed then.
    if (slash < 0) {
        num = t.toDouble(&okN);
    } else {
        num = t.left(slash).trimmed().toDouble(&okN);
        den = t.mid(slash + 1).trimmed().toDouble(&okD);
    }
    if (!okN || !okD)
        vbRaise(vb::errTypeMismatch);
    if (den == 0)
        vbRaise(vb::errDivisionByZero);
    return num / den;
}

static exifedit::Ifd ifdOf(const std::string& group)
{
    if (group == "Photo")
        return exifedit::Ifd::Photo;
    if (group == "GPSInfo")
        return exifedit::Ifd::Gps;
    if (group == "Iop")
        return exifedit::Ifd::Iop;
    // Every other group name ends here, so only groups that resolveKey() can deliver or the list
    // holds should be passed in.
    return exifedit::Ifd::Image;
}

// Returns false when the name is unknown or the text does not fit the tag's type, and raises an
// error for a structural tag. Name and text are resolved against the decoded cache; the result is
// then put into the raw block as one entry, so the rest of the block is not encoded again by
// Exiv2.
bool ImgMetadata::ImgExifSet(const QString& name, const QString& value)
{
    const Exiv2::ExifData& data = exifCache().data;
    // The value's bytes must be in the byte order of the block they go into. With no block yet,
    // little-endian goes with the one newBlock() starts.
    const Exiv2::ByteOrder order = metadata.exif.isEmpty() ? Exiv2::littleEndian : exifCache().order;
    std::string key;
    if (name.trimmed().isEmpty() || !resolveKey(data, name.toStdString(), key))
        return false;
    const Exiv2::ExifKey k(key);
    if (isStructural(k.tag(), k.groupName()))
        refuse(QStringLiteral("The tag \"%1\" describes the file's structure and cannot be set").arg(name));
    auto it = data.findKey(k);
    // A tag that is present keeps the type the file gave it; the default of the EXIF definition
    // serves new tags only.
    const Exiv2::TypeId type = it != data.end() ? it->typeId() : k.defaultTypeId();
    Exiv2::Value::AutoPtr v = parseExifValue(k, type, value);
    if (!v.get())
        return false;
    // At least one byte is reserved, so copy() gets a usable pointer even for an empty value; that
    // case is turned away below by its size.
    std::vector<Exiv2::byte> buf(static_cast<size_t>(std::max<long>(v->size(), 1)));
    const long size = v->copy(buf.data(), order);
    // A comment is undefined bytes in the file; every other value keeps the type it was parsed as.
    const auto tiffType = static_cast<uint16_t>(isCommentTag(k) ? Exiv2::undefined : v->typeId());
    // An entry counts values, not bytes: three rationals take 24 bytes, and 24 / 8 gives a count
    // of 3.
    const int unit = exifedit::typeSize(tiffType);
    if (unit == 0 || size <= 0)
        return false;
    // The edit is made in a copy, so metadata.exif is untouched when setEntry() fails.
    QByteArray block = metadata.exif.isEmpty() ? exifedit::newBlock() : metadata.exif;
    if (!exifedit::setEntry(block, 4, ifdOf(k.groupName()), k.tag(), tiffType, static_cast<uint32_t>(size / unit),
                            QByteArray(reinterpret_cast<const char*>(buf.data()), size)))
        return false;
    metadata.exif = block;
    return true;
}

bool ImgMetadata::ImgExifDelete(const QString& name)
{
    const std::string n = name.toStdString();
    // All matches are collected before anything is removed. A structural one among them raises an
    // error while the block is still whole, and the pairs no longer depend on the cache.
    std::vector<std::pair<exifedit::Ifd, uint16_t>> gone;
    for (const auto* d : exifCache().listed) {
        if (d->tagName() != n)
            continue;
        if (isStructural(*d))
            refuse(QStringLiteral("The tag \"%1\" describes the file's structure and cannot be deleted").arg(name));
        gone.emplace_back(ifdOf(d->groupName()), d->tag());
    }
    if (gone.empty())
        return false;
    QByteArray block = metadata.exif;
    for (const auto& [ifd, tag] : gone)
        exifedit::removeEntry(block, 4, ifd, tag);
    metadata.exif = block;
    return true;
}

void ImgMetadata::ImgExifClear() { metadata.exif.clear(); }

QString ImgMetadata::ImgExifDateString(const QDateTime& date) const
{
    // EXIF writes the date with colons too: 2005:03:07 14:05:09.
    return date.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

QDateTime ImgMetadata::ImgExifDateValue(const QString& text) const
{
    // Takes the EXIF form and the one with hyphens, with a space or T before the time. Time and
    // seconds may be missing: their captures are then empty and toInt() makes them 0, so
    // 2005-03-07 14:05 is read as 14:05:00.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})[:\\-](\\d{2})[:\\-](\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const auto m = form.match(text.trimmed());
    if (m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        // The pattern checks digits only; 2005:02:30 matches it but is no date and ends in the
        // type mismatch.
        if (d.isValid() && t.isValid())
            return QDateTime(d, t);
    }
    vbRaise(vb::errTypeMismatch);
}

// ---- IPTC ----

QDateTime ImgMetadata::zeroDate() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

bool ImgMetadata::ImgHasIptc() const
{
    // An image also counts as having IPTC data when only our own XMP fields are set. The standard
    // XMP counterparts alone do not count.
    if (iim::Block(metadata.iptc).hasContent())
        return true;
    return !xmpedit::Packet(metadata.xmp).simpleProperties(QString::fromLatin1(kIptcExtraNamespace)).isEmpty();
}

QString ImgMetadata::iptcText(IptcField f) const
{
    const int i = static_cast<int>(f);
    // The custom fields close the enum and are numbered from 1: the value four places after
    // CustomField1 is field 5. This test must come before the table is used, which has no rows for
    // them.
    if (i >= static_cast<int>(IptcField::CustomField1))
        return ImgIptcCustomField(i - static_cast<int>(IptcField::CustomField1) + 1);
    const IptcTextInfo& info = kIptcText[i];
    if (info.dataset == 0)
        return xmpedit::Packet(metadata.xmp).value(QString::fromLatin1(kIptcExtraNamespace), xmpName(info.xmpName));
    return iim::Block(metadata.iptc).text(static_cast<uint8_t>(info.dataset));
}

// A field kept in our namespace of the XMP packet; a packet the toolkit cannot parse is left as it is.
static void setExtraXmp(QByteArray& packet, const QString& name, const QString& v)
{
    // Clearing a field must not give an image without XMP a new packet.
    if (packet.isEmpty() && v.isEmpty())
        return;
    xmpedit::Packet p(packet.isEmpty() ? xmpedit::emptyPacket() : packet);
    p.set(extraProperty(name), v.isEmpty() ? QStringList() : QStringList{v});
    if (p.changed())
        packet = p.bytes();
}

// Record 2 with the edit, then the XMP counterpart of the dataset.
template <class Edit> static void editIptc(ImageMetadata& md, uint16_t dataset, Edit edit)
{
    // The common path of the IPTC edits. The stream is parsed, changed by the callback and stored,
    // and only then is the XMP side brought up to date, from the same block.
    iim::Block b(md.iptc);
    // A stream that could not be parsed leaves the block empty, and storing that would erase the
    // data. The error is raised before anything in md changes.
    if (!b.parsed())
        vbRaise(vb::errUnexpected, QStringLiteral("The image's IPTC data cannot be read; it was left as it is"));
    edit(b);
    md.iptc = storeIptc(b);
    syncCounterpart(md.xmp, b, dataset);
}

void ImgMetadata::setIptcText(IptcField f, const QString& v)
{
    const int i = static_cast<int>(f);
    if (i >= static_cast<int>(IptcField::CustomField1)) {
        // This overload checks the range and writes to the XMP packet; the IPTC block is not
        // involved.
        ImgIptcCustomField(i - static_cast<int>(IptcField::CustomField1) + 1, v);
        return;
    }
    const IptcTextInfo& info = kIptcText[i];
    if (info.dataset == 0) {
        setExtraXmp(metadata.xmp, xmpName(info.xmpName), v);
        return;
    }
    editIptc(metadata, info.dataset, [&](iim::Block& b) { b.setText(static_cast<uint8_t>(info.dataset), v); });
}

QString ImgMetadata::ImgIptcCustomField(int n) const
{
    // The one range check for custom fields, so an enum value past the twentieth is caught here as
    // well.
    if (n < 1 || n > 20)
        vbRaise(vb::errSubscriptOutOfRange);
    return xmpedit::Packet(metadata.xmp)
        .value(QString::fromLatin1(kIptcExtraNamespace), QStringLiteral("CustomField%1").arg(n));
}

void ImgMetadata::ImgIptcCustomField(int n, const QString& v)
{
    if (n < 1 || n > 20)
        vbRaise(vb::errSubscriptOutOfRange);
    setExtraXmp(metadata.xmp, QStringLiteral("CustomField%1").arg(n), v);
}

QDateTime ImgMetadata::iptcDate(IptcDateField f) const
{
    const uint16_t dataset = kIptcDate[static_cast<int>(f)];
    const bool isTime = f == IptcDateField::TimeCreated || f == IptcDateField::TimeReleased;
    // Read as raw bytes, not through the text decoding: the dates and times are plain ASCII digits
    // and signs.
    const QString v = QString::fromLatin1(iim::Block(metadata.iptc).raw(static_cast<uint8_t>(dataset)));
    if (isTime) {
        // Only the six digits count: 140509+0200 is returned as 14:05:09, with the zone neither
        // applied nor reported.
        const QTime t = QTime::fromString(v.left(6), QStringLiteral("HHmmss"));
        if (t.isValid())
            return QDateTime(zeroDate().date(), t);
    } else {
        const QDate d = QDate::fromString(v.left(8), QStringLiteral("yyyyMMdd"));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    return zeroDate();
}

void ImgMetadata::setIptcDate(IptcDateField f, const QDateTime& v)
{
    if (!v.isValid())
        vbRaise(vb::errTypeMismatch);
    const uint16_t dataset = kIptcDate[static_cast<int>(f)];
    const bool isTime = f == IptcDateField::TimeCreated || f == IptcDateField::TimeReleased;
    // The time of day is written as given and not converted to the zone: over an old 140509+0200,
    // a new 09:30:00 is stored as 093000+0200. An old value without a well-formed zone gets +0000.
    editIptc(metadata, dataset, [&](iim::Block& b) {
        if (!isTime) {
            b.setRaw(static_cast<uint8_t>(dataset), v.date().toString(QStringLiteral("yyyyMMdd")).toLatin1());
            return;
        }
        // A time keeps the zone the file gave it; a new one is given as UTC's.
        static const QRegularExpression zone(QStringLiteral("^[+-]\\d{4}$"));
        const QString old = QString::fromLatin1(b.raw(static_cast<uint8_t>(dataset)));
        const QString suffix = zone.match(old.mid(6)).hasMatch() ? old.mid(6) : QStringLiteral("+0000");
        b.setRaw(static_cast<uint8_t>(dataset), (v.time().toString(QStringLiteral("HHmmss")) + suffix).toLatin1());
    });
}

int ImgMetadata::ImgIptcKeywordCount() const
{
    // The stream is parsed anew on each call, here and in ImgIptcKeyword(), so a loop over the
    // keywords parses it once per step. Indexes start at 0 and follow the stream order.
    return static_cast<int>(iim::Block(metadata.iptc).texts(kKeywords).size());
}

QString ImgMetadata::ImgIptcKeyword(int index) const
{
    const QStringList items = iim::Block(metadata.iptc).texts(kKeywords);
    if (index < 0 || index >= items.size())
        vbRaise(vb::errSubscriptOutOfRange);
    return items[index];
}

void ImgMetadata::ImgIptcAddKeyword(const QString& keyword)
{
    // The new keyword goes behind the last one, and the whole list is then written to dc:subject.
    editIptc(metadata, kKeywords, [&](iim::Block& b) { b.addText(kKeywords, keyword); });  // keywords repeat
}

void ImgMetadata::ImgIptcClearKeywords()
{
    // Other fields stay. If the keywords were the only content of record 2, storeIptc() leaves no
    // IPTC block at all.
    editIptc(metadata, kKeywords, [&](iim::Block& b) { b.removeAll(kKeywords); });
}

int ImgMetadata::ImgIptcSupplementalCategoryCount() const
{
    return static_cast<int>(iim::Block(metadata.iptc).texts(kSuppCategory).size());
}

QString ImgMetadata::ImgIptcSupplementalCategory(int index) const
{
    const QStringList items = iim::Block(metadata.iptc).texts(kSuppCategory);
    if (index < 0 || index >= items.size())
        vbRaise(vb::errSubscriptOutOfRange);
    return items[index];
}

void ImgMetadata::ImgIptcAddSupplementalCategory(const QString& category)
{
    // Like the keywords, these repeat: addText() puts one dataset behind the others and leaves the
    // earlier ones alone.
    editIptc(metadata, kSuppCategory, [&](iim::Block& b) { b.addText(kSuppCategory, category); });
}

void ImgMetadata::ImgIptcClearSupplementalCategories()
{
    editIptc(metadata, kSuppCategory, [&](iim::Block& b) { b.removeAll(kSuppCategory); });
}

// A missing field and one that is no number both give 0, the value that the setter takes as a
// request to remove the field.
int ImgMetadata::ImgIptcUrgency() const { return iim::Block(metadata.iptc).text(kUrgency).trimmed().toInt(); }

void ImgMetadata::ImgIptcUrgency(int urgency)
{
    if (urgency < 0 || urgency > 9)
        refuse(QStringLiteral("The urgency must be 0 to 9"));
    editIptc(metadata, kUrgency, [&](iim::Block& b) {
        // An equal number leaves the dataset's bytes alone, even if they hold spaces around the
        // digit. The digit is ASCII, so setRaw() can store it without a choice of encoding.
        if (urgency == 0)
            b.removeAll(kUrgency);
        else if (b.text(kUrgency).trimmed().toInt() != urgency)
            b.setRaw(kUrgency, QByteArray::number(urgency));
    });
}

// Our own fields and the counterparts of every dataset follow the image's IPTC data as it now stands.
static void followIptc(ImageMetadata& md, const QList<QPair<QString, QString>>& extra)
{
    // With no packet and nothing of our own to store, none is started.
    if (md.xmp.isEmpty() && extra.isEmpty())
        return;
    xmpedit::Packet p(md.xmp.isEmpty() ? xmpedit::emptyPacket() : md.xmp);
    if (!p.editable())
        return;
    // The old fields are all taken out first, so one that the new data lacks does not survive. An
    // empty extra thus clears them all.
    for (const auto& e : p.simpleProperties(QString::fromLatin1(kIptcExtraNamespace)))
        p.set(extraProperty(e.first), {});
    for (const auto& e : extra)
        p.set(extraProperty(e.first), {e.second});
    // Stored before the loop below, because syncCounterpart() parses md.xmp again for each dataset
    // and would otherwise work on the old packet.
    if (p.changed())
        md.xmp = p.bytes();
    const iim::Block b(md.iptc);
    // Datasets missing from the block are passed on as well, as empty lists, so no counterpart
    // keeps a value the IPTC data no longer has.
    for (const Counterpart& c : counterparts())
        syncCounterpart(md.xmp, b, c.dataset);
}

void ImgMetadata::ImgIptcClear()
{
    // The block is dropped without being parsed, so this also works on IPTC data that editIptc()
    // refuses to touch.
    metadata.iptc.clear();
    followIptc(metadata, {});
}

void ImgMetadata::ImgIptcSaveToFile(const QString& path)
{
    mdfiles::IptcFile content;
    content.iptc = metadata.iptc;
    Exiv2::XmpData extra;
    // Runs before the first key is built: Exiv2 throws on an XMP key whose prefix is not
    // registered.
    exivsupport::init();
    // Only our own fields go along in the XMP part. The rest of the image's packet, standard
    // counterparts included, stays out of the file.
    for (const auto& e : xmpedit::Packet(metadata.xmp).simpleProperties(QString::fromLatin1(kIptcExtraNamespace)))
        extra[std::string("Xmp.") + kIptcExtraPrefix + "." + e.first.toStdString()] = toStd(e.second);
    content.xmp = encodeXmp(extra);
    mdfiles::writeIptcFile(path, content);
}

void ImgMetadata::ImgIptcLoadFromFile(const QString& path)
{
    // Only a regular file of at most kMaxIptcFileBytes: a device, a link to one or a pipe is refused.
    if (!QFileInfo(path).isFile())
        vbRaise(vb::errFileNotFound);
    if (QFileInfo(path).size() > mdfiles::kMaxIptcFileBytes)
        vbRaise(vb::errUnexpected, QStringLiteral("The file is too large for an IPTC file"));
    QByteArray bytes;
    // The same limit is passed again, since the file may have changed after its size was asked.
    if (!outsidefile::readRegular(path, mdfiles::kMaxIptcFileBytes, bytes))
        vbRaise(vb::errPermissionDenied);
    const mdfiles::IptcFile content = mdfiles::parseIptcFile(bytes);

    iim::Block iptc(content.iptc);
    const auto extra = xmpedit::Packet(content.xmp).simpleProperties(QString::fromLatin1(kIptcExtraNamespace));
    const QByteArray newIptc = storeIptc(iptc);
    // Up to here the image is untouched, so a file that is refused leaves its metadata as it was.
    // From here on the file's data replaces the image's IPTC and our own fields; nothing is
    // merged.
    if (newIptc.isEmpty() && extra.isEmpty())
        vbRaise(vb::errUnexpected, QStringLiteral("The file holds no IPTC data"));
    metadata.iptc = newIptc;
    // Needs metadata.iptc in place already, as the counterparts are taken from it.
    followIptc(metadata, extra);
}
