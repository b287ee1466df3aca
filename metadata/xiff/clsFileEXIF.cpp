/*
 * Reads a side file whole into memory and hands out its fields, or collects records in memory and
 * puts them on disk in one go. m_open and m_writing together decide which calls act; the others do
 * nothing. Written bytes go to a temporary file beside the target, which closefile fills and then
 * commits, so the old file stays until the new one is complete.
 */
#include "metadata/xiff/clsFileEXIF.h"
#include "core/FullWrite.h"
#include "core/FileReplace.h"
#include "core/OutsideFile.h"
#include "core/VbError.h"
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

clsFileEXIF::clsFileEXIF() = default;
// A writer that is simply dropped still replaces its file, but nobody can then ask hasError.
clsFileEXIF::~clsFileEXIF() { closefile(); }

bool clsFileEXIF::OpenForRead(const QString& filename)
{
    // Must precede the new name: a pending write is committed under the old m_fileName.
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

bool clsFileEXIF::fEof() const { return !m_open || m_writing || m_reader.atEnd(); }

QString clsFileEXIF::readLine()
{
    if (!m_open || m_writing)
        return {};
    return m_reader.readLine();
}

void clsFileEXIF::ReadEXIF(QString& strAttribute, QString& strValue)
{
    if (!m_open || m_writing)
        return;
    strAttribute = m_reader.readField();
    strValue = m_reader.readField();
}

void clsFileEXIF::WriteEXIF(const QString& strAttribute, const QString& strValue)
{
    if (m_open && m_writing)
        m_out.append(quotedfields::encodeRecord({strAttribute, strValue}));
}

bool clsFileEXIF::OpenForWrite(const QString& filename)
{
    closefile();
    m_fileName = filename;
    try {
        m_tmp = filereplace::createBeside(filename);
    } catch (const VbError& e) {
        m_error = true;
        m_errorText = e.description();
        m_open = false;
        return false;
    }
    m_out.clear();
    m_writing = true;
    m_open = true;
    return true;
}

void clsFileEXIF::writeline(const QString& data)
{
    if (m_open && m_writing)
        m_out.append(quotedfields::encodeRecord({data}));
}

void clsFileEXIF::closefile()
{
    if (m_writing) {
        // Cleared before the work, so a second call, such as the destructor's, does not write
        // again.
        m_writing = false;
        try {
            const int fd = ::open(QFile::encodeName(m_tmp).constData(), O_WRONLY | O_CLOEXEC);
            if (fd < 0)
                filereplace::raiseErrno(errno, m_fileName);
            int err = fullwrite::writeAll(fd, m_out.constData(), size_t(m_out.size())) ? 0 : errno;
            // The descriptor is closed even after a failed write, and the first error is the one
            // kept.
            if (::close(fd) != 0 && !err)
                err = errno;
            if (err)
                filereplace::raiseErrno(err, m_fileName);
            filereplace::commit(m_tmp, m_fileName);
        } catch (const VbError& e) {
            // The failed temporary file is removed; the error is kept as flag and text, because
            // closefile also runs in the destructor.
            filereplace::removeQuietly(m_tmp);
            m_error = true;
            m_errorText = e.description();
        }
        m_tmp.clear();
        m_out.clear();
    }
    m_reader = quotedfields::Reader();
    m_open = false;
}
