#include "output/basketfiles/clsFile.h"
#include "core/FullWrite.h"
#include "foundation/quotedfields/QuotedFields.h"
#include "core/VbError.h"
#include "core/OutsideFile.h"
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <QFileInfo>
#include "core/FileReplace.h"
#include <cerrno>
#include <fcntl.h>

clsFile::clsFile() = default;

namespace {
thread_local std::exception_ptr g_lastWriteFailure;
}  // namespace

clsFile::~clsFile() { discardWrite(); }

std::exception_ptr clsFile::lastWriteFailure() { return g_lastWriteFailure; }

void clsFile::discardWrite()
{
    if (m_outFd >= 0)
        ::close(m_outFd);
    m_outFd = -1;
    filereplace::removeQuietly(m_tmp);
    m_tmp.clear();
    m_outBuffer.clear();
}

void clsFile::flushOut()
{
    if (m_outBuffer.isEmpty())
        return;
    const bool ok = fullwrite::writeAll(m_outFd, m_outBuffer.constData(), size_t(m_outBuffer.size()));
    const int err = errno;
    m_outBuffer.clear();
    if (!ok) {
        try {
            filereplace::raiseErrno(err, m_name);
        } catch (...) {
            g_lastWriteFailure = std::current_exception();
            throw;
        }
    }
}

bool clsFile::OpenForRead(const QString& filename)
{
    closefile();
    // Only a regular file: a pipe or device would block or never end. The file (at most the cap) is read
    // whole once, and the records are then found in one pass over it.
    QByteArray data;
    if (!outsidefile::readRegular(filename, kMaxBasketFileBytes, data))
        return false;
    // The encoding is the whole file's: one pass in small pieces decides it before any record is read.
    QStringDecoder utf8(QStringDecoder::Utf8);
    constexpr qsizetype kChunk = 1 << 16;
    for (qsizetype at = 0; at < data.size() && !utf8.hasError(); at += kChunk) {
        const QString decoded = utf8.decode(QByteArrayView(data.constData() + at, std::min(kChunk, data.size() - at)));
    }
    m_utf8 = !utf8.hasError();
    m_data = std::move(data);
    m_pos = 0;
    m_reading = true;
    m_name = filename;
    m_open = true;
    m_firstRecord = true;
    m_haveRecord = false;
    return true;
}

// Reads the bytes of the next record (blank lines skipped) into m_record, following the field rules of
// the reader far enough to know where the record ends: a quoted field runs across line ends. Every byte
// of the file is looked at once, so a file of blank lines costs no more than its length.
bool clsFile::gatherRecord()
{
    if (m_haveRecord)
        return true;
    if (!m_reading)
        return false;
    m_record.clear();
    enum { fieldStart, bare, quoted, quoteSeen, afterQuoted } state = fieldStart;
    const char* const data = m_data.constData();
    const qsizetype size = m_data.size();
    for (;;) {
        if (m_pos >= size) {
            m_haveRecord = !m_record.isEmpty();  // a record cut short at the end: the reader raises 62
            return m_haveRecord;
        }
        const char* line = data + m_pos;
        const void* nl = memchr(line, '\n', size_t(size - m_pos));
        const qsizetype length = nl ? static_cast<const char*>(nl) - line + 1 : size - m_pos;
        m_pos += length;
        if (m_record.isEmpty()) {
            bool blank = true;
            for (qsizetype i = 0; i < length && blank; ++i) {
                const char c = line[i];
                blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
            }
            if (blank)
                continue;
        }
        if (m_record.size() + length > kMaxRecordBytes)
            vbRaise(vb::errTypeMismatch);
        m_record.append(line, length);
        for (qsizetype i = 0; i < length; ++i) {
            const char c = line[i];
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
        if (state != quoted && (nl || m_pos >= size)) {
            m_haveRecord = true;
            return true;
        }
    }
}

bool clsFile::OpenForWrite(const QString& filename)
{
    closefile();
    g_lastWriteFailure = nullptr;
    try {
        // Refuses a read-only target, and names the reason when the folder cannot take the file.
        m_tmp = filereplace::createBeside(filename);
    } catch (...) {
        g_lastWriteFailure = std::current_exception();
        return false;
    }
    m_outFd = ::open(QFile::encodeName(m_tmp).constData(), O_WRONLY | O_CLOEXEC);
    if (m_outFd < 0) {
        discardWrite();
        return false;
    }
    m_name = filename;
    m_open = true;
    return true;
}

bool clsFile::fEof()
{
    if (!m_open || m_outFd >= 0)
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
    if (m_outFd < 0)
        return;
    m_outBuffer += quotedfields::encodeRecord(fields);
    if (m_outBuffer.size() >= (1 << 16))
        flushOut();
}

QString clsFile::readLine()
{
    if (!m_open || m_outFd >= 0)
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
    if (!m_open || m_outFd >= 0)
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
    if (!m_open || m_outFd >= 0)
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
    m_reading = false;
    m_data = QByteArray();
    m_pos = 0;
    m_record.clear();
    m_haveRecord = false;
    if (m_outFd < 0)
        return;
    if (!wasOpen) {
        discardWrite();
        return;
    }
    try {
        flushOut();
        const int fd = m_outFd;
        m_outFd = -1;
        if (::close(fd) != 0)
            filereplace::raiseErrno(errno, m_name);
        const QString tmp = m_tmp;
        m_tmp.clear();
        filereplace::commit(tmp, m_name);
    } catch (...) {
        g_lastWriteFailure = std::current_exception();
        discardWrite();
        throw;
    }
}
