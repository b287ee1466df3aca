#include "output/basketfiles/clsFile.h"
#include "foundation/quotedfields/QuotedFields.h"
#include "core/VbError.h"
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

clsFile::clsFile() = default;

clsFile::~clsFile()
{
    if (m_out)
        m_out->cancelWriting();
}

bool clsFile::OpenForRead(const QString& filename)
{
    closefile();
    // Only a regular file: a pipe or device would block or never end.
    const QFileInfo fi(filename);
    if (!fi.isFile())
        return false;
    QFile f(filename);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    m_bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    m_name = filename;
    m_open = true;
    return true;
}

bool clsFile::OpenForWrite(const QString& filename)
{
    closefile();
    auto out = std::make_unique<QSaveFile>(filename);
    if (!out->open(QIODevice::WriteOnly))
        return false;
    m_out = std::move(out);
    m_name = filename;
    m_open = true;
    return true;
}

bool clsFile::fEof()
{
    if (!m_open || m_out)
        return true;
    if (!m_reader)
        m_reader.emplace(m_bytes);  // raises 13 for text that holds NUL characters
    return m_reader->atEnd();
}

QStringList clsFile::readRecord(int count)
{
    if (fEof())
        vbRaise(vb::errInputPastEndOfFile);
    return m_reader->readRecord(count);
}

void clsFile::writeRecord(const QStringList& fields)
{
    if (!m_out)
        return;
    const QByteArray bytes = quotedfields::encodeRecord(fields);
    if (m_out->write(bytes) != bytes.size())
        vbRaise(vb::errPathFileAccess, m_out->errorString());
}

QString clsFile::readLine()
{
    if (!m_open || m_out)
        return {};
    const QString path = readRecord(1).first();
    // A path record is always written quoted; a bare line is not a record of ours.
    if (!m_reader->lastRecordQuoted())
        vbRaise(vb::errTypeMismatch);
    return path;
}

void clsFile::writeline(const QString& data) { writeRecord({data}); }

void clsFile::read_ImageBasket(QString& strFilePath, QString& strDescription)
{
    if (!m_open || m_out)
        return;
    const QStringList f = readRecord(2);
    strFilePath = f[0];
    strDescription = f[1];
}

void clsFile::write_ImageBasket(const QString& strFilePath, const QString& strDescription)
{
    writeRecord({strFilePath, strDescription});
}

void clsFile::read_EditingList(TaskRecord& record)
{
    if (!m_open || m_out)
        return;
    const QStringList f = readRecord(2 + kTaskParamCount);
    record.strId = f[0];
    record.strKey = f[1];
    for (int i = 0; i < kTaskParamCount; ++i)
        record.p[size_t(i)] = f[2 + i];
}

void clsFile::write_EditingList(const TaskRecord& record)
{
    QStringList f{record.strId, record.strKey};
    for (const QString& p : record.p)
        f << p;
    writeRecord(f);
}

void clsFile::closefile()
{
    const bool wasOpen = m_open;
    m_open = false;
    m_reader.reset();
    m_bytes.clear();
    if (auto out = std::move(m_out)) {
        if (wasOpen && !out->commit())
            vbRaise(vb::errPathFileAccess, out->errorString());
    }
}
