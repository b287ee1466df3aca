/*
 * Splits a Photoshop resource block into a list of resources, edits entries by id and joins the
 * list back into bytes. Callers parse first, change the list through the put functions, then
 * serialise it. Entries that are not edited go back with their signature, raw name and data as
 * read, while zero bytes after the last entry are dropped. An IPTC change also carries the stored
 * MD5 digest along.
 */
#include "platform/imagebox/metadata/PhotoshopResources.h"
#include <QCryptographicHash>

namespace irb {

namespace {
// The caller must have checked that four bytes exist at this offset.
uint32_t be32(const QByteArray& b, qsizetype at)
{
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) | (uint32_t(uint8_t(b[at + 2])) << 8)
           | uint8_t(b[at + 3]);
}
bool knownSignature(const QByteArray& s) { return s == "8BIM" || s == "AgHg" || s == "DCSR" || s == "PHUT"; }
QByteArray md5(const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Md5); }
}

// On false, the list still holds the entries read before the damage, so use it only after true.
bool parse(const QByteArray& bytes, QList<Resource>& out)
{
    out.clear();
    qsizetype at = 0;
    while (at + 12 <= bytes.size()) {
        Resource r;
        r.signature = bytes.mid(at, 4);
        if (!knownSignature(r.signature))
            break;
        r.id = static_cast<uint16_t>((uint8_t(bytes[at + 4]) << 8) | uint8_t(bytes[at + 5]));
        // Counts the length byte and rounds up to even: a 4-character name gives 5, then 6. The
        // name keeps its length byte and padding, so serialise can write it unchanged.
        qsizetype nameSize = uint8_t(bytes[at + 6]) + 1;
        nameSize += nameSize & 1;
        if (at + 6 + nameSize + 4 > bytes.size())
            return false;
        r.name = bytes.mid(at + 6, nameSize);
        const uint32_t size = be32(bytes, at + 6 + nameSize);
        const qsizetype dataAt = at + 6 + nameSize + 4;
        if (size > static_cast<uint64_t>(bytes.size() - dataAt))
            return false;
        r.data = bytes.mid(dataAt, size);
        out.append(r);
        // Odd data has a pad byte outside its size. If the last pad is missing, this lands one
        // past the end, which both loops accept.
        at = dataAt + size + (size & 1);
    }
    for (qsizetype i = at; i < bytes.size(); ++i)
        if (bytes[i] != '\0')
            return false;
    return true;
}

QByteArray serialise(const QList<Resource>& resources)
{
    QByteArray out;
    for (const Resource& r : resources) {
        out += r.signature;
        out.append(char(r.id >> 8));
        out.append(char(r.id & 0xFF));
        out += r.name;
        const auto n = static_cast<uint32_t>(r.data.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((n >> shift) & 0xFF));
        out += r.data;
        if (n & 1)
            out.append('\0');
    }
    return out;
}

QByteArray find(const QList<Resource>& resources, uint16_t id)
{
    // An empty entry comes back non-null, so a null result means absent.
    for (const Resource& r : resources)
        if (r.id == id && r.signature == "8BIM")
            return r.data.isNull() ? QByteArray("") : r.data;
    return {};
}

// Null data removes every match; empty but non-null data keeps an entry. Otherwise only the first
// match changes and later duplicates stay.
void put(QList<Resource>& resources, uint16_t id, const QByteArray& data)
{
    bool first = true;
    for (qsizetype i = 0; i < resources.size();) {
        if (resources[i].id == id && resources[i].signature == "8BIM") {
            if (first && !data.isNull()) {
                resources[i].data = data;
                first = false;
                ++i;
                continue;
            }
            if (first || data.isNull()) {
                resources.removeAt(i);
                continue;
            }
        }
        ++i;
    }
    if (first && !data.isNull()) {
        Resource r;
        r.id = id;
        r.data = data;
        resources.append(r);
    }
}

void putIptc(QList<Resource>& resources, const QByteArray& iptc)
{
    // Fetched before the edit, because the digest can only be checked against the old block.
    const QByteArray old = find(resources, kIptc);
    bool first = true;
    for (qsizetype i = 0; i < resources.size();) {
        if (resources[i].id == kIptc && resources[i].signature == "8BIM") {
            if (first && !iptc.isEmpty()) {
                resources[i].data = iptc;
                first = false;
                ++i;
                continue;
            }
            if (first) {  // the block goes: only the first one, further IPTC blocks are not ours
                resources.removeAt(i);
                first = false;
                continue;
            }
        }
        ++i;
    }
    if (first && !iptc.isEmpty())
        put(resources, kIptc, iptc);
    followIptc(resources, old, iptc);
}

void followIptc(QList<Resource>& resources, const QByteArray& oldIptc, const QByteArray& newIptc)
{
    const QByteArray digest = find(resources, kIptcDigest);
    if (digest.isNull())
        return;
    const QByteArray old = oldIptc.isNull() ? QByteArray() : oldIptc;
    // A digest that did not match the old IPTC stays as it is, so an existing mismatch remains
    // visible.
    if (digest != md5(old) && !(old.isEmpty() && digest.count('\0') == 16))
        return;
    // Null makes put drop the digest along with the IPTC.
    put(resources, kIptcDigest, newIptc.isEmpty() ? QByteArray() : md5(newIptc));
}

}
