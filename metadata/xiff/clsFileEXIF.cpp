#include "metadata/xiff/clsFileEXIF.h"
#include <QFile>
#include <QFileInfo>

namespace {
// A side file holds one image's EXIF entries (a few hundred kilobytes at most, maker notes included).
constexpr qint64 kMaxSideFileBytes = 16 * 1024 * 1024;
}

clsFileEXIF::clsFileEXIF() = default;
clsFileEXIF::~clsFileEXIF() { closefile(); }

bool clsFileEXIF::OpenForRead(const QString& filename)
{
    closefile();
    m_fileName = filename;
    QFile f(filename);
    const QFileInfo info(filename);
    const bool regular = info.isFile() && info.size() <= kMaxSideFileBytes;
    if (!regular || !f.open(QIODevice::ReadOnly)) {
        m_error = true;
        m_errorText = regular ? f.errorString() : QStringLiteral("Not an EXIF side file");
        m_open = false;
        return false;
    }
    m_reader = quotedfields::Reader(f.read(kMaxSideFileBytes));
    m_open = true;
    return true;
}

bool clsFileEXIF::fEof() const { return !m_open || m_out || m_reader.atEnd(); }

QString clsFileEXIF::readLine()
{
    if (!m_open || m_out)
        return {};
    return m_reader.readLine();
}

void clsFileEXIF::ReadEXIF(QString& strAttribute, QString& strValue)
{
    if (!m_open || m_out)
        return;
    strAttribute = m_reader.readField();
    strValue = m_reader.readField();
}

void clsFileEXIF::WriteEXIF(const QString& strAttribute, const QString& strValue)
{
    if (m_open && m_out)
        m_out->write(quotedfields::encodeRecord({strAttribute, strValue}));
}

bool clsFileEXIF::OpenForWrite(const QString& filename)
{
    closefile();
    m_fileName = filename;
    m_out = std::make_unique<QSaveFile>(filename);
    if (!m_out->open(QIODevice::WriteOnly)) {
        m_error = true;
        m_errorText = m_out->errorString();
        m_out.reset();
        m_open = false;
        return false;
    }
    m_open = true;
    return true;
}

void clsFileEXIF::writeline(const QString& data)
{
    if (m_open && m_out)
        m_out->write(quotedfields::encodeRecord({data}));
}

void clsFileEXIF::closefile()
{
    if (m_out) {
        if (!m_out->commit()) {
            m_error = true;
            m_errorText = m_out->errorString();
        }
        m_out.reset();
    }
    m_reader = quotedfields::Reader();
    m_open = false;
}
