#include "platform/imagebox/metadata/ImgMetadata.h"
#include "core/OutsideFile.h"
#include "platform/imagebox/metadata/ExivSupport.h"
#include "platform/imagebox/metadata/MetadataFiles.h"
#include "core/VbError.h"
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <vector>

using namespace exivsupport;

struct ImgMetadata::ExifCache {
    QByteArray block;  // shares the data of metadata.exif it was decoded from
    Exiv2::ExifData data;
    Exiv2::ByteOrder order = Exiv2::littleEndian;
    std::vector<const Exiv2::Exifdatum*> listed;
};

namespace {

[[noreturn]] void refuse(const QString& text) { vbRaise(vb::errInvalidPropertyValue, text); }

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
            Exiv2::ExifKey k(std::string("Exif.") + group + "." + name);
            if (k.tagName() == name) {
                key = k.key();
                return true;
            }
        } catch (const std::exception&) {
        }
    }
    return false;
}

bool isCommentTag(const Exiv2::ExifKey& k) { return k.groupName() == "Photo" && k.tag() == 0x9286; }

QString exifValueText(const Exiv2::Exifdatum& d)
{
    if (isCommentTag(Exiv2::ExifKey(d.key()))) {
        if (auto* c = dynamic_cast<const Exiv2::CommentValue*>(&d.value()))
            return decodeText(c->comment());
    }
    if (d.typeId() == Exiv2::undefined) {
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
    if (v->read(toStd(text.trimmed())) == 0 && v->count() > 0)
        return v;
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
static_assert(std::size(kIptcText) == static_cast<size_t>(IptcField::CustomField1));

const uint16_t kIptcDate[] = {55, 60, 30, 35, 47};  // in the order of IptcDateField
const uint16_t kKeywords = 25, kSuppCategory = 20, kUrgency = 10, kRecordVersion = 0;

Exiv2::IptcKey iptcKey(uint16_t dataset) { return Exiv2::IptcKey(dataset, Exiv2::IptcDataSets::application2); }

std::string xmpKey(const char* name) { return std::string("Xmp.") + kIptcExtraPrefix + "." + name; }

QString iptcItemText(const Exiv2::Iptcdatum& d) { return decodeText(d.toString()); }

// Record 2 with its version dataset and, for non-ASCII text, the UTF-8 marker of record 1.
QByteArray finishIptc(Exiv2::IptcData& data)
{
    bool content = false, nonAscii = false;
    for (const auto& d : data) {
        if (d.record() == Exiv2::IptcDataSets::application2 && d.tag() != kRecordVersion)
            content = true;
        for (char c : d.toString())
            nonAscii = nonAscii || static_cast<unsigned char>(c) >= 0x80;
    }
    if (!content)
        return {};
    if (data.findKey(iptcKey(kRecordVersion)) == data.end()) {
        Exiv2::UShortValue v;
        v.value_.push_back(4);
        data.add(iptcKey(kRecordVersion), &v);
    }
    const Exiv2::IptcKey charset("Iptc.Envelope.CharacterSet");
    if (nonAscii && data.findKey(charset) == data.end()) {
        Exiv2::StringValue v("\x1b%G");
        data.add(charset, &v);
    }
    data.sortByKey();
    return encodeIptc(data);
}

void eraseAll(Exiv2::IptcData& data, uint16_t dataset)
{
    for (auto it = data.begin(); it != data.end();) {
        if (it->record() == Exiv2::IptcDataSets::application2 && it->tag() == dataset)
            it = data.erase(it);
        else
            ++it;
    }
}

QStringList iptcList(const QByteArray& block, uint16_t dataset)
{
    QStringList out;
    for (const auto& d : decodeIptc(block))
        if (d.record() == Exiv2::IptcDataSets::application2 && d.tag() == dataset)
            out << iptcItemText(d);
    return out;
}

}

ImgMetadata::ImgMetadata() = default;
ImgMetadata::~ImgMetadata() = default;

// ---- load and save ----

void ImgMetadata::metadataAfterLoad(const QString& path, int page)
{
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
    if (ext == QLatin1String("pdf")) {
        const QString software = ImgExifValueByName(QStringLiteral("Software"));
        if (!software.isEmpty())
            mdfiles::setPdfProducer(path, software);
        return;
    }
    if (metadata.isEmpty() || !mdfiles::holdsMetadata(path))
        return;
    if (!pixelsTurned()) {
        mdfiles::write(path, 0, metadata);
        return;
    }
    // The pixels written were turned upright: their metadata must not ask a reader to turn them again.
    ImageMetadata upright = metadata;
    Exiv2::ByteOrder order = Exiv2::littleEndian;
    Exiv2::ExifData exif = decodeExif(metadata.exif, &order);
    auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (it != exif.end()) {
        it->setValue("1");
        upright.exif = encodeExif(exif, order);
    }
    mdfiles::write(path, 0, upright);
}

void ImgMetadata::ImgSaveMetadataToFile(const QString& path)
{
    const int page = (path == loadedFile) ? loadedPage : 0;
    mdfiles::write(path, page, metadata);
}

// ---- EXIF ----

const ImgMetadata::ExifCache& ImgMetadata::exifCache() const
{
    if (!m_exif || m_exif->block.constData() != metadata.exif.constData()
        || m_exif->block.size() != metadata.exif.size()) {
        auto c = std::make_unique<ExifCache>();
        c->block = metadata.exif;
        c->data = decodeExif(metadata.exif, &c->order);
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
    for (const auto* d : exifCache().listed)
        if (d->tagName() == n)
            return exifValueText(*d);
    return {};
}

int ImgMetadata::ImgExifTagType(const QString& name) const
{
    const std::string n = name.toStdString();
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

bool ImgMetadata::ImgExifSet(const QString& name, const QString& value)
{
    Exiv2::ExifData data = exifCache().data;
    const Exiv2::ByteOrder order = exifCache().order;
    std::string key;
    if (name.trimmed().isEmpty() || !resolveKey(data, name.toStdString(), key))
        return false;
    const Exiv2::ExifKey k(key);
    if (isStructural(k.tag(), k.groupName()))
        refuse(QStringLiteral("The tag \"%1\" describes the file's structure and cannot be set").arg(name));
    auto it = data.findKey(k);
    const Exiv2::TypeId type = it != data.end() ? it->typeId() : k.defaultTypeId();
    Exiv2::Value::AutoPtr v = parseExifValue(k, type, value);
    if (!v.get())
        return false;
    if (it != data.end())
        it->setValue(v.get());
    else
        data.add(k, v.get());
    try {
        metadata.exif = encodeExif(data, order);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool ImgMetadata::ImgExifDelete(const QString& name)
{
    Exiv2::ExifData data = exifCache().data;
    const std::string n = name.toStdString();
    bool found = false;
    for (auto it = data.begin(); it != data.end();) {
        if (isListedGroup(it->groupName()) && it->tagName() == n) {
            if (isStructural(*it))
                refuse(QStringLiteral("The tag \"%1\" describes the file's structure and cannot be deleted").arg(name));
            it = data.erase(it);
            found = true;
        } else {
            ++it;
        }
    }
    if (!found)
        return false;
    metadata.exif = encodeExif(data, exifCache().order);
    return true;
}

void ImgMetadata::ImgExifClear() { metadata.exif.clear(); }

QString ImgMetadata::ImgExifDateString(const QDateTime& date) const
{
    return date.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

QDateTime ImgMetadata::ImgExifDateValue(const QString& text) const
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})[:\\-](\\d{2})[:\\-](\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const auto m = form.match(text.trimmed());
    if (m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (d.isValid() && t.isValid())
            return QDateTime(d, t);
    }
    vbRaise(vb::errTypeMismatch);
}

// ---- IPTC ----

QDateTime ImgMetadata::zeroDate() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

bool ImgMetadata::ImgHasIptc() const
{
    for (const auto& d : decodeIptc(metadata.iptc))
        if (d.record() == Exiv2::IptcDataSets::application2 && d.tag() != kRecordVersion)
            return true;
    for (const auto& x : decodeXmp(metadata.xmp))
        if (isExtraIptcKey(x.key()))
            return true;
    return false;
}

QString ImgMetadata::iptcText(IptcField f) const
{
    const int i = static_cast<int>(f);
    if (i >= static_cast<int>(IptcField::CustomField1))
        return ImgIptcCustomField(i - static_cast<int>(IptcField::CustomField1) + 1);
    const IptcTextInfo& info = kIptcText[i];
    if (info.dataset == 0) {
        const Exiv2::XmpData x = decodeXmp(metadata.xmp);
        auto it = x.findKey(Exiv2::XmpKey(xmpKey(info.xmpName)));
        return it == x.end() ? QString() : decodeText(it->toString());
    }
    const QStringList items = iptcList(metadata.iptc, info.dataset);
    return items.isEmpty() ? QString() : items.first();
}

static void setExtraXmp(QByteArray& packet, const std::string& key, const QString& v)
{
    if (!xmpEditable(packet))
        return;
    Exiv2::XmpData x = decodeXmp(packet);
    auto it = x.findKey(Exiv2::XmpKey(key));
    if (it != x.end())
        x.erase(it);
    if (!v.isEmpty())
        x[key] = toStd(v);
    packet = encodeXmp(x);
}

void ImgMetadata::setIptcText(IptcField f, const QString& v)
{
    const int i = static_cast<int>(f);
    if (i >= static_cast<int>(IptcField::CustomField1)) {
        ImgIptcCustomField(i - static_cast<int>(IptcField::CustomField1) + 1, v);
        return;
    }
    const IptcTextInfo& info = kIptcText[i];
    if (info.dataset == 0) {
        setExtraXmp(metadata.xmp, xmpKey(info.xmpName), v);
        return;
    }
    Exiv2::IptcData data = decodeIptc(metadata.iptc);
    eraseAll(data, info.dataset);
    if (!v.isEmpty()) {
        Exiv2::StringValue sv(toStd(v));
        data.add(iptcKey(info.dataset), &sv);
    }
    metadata.iptc = finishIptc(data);
}

QString ImgMetadata::ImgIptcCustomField(int n) const
{
    if (n < 1 || n > 20)
        vbRaise(vb::errSubscriptOutOfRange);
    const Exiv2::XmpData x = decodeXmp(metadata.xmp);
    auto it = x.findKey(Exiv2::XmpKey(xmpKey(("CustomField" + std::to_string(n)).c_str())));
    return it == x.end() ? QString() : decodeText(it->toString());
}

void ImgMetadata::ImgIptcCustomField(int n, const QString& v)
{
    if (n < 1 || n > 20)
        vbRaise(vb::errSubscriptOutOfRange);
    setExtraXmp(metadata.xmp, xmpKey(("CustomField" + std::to_string(n)).c_str()), v);
}

QDateTime ImgMetadata::iptcDate(IptcDateField f) const
{
    const uint16_t dataset = kIptcDate[static_cast<int>(f)];
    const bool isTime = f == IptcDateField::TimeCreated || f == IptcDateField::TimeReleased;
    for (const auto& d : decodeIptc(metadata.iptc)) {
        if (d.record() != Exiv2::IptcDataSets::application2 || d.tag() != dataset)
            continue;
        if (isTime) {
            if (auto* t = dynamic_cast<const Exiv2::TimeValue*>(&d.value())) {
                const QTime qt(t->getTime().hour, t->getTime().minute, t->getTime().second);
                if (qt.isValid())
                    return QDateTime(zeroDate().date(), qt);
            }
        } else if (auto* dv = dynamic_cast<const Exiv2::DateValue*>(&d.value())) {
            const QDate qd(dv->getDate().year, dv->getDate().month, dv->getDate().day);
            if (qd.isValid())
                return QDateTime(qd, QTime(0, 0));
        }
        break;
    }
    return zeroDate();
}

void ImgMetadata::setIptcDate(IptcDateField f, const QDateTime& v)
{
    if (!v.isValid())
        vbRaise(vb::errTypeMismatch);
    const uint16_t dataset = kIptcDate[static_cast<int>(f)];
    const bool isTime = f == IptcDateField::TimeCreated || f == IptcDateField::TimeReleased;
    Exiv2::IptcData data = decodeIptc(metadata.iptc);
    eraseAll(data, dataset);
    if (isTime) {
        Exiv2::TimeValue tv(v.time().hour(), v.time().minute(), v.time().second(), 0, 0);
        data.add(iptcKey(dataset), &tv);
    } else {
        Exiv2::DateValue dv(v.date().year(), v.date().month(), v.date().day());
        data.add(iptcKey(dataset), &dv);
    }
    metadata.iptc = finishIptc(data);
}

int ImgMetadata::ImgIptcKeywordCount() const { return static_cast<int>(iptcList(metadata.iptc, kKeywords).size()); }

QString ImgMetadata::ImgIptcKeyword(int index) const
{
    const QStringList items = iptcList(metadata.iptc, kKeywords);
    if (index < 0 || index >= items.size())
        vbRaise(vb::errSubscriptOutOfRange);
    return items[index];
}

void ImgMetadata::ImgIptcAddKeyword(const QString& keyword)
{
    Exiv2::IptcData data = decodeIptc(metadata.iptc);
    Exiv2::StringValue sv(toStd(keyword));
    data.add(iptcKey(kKeywords), &sv);  // repeats: add, never operator[]
    metadata.iptc = finishIptc(data);
}

void ImgMetadata::ImgIptcClearKeywords()
{
    Exiv2::IptcData data = decodeIptc(metadata.iptc);
    eraseAll(data, kKeywords);
    metadata.iptc = finishIptc(data);
}

int ImgMetadata::ImgIptcSupplementalCategoryCount() const
{
    return static_cast<int>(iptcList(metadata.iptc, kSuppCategory).size());
}

QString ImgMetadata::ImgIptcSupplementalCategory(int index) const
{
    const QStringList items = iptcList(metadata.iptc, kSuppCategory);
    if (index < 0 || index >= items.size())
        vbRaise(vb::errSubscriptOutOfRange);
    return items[index];
}

void ImgMetadata::ImgIptcAddSupplementalCategory(const QString& category)
{
    Exiv2::IptcData data = decodeIptc(metadata.iptc);
    Exiv2::StringValue sv(toStd(category));
    data.add(iptcKey(kSuppCategory), &sv);
    metadata.iptc = finishIptc(data);
}

void ImgMetadata::ImgIptcClearSupplementalCategories()
{
    Exiv2::IptcData data = decodeIptc(metadata.iptc);
    eraseAll(data, kSuppCategory);
    metadata.iptc = finishIptc(data);
}

int ImgMetadata::ImgIptcUrgency() const
{
    const QStringList items = iptcList(metadata.iptc, kUrgency);
    return items.isEmpty() ? 0 : items.first().trimmed().toInt();
}

void ImgMetadata::ImgIptcUrgency(int urgency)
{
    if (urgency < 0 || urgency > 9)
        refuse(QStringLiteral("The urgency must be 0 to 9"));
    Exiv2::IptcData data = decodeIptc(metadata.iptc);
    eraseAll(data, kUrgency);
    if (urgency > 0) {
        Exiv2::StringValue sv(std::to_string(urgency));
        data.add(iptcKey(kUrgency), &sv);
    }
    metadata.iptc = finishIptc(data);
}

void ImgMetadata::ImgIptcClear()
{
    metadata.iptc.clear();
    if (!xmpEditable(metadata.xmp))
        return;
    Exiv2::XmpData x = decodeXmp(metadata.xmp);
    for (auto it = x.begin(); it != x.end();)
        it = isExtraIptcKey(it->key()) ? x.erase(it) : it + 1;
    metadata.xmp = encodeXmp(x);
}

void ImgMetadata::ImgIptcSaveToFile(const QString& path)
{
    mdfiles::IptcFile content;
    content.iptc = metadata.iptc;
    Exiv2::XmpData extra;
    for (const auto& x : decodeXmp(metadata.xmp))
        if (isExtraIptcKey(x.key()))
            extra.add(x);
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
    if (!outsidefile::readRegular(path, mdfiles::kMaxIptcFileBytes, bytes))
        vbRaise(vb::errPermissionDenied);
    const mdfiles::IptcFile content = mdfiles::parseIptcFile(bytes);

    Exiv2::IptcData iptc = decodeIptc(content.iptc);
    Exiv2::XmpData extra;
    for (const auto& x : decodeXmp(content.xmp))
        if (isExtraIptcKey(x.key()))
            extra.add(x);
    QByteArray newIptc = finishIptc(iptc);
    if (newIptc.isEmpty() && extra.empty())
        vbRaise(vb::errUnexpected, QStringLiteral("The file holds no IPTC data"));

    if (xmpEditable(metadata.xmp)) {
        Exiv2::XmpData x = decodeXmp(metadata.xmp);
        for (auto it = x.begin(); it != x.end();)
            it = isExtraIptcKey(it->key()) ? x.erase(it) : it + 1;
        for (const auto& e : extra)
            x.add(e);
        metadata.xmp = encodeXmp(x);
    }
    metadata.iptc = newIptc;
}
