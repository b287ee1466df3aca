#include "output/basketfiles/clsFile.h"
#include "foundation/quotedfields/QuotedFields.h"
#include "core/VbError.h"
#include "core/OutsideFile.h"
#include <QFile>
#include <QStringDecoder>
#include <unistd.h>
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
    const int fd = outsidefile::openRegular(filename, kMaxBasketFileBytes);
    if (fd < 0)
        return false;
    auto in = std::make_unique<QFile>();
    if (!in->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    // The encoding is the whole file's: one pass in small pieces decides it before any record is read.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in->read(chunk.data(), chunk.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        const QString decoded = utf8.decode(QByteArrayView(chunk.constData(), n));  // decodes when converted
        if (utf8.hasError())
            break;
    }
    m_utf8 = !utf8.hasError();
    if (!in->seek(0))
        return false;
    m_in = std::move(in);
    m_name = filename;
    m_open = true;
    m_firstRecord = true;
    m_haveRecord = false;
    return true;
}

// Reads the bytes of the next record (blank lines skipped) into m_record, following the field rules of
// the reader far enough to know where the record ends: a quoted field runs across line ends.
bool clsFile::gatherRecord()
{
    if (m_haveRecord)
        return true;
    if (!m_in)
        return false;
    m_record.clear();
    enum { fieldStart, bare, quoted, quoteSeen, afterQuoted } state = fieldStart;
    for (;;) {
        const QByteArray line = m_in->readLine(kMaxRecordBytes + 1);
        if (line.isEmpty()) {
            if (m_in->error() != QFileDevice::NoError)
                vbRaise(vb::errPathFileAccess, m_in->errorString());
            m_haveRecord = !m_record.isEmpty();  // a record cut short at the end: the reader raises 62
            return m_haveRecord;
        }
        if (m_record.isEmpty()) {
            bool blank = true;
            for (char c : line)
                blank = blank && (c == ' ' || c == '\t' || c == '\r' || c == '\n');
            if (blank)
                continue;
        }
        m_record += line;
        if (m_record.size() > kMaxRecordBytes)
            vbRaise(vb::errTypeMismatch);
        for (char c : line) {
            switch (state) {
            case fieldStart:
                if (c == '"')
                    state = quoted;
                else if (c != ' ' && c != '\t' && c != ',' && c != '\r' && c != '\n')
                    state = bare;
                break;
            case bare:
            case afterQuoted:
                if (c == ',')
                    state = fieldStart;
                break;
            case quoted:
                if (c == '"')
                    state = quoteSeen;
                break;
            case quoteSeen: state = c == '"' ? quoted : (c == ',' ? fieldStart : afterQuoted); break;
            }
        }
        if (state != quoted && line.endsWith('\n')) {
            m_haveRecord = true;
            return true;
        }
        if (state != quoted && m_in->atEnd()) {
            m_haveRecord = true;
            return true;
        }
    }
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
    return !gatherRecord();
}

QStringList clsFile::readRecord(int count)
{
    if (fEof())
        vbRaise(vb::errInputPastEndOfFile);
    m_haveRecord = false;
    QString text = m_utf8 ? QString::fromUtf8(m_record) : quotedfields::decodeText(m_record, false);
    if (m_firstRecord && text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    m_firstRecord = false;
    quotedfields::RecordReader reader = quotedfields::RecordReader::fromText(text);  // raises 13 on NUL
    QStringList fields = reader.readRecord(count);
    m_lastQuoted = reader.lastRecordQuoted();
    if (!reader.atEnd())
        vbRaise(vb::errTypeMismatch);
    return fields;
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
    if (!m_lastQuoted)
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
    m_in.reset();
    m_record.clear();
    m_haveRecord = false;
    if (auto out = std::move(m_out)) {
        if (wasOpen && !out->commit())
            vbRaise(vb::errPathFileAccess, out->errorString());
    }
}
