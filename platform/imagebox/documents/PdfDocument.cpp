#include "platform/imagebox/documents/PdfDocument.h"
#include "platform/imagebox/documents/PdfTextLayer.h"
#include "core/FileReplace.h"
#include "core/TempFolder.h"
#include "core/VbError.h"
#include <QFile>
#include <QUuid>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <string>

namespace {

// PDF text string: UTF-16BE with its byte order mark, as hex.
std::string textString(const QString& s)
{
    QByteArray b("\xFE\xFF", 2);
    for (const QChar c : s) {
        b += char(c.unicode() >> 8);
        b += char(c.unicode() & 0xFF);
    }
    return "<" + b.toHex().toStdString() + ">";
}

std::string real(double v) { return QByteArray::number(v, 'f', 4).toStdString(); }

// Writes the document through one descriptor. Page data (hundreds of MB for a big JPEG document) goes
// straight to write() without another copy, and the kernel is asked to start writing each 8 MB to disk
// while the next pages are copied, so the one fsync before the rename only waits for the last part.
class Out {
public:
    explicit Out(const QString& path)
    {
        // createBeside made the file empty and exclusive; no O_TRUNC (ext4 then flushes on close).
        m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        if (m_fd < 0)
            filereplace::raiseErrno(errno, path);
        m_buf.reserve(kBuffer);
    }
    ~Out()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    void put(const char* d, size_t n)
    {
        if (m_buf.size() + n > kBuffer)
            flush();
        if (n >= kBuffer)
            writeAll(d, n);
        else
            m_buf.insert(m_buf.end(), d, d + n);
        m_pos += qint64(n);
    }
    void put(const std::string& s) { put(s.data(), s.size()); }
    void beginObject(int num)
    {
        if (size_t(num) >= m_offsets.size())
            m_offsets.resize(size_t(num) + 1, 0);
        m_offsets[size_t(num)] = m_pos;
        put(std::to_string(num) + " 0 obj\n");
    }
    qint64 pos() const { return m_pos; }
    const std::vector<qint64>& offsets() const { return m_offsets; }
    void close()
    {
        flush();
        const int rc = ::close(m_fd);
        m_fd = -1;
        if (rc != 0)
            raise(errno);
    }

private:
    static constexpr size_t kBuffer = 1 << 20;
    static constexpr qint64 kWriteBehind = 8 << 20;

    [[noreturn]] static void raise(int err)
    {
        vbRaiseSystem(vb::errUnexpected, QStringLiteral("The PDF file could not be written"), err);
    }
    void flush()
    {
        if (!m_buf.empty())
            writeAll(m_buf.data(), m_buf.size());
        m_buf.clear();
    }
    void writeAll(const char* d, size_t n)
    {
        while (n > 0) {
            const ssize_t w = ::write(m_fd, d, n);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                raise(w < 0 ? errno : EIO);
            d += w;
            n -= size_t(w);
            m_written += w;
        }
        if (m_written - m_started >= kWriteBehind) {
            // Only a hint: the fsync before the rename is what makes the file durable.
            ::sync_file_range(m_fd, m_started, m_written - m_started, SYNC_FILE_RANGE_WRITE);
            m_started = m_written;
        }
    }

    int m_fd = -1;
    std::vector<char> m_buf;
    qint64 m_pos = 0;
    qint64 m_written = 0;
    qint64 m_started = 0;
    std::vector<qint64> m_offsets;
};

}  // namespace

