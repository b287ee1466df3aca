#include "metadata/xiff/clsFileEXIF.h"
#include "core/OutsideFile.h"
#include <QFile>

clsFileEXIF::clsFileEXIF() = default;
clsFileEXIF::~clsFileEXIF() { closefile(); }

bool clsFileEXIF::OpenForRead(const QString& filename)
{
    closefile();
    m_fileName = filename;
    QByteArray bytes;
    if (!outsidefile::readRegular(filename, kMaxSideFileBytes, bytes)) {
        m_error = true;
        m_errorText = QStringLiteral("Cannot read the side file %1").arg(filename);
        m_open = false;
        return false;
    }
    m_reader = quotedfields::Reader(bytes);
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
