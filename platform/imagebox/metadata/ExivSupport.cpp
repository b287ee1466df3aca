/*
 * Converts EXIF, IPTC and XMP between raw blocks and exiv2's containers, and holds the tag and
 * text rules that go with them. The decoders call init first, because the XMP toolkit needs its
 * lock and the extra namespace registered before use. They turn a block that cannot be parsed into
 * an empty container, while the encoders let exiv2's exceptions reach the caller.
 */
#include "platform/imagebox/metadata/ExivSupport.h"
#include "platform/imagebox/metadata/ImgMetadata.h"
#include <QFile>
#include <QStringDecoder>
#include <mutex>
#include <set>

namespace exivsupport {

// exiv2's XMP toolkit is not thread-safe: it takes this lock around every use, from any thread.
static void lockXmp(void* mutex, bool lock)
{
    // The mutex is recursive, so a thread that already holds it can take it again without blocking
    // itself.
    auto* m = static_cast<std::recursive_mutex*>(mutex);
    if (lock)
        m->lock();
    else
        m->unlock();
}

void init()
{
    static std::once_flag once;
    // Static because the toolkit keeps the pointer after init returns.
    static std::recursive_mutex xmpMutex;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(&lockXmp, &xmpMutex);
        Exiv2::XmpProperties::registerNs(kIptcExtraNamespace, kIptcExtraPrefix);
    });
}

// The same number can mean different things in different groups, so the group is looked at first.
// Width (256) is structural in Image but not in Photo; orientation (274) is not in the list and
// counts as picture data.
bool isStructural(uint16_t tag, const std::string& group)
{
    static const std::set<uint16_t> imageTags = {
        254, 255, 256, 257, 258, 259, 262, 263, 264, 265, 266, 273, 277,   278,   279,   280,   281,   284,   288,
        289, 290, 291, 292, 293, 297, 317, 320, 321, 322, 323, 324, 325,   330,   332,   338,   339,   340,   341,
        347, 512, 513, 514, 515, 517, 518, 519, 520, 521, 530, 700, 33723, 34377, 34665, 34675, 34853, 37724, 40965};
    if (group == "Photo")
        return tag == 40965;  // pointer to the interoperability IFD
    if (group == "Image" || group == "Thumbnail")
        return imageTags.count(tag) > 0;
    return false;
}

bool isStructural(const Exiv2::Exifdatum& d) { return isStructural(d.tag(), d.groupName()); }

bool isListedGroup(const std::string& group)
{
    return group == "Image" || group == "Photo" || group == "GPSInfo" || group == "Iop";
}

// Reports the byte order found, so that a caller can encode in the same one. Empty and unreadable
// blocks report little-endian.
Exiv2::ExifData decodeExif(const QByteArray& block, Exiv2::ByteOrder* order)
{
    init();
    Exiv2::ExifData data;
    Exiv2::ByteOrder bo = Exiv2::littleEndian;
    if (!block.isEmpty()) {
        try {
            bo = Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte*>(block.constData()),
                                           static_cast<uint32_t>(block.size()));
        } catch (const std::exception&) {
            data.clear();
        }
        if (bo == Exiv2::invalidByteOrder)
            bo = Exiv2::littleEndian;
    }
    if (order)
        *order = bo;
    return data;
}

QByteArray encodeExif(const Exiv2::ExifData& data, Exiv2::ByteOrder order)
{
    if (data.empty())
        return {};
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, order, data);
    return QByteArray(reinterpret_cast<const char*>(blob.data()), static_cast<qsizetype>(blob.size()));
}

Exiv2::IptcData decodeIptc(const QByteArray& block)
{
    init();
    Exiv2::IptcData data;
    if (!block.isEmpty()) {
        try {
            // exiv2 signals a bad block either by a non-zero result or by an exception, and both
            // end as empty data.
            if (Exiv2::IptcParser::decode(data, reinterpret_cast<const Exiv2::byte*>(block.constData()),
                                          static_cast<uint32_t>(block.size()))
                != 0)
                data.clear();
        } catch (const std::exception&) {
            data.clear();
        }
    }
    return data;
}

QByteArray encodeIptc(const Exiv2::IptcData& data)
{
    if (data.empty())
        return {};
    Exiv2::DataBuf buf = Exiv2::IptcParser::encode(data);
    // The buffer frees its bytes on return, so they are copied into the result.
    return QByteArray(reinterpret_cast<const char*>(buf.pData_), buf.size_);
}

Exiv2::XmpData decodeXmp(const QByteArray& packet)
{
    init();
    Exiv2::XmpData data;
    if (!packet.isEmpty()) {
        try {
            if (Exiv2::XmpParser::decode(data, packet.toStdString()) != 0)
                data.clear();
        } catch (const std::exception&) {
            data.clear();
        }
    }
    return data;
}

// decodeXmp gives empty data for a broken packet as well as for an empty one, so this parse tells
// them apart. An empty packet counts as editable.
bool xmpEditable(const QByteArray& packet)
{
    if (packet.isEmpty())
        return true;
    init();
    Exiv2::XmpData data;
    try {
        return Exiv2::XmpParser::decode(data, packet.toStdString()) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

QByteArray encodeXmp(const Exiv2::XmpData& data)
{
    if (data.empty())
        return {};
    std::string packet;
    // Failure raises, because an empty result already means that there is no XMP.
    if (Exiv2::XmpParser::encode(packet, data, Exiv2::XmpParser::useCompactFormat) != 0)
        throw Exiv2::Error(Exiv2::kerErrorMessage, "XMP packet could not be written");
    return QByteArray::fromStdString(packet);
}

QString decodeText(const std::string& bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // bytes. One bad byte sends the whole text to Latin-1: a lone E9 reads as "é".
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (utf8.hasError())
        s = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Stored EXIF text usually ends in a NUL, which must not become part of the string.
    while (s.endsWith(QChar(0)))
        s.chop(1);
    return s;
}

std::string toStd(const QString& s) { return s.toUtf8().toStdString(); }

std::string fileName(const QString& path) { return QFile::encodeName(path).toStdString(); }

// rfind from position 0 tests only the start of the key. The closing dot keeps out prefixes that
// merely begin with ours.
bool isExtraIptcKey(const std::string& key) { return key.rfind(std::string("Xmp.") + kIptcExtraPrefix + ".", 0) == 0; }
}