namespace pdfdocument {

// Written directly rather than through QPDFWriter, which copies every stream into a growing buffer
// first: here each page's bytes go from its source to the file in 1 MB chunks. qpdf --check and poppler
// read these files in the tests.
void write(const std::vector<PdfPageImage>& pages, const QString& path, const QString& producer, const QString& creator)
{
    const QString tmp = filereplace::createBeside(path);
    try {
        Out out(tmp);
        out.put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
        out.beginObject(1);
        out.put("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
        out.beginObject(3);
        std::string info = "<<";
        if (!producer.isEmpty())
            info += " /Producer " + textString(producer);
        if (!creator.isEmpty())
            info += " /Creator " + textString(creator);
        out.put(info + " >>\nendobj\n");
        std::string kids;
        int num = 4;
        // The text layers' one font follows the pages.
        int fontFirst = num;
        bool anyText = false;
        for (const PdfPageImage& p : pages) {
            fontFirst += p.textContent.isEmpty() ? 3 : 4;
            anyText = anyText || !p.textContent.isEmpty();
        }
        for (const PdfPageImage& p : pages) {
            const int image = num++, content = num++, page = num++;
            const int text = p.textContent.isEmpty() ? 0 : num++;
            out.beginObject(image);
            out.put(p.dictionaryText().toStdString() + "\nstream\n");
            p.readData([&](const char* d, size_t n) { out.put(d, n); });
            out.put("\nendstream\nendobj\n");
            const QByteArray c = p.content();
            out.beginObject(content);
            out.put("<< /Length " + std::to_string(c.size()) + " >>\nstream\n" + c.toStdString()
                    + "endstream\nendobj\n");
            std::string contents = std::to_string(content) + " 0 R";
            std::string fonts;
            if (text) {
                out.beginObject(text);
                out.put(pdftext::contentObject(p.textContent) + "\nendobj\n");
                contents = "[" + contents + " " + std::to_string(text) + " 0 R]";
                fonts = pdftext::fontResources(fontFirst);
            }
            out.beginObject(page);
            out.put("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + real(p.pageWidth()) + " " + real(p.pageHeight())
                    + "] /Resources << /XObject << /Im0 " + std::to_string(image) + " 0 R >>" + fonts + " "
                    + p.procSet() + " >> /Contents " + contents + " >>\nendobj\n");
            kids += " " + std::to_string(page) + " 0 R";
        }
        if (anyText) {
            const std::vector<std::string> font = pdftext::fontObjects(fontFirst);
            for (size_t i = 0; i < font.size(); ++i) {
                out.beginObject(fontFirst + int(i));
                out.put(font[i] + "\nendobj\n");
            }
        }
        out.beginObject(2);
        out.put("<< /Type /Pages /Kids [" + kids + " ] /Count " + std::to_string(pages.size()) + " >>\nendobj\n");
        const qint64 xref = out.pos();
        const size_t size = out.offsets().size();
        std::string table = "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f\r\n";
        for (size_t i = 1; i < size; ++i) {
            char line[32];
            snprintf(line, sizeof line, "%010lld 00000 n\r\n", static_cast<long long>(out.offsets()[i]));
            table += line;
        }
        const std::string id = QUuid::createUuid().toRfc4122().toHex().toStdString();
        table += "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R /Info 3 0 R /ID [<" + id + "> <" + id
                 + ">] >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        out.put(table);
        out.close();
        filereplace::commit(tmp, path);
    } catch (...) {
        filereplace::removeQuietly(tmp);
        throw;
    }
}

}  // namespace pdfdocument

PdfDocument::~PdfDocument() { clear(); }

void PdfDocument::addJpeg(const QString& path, const JpegInfo& info, double dpiX, double dpiY)
{
    m_pages.push_back(pdfimage::fromJpeg(path, info, dpiX, dpiY));
}

void PdfDocument::addRaster(const PageRaster& raster, double dpiX, double dpiY)
{
    addEncoded(pdfimage::encodeRaster(raster, dpiX, dpiY));
}

void PdfDocument::addEncoded(const EncodedPdfPage& page)
{
    if (!m_spool) {
        m_spoolPath = tempfolder::createUnique(QStringLiteral("pdfpages"), QStringLiteral(".bin"));
        m_spool = fopen(QFile::encodeName(m_spoolPath).constData(), "r+b");
        if (!m_spool)
            filereplace::raiseErrno(errno, m_spoolPath);
    }
    m_pages.push_back(pdfimage::appendEncoded(page, m_spool, m_spoolPath));
}

void PdfDocument::addTextToLastPage(const RecognisedText& text)
{
    if (m_pages.empty())
        return;
    // Kept compressed in memory: a few kilobytes a page, so the collection stays small.
    PdfPageImage& page = m_pages.back();
    page.textContent = pdftext::encodeOperators(text, page.pageWidth(), page.pageHeight());
}

void PdfDocument::save(const QString& path, const QString& producer, const QString& creator)
{
    if (m_pages.empty())
        vbRaise(vb::errUnexpected, QStringLiteral("The document has no page."));
    if (m_spool)
        fflush(m_spool);
    try {
        pdfdocument::write(m_pages, path, producer, creator);
    } catch (...) {
        clear();
        throw;
    }
    clear();
}

void PdfDocument::clear()
{
    m_pages.clear();
    if (m_spool)
        fclose(m_spool);
    m_spool = nullptr;
    filereplace::removeQuietly(m_spoolPath);
    m_spoolPath.clear();
}
