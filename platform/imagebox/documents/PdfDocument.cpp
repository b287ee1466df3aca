#include "platform/imagebox/documents/PdfDocument.h"
#include "core/FullWrite.h"
#include "platform/imagebox/documents/PdfTextLayer.h"
#include "core/FileReplace.h"
#include "core/TempFolder.h"
#include "core/VbError.h"
#include "core/WriteBehind.h"
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <functional>
#include <memory>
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
    void flush()
    {
        if (!m_buf.empty())
            writeAll(m_buf.data(), m_buf.size());
        m_buf.clear();
    }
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

    [[noreturn]] static void raise(int err)
    {
        vbRaiseSystem(vb::errUnexpected, QStringLiteral("The PDF file could not be written"), err);
    }
    void writeAll(const char* d, size_t n)
    {
        if (!fullwrite::writeAll(m_fd, d, n))
            raise(errno);
        m_written += qint64(n);
        m_writeBehind.grownTo(m_fd, m_written);
    }

    int m_fd = -1;
    std::vector<char> m_buf;
    qint64 m_pos = 0;
    qint64 m_written = 0;
    WriteBehind m_writeBehind;
    std::vector<qint64> m_offsets;
};

}  // namespace

// Written directly rather than through QPDFWriter, which copies every stream into a growing buffer
// first: here each page's bytes go from its source to the file in 1 MB chunks, page by page as they are
// added when the document is written while it is collected. qpdf --check and poppler read these files in
// the tests.
class PdfWriter {
public:
    explicit PdfWriter(const QString& target)
        : m_target(target), m_tmp(filereplace::createBeside(target)), m_out(std::make_unique<Out>(m_tmp))
    {
        m_out->put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    }
    ~PdfWriter()
    {
        m_out.reset();
        if (!m_committed)
            filereplace::removeQuietly(m_tmp);
    }
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    const QString& target() const { return m_target; }
    const QString& file() const { return m_tmp; }

    // Writes a page's objects, its image stream from data; returns where the stream's bytes start.
    qint64 addPage(const PdfPageImage& p,
                   const std::function<void(const std::function<void(const char*, size_t)>&)>& data)
    {
        Out& out = *m_out;
        const int image = m_num++, content = m_num++, page = m_num++;
        out.beginObject(image);
        out.put(p.dictionaryText().toStdString() + "\nstream\n");
        const qint64 at = out.pos();
        data([&](const char* d, size_t n) { out.put(d, n); });
        out.put("\nendstream\nendobj\n");
        const QByteArray c = p.content();
        out.beginObject(content);
        out.put("<< /Length " + std::to_string(c.size()) + " >>\nstream\n" + c.toStdString() + "endstream\nendobj\n");
        std::string contents = std::to_string(content) + " 0 R";
        std::string fonts;
        if (!p.textContent.isEmpty()) {
            // The text layers' one font: its numbers taken at the first page with text, written at the end.
            if (m_fontFirst == 0) {
                m_fontFirst = m_num;
                m_num += pdftext::kFontObjects;
            }
            const int text = m_num++;
            out.beginObject(text);
            out.put(pdftext::contentObject(p.textContent) + "\nendobj\n");
            contents = "[" + contents + " " + std::to_string(text) + " 0 R]";
            fonts = pdftext::fontResources(m_fontFirst);
        }
        out.beginObject(page);
        out.put("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + real(p.pageWidth()) + " " + real(p.pageHeight())
                + "] /Resources << /XObject << /Im0 " + std::to_string(image) + " 0 R >>" + fonts + " " + p.procSet()
                + " >> /Contents " + contents + " >>\nendobj\n");
        m_kids += " " + std::to_string(page) + " 0 R";
        ++m_count;
        return at;
    }
    // What was written so far reaches the file (for reading it back).
    void flush() { m_out->flush(); }

    // The page tree, catalogue and document information, the cross-reference table; then the file is
    // flushed to disk and renamed over the target.
    void finish(const QString& producer, const QString& creator)
    {
        Out& out = *m_out;
        if (m_fontFirst != 0) {
            const std::vector<std::string> font = pdftext::fontObjects(m_fontFirst);
            for (size_t i = 0; i < font.size(); ++i) {
                out.beginObject(m_fontFirst + int(i));
                out.put(font[i] + "\nendobj\n");
            }
        }
        out.beginObject(2);
        out.put("<< /Type /Pages /Kids [" + m_kids + " ] /Count " + std::to_string(m_count) + " >>\nendobj\n");
        out.beginObject(1);
        out.put("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
        out.beginObject(3);
        std::string info = "<<";
        if (!producer.isEmpty())
            info += " /Producer " + textString(producer);
        if (!creator.isEmpty())
            info += " /Creator " + textString(creator);
        out.put(info + " >>\nendobj\n");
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
        filereplace::commit(m_tmp, m_target);
        m_committed = true;
    }

private:
    QString m_target;
    QString m_tmp;
    std::unique_ptr<Out> m_out;
    int m_num = 4;
    int m_fontFirst = 0;  // 0 until a page has text
    int m_count = 0;
    std::string m_kids;
    bool m_committed = false;
};

namespace pdfdocument {

void write(const std::vector<PdfPageImage>& pages, const QString& path, const QString& producer, const QString& creator)
{
    PdfWriter w(path);
    for (const PdfPageImage& p : pages)
        w.addPage(p, [&](const std::function<void(const char*, size_t)>& sink) { p.readData(sink); });
    w.finish(producer, creator);
}

}  // namespace pdfdocument

PdfDocument::PdfDocument() = default;
PdfDocument::~PdfDocument() { clear(); }

void PdfDocument::writeAsAdded(const QString& target)
{
    clear();
    m_writer = std::make_unique<PdfWriter>(target);
}

namespace {
// The words go with the page, laid over it as its invisible text layer.
void setText(PdfPageImage& p, const RecognisedText* text)
{
    p.textContent = text ? pdftext::encodeOperators(*text, p.pageWidth(), p.pageHeight()) : QByteArray();
}
}  // namespace

void PdfDocument::addJpeg(const QString& path, const JpegInfo& info, double dpiX, double dpiY,
                          const RecognisedText* text)
{
    PdfPageImage p = pdfimage::fromJpeg(path, info, dpiX, dpiY);
    setText(p, text);
    if (m_writer)
        m_writer->addPage(p, [&](const std::function<void(const char*, size_t)>& sink) { p.readData(sink); });
    m_pages.push_back(p);
}

void PdfDocument::addRaster(const PageRaster& raster, double dpiX, double dpiY, const RecognisedText* text)
{
    addEncoded(pdfimage::encodeRaster(raster, dpiX, dpiY), text);
}

void PdfDocument::addEncoded(const EncodedPdfPage& page, const RecognisedText* text)
{
    if (m_writer) {
        PdfPageImage p = page.page;
        p.length = page.bytes.size();
        setText(p, text);
        p.offset = m_writer->addPage(p, [&](const std::function<void(const char*, size_t)>& sink) {
            sink(page.bytes.constData(), size_t(page.bytes.size()));
        });
        p.dataFile = m_writer->file();
        m_pages.push_back(p);
        return;
    }
    if (!m_spool) {
        m_spoolPath = tempfolder::createUnique(QStringLiteral("pdfpages"), QStringLiteral(".bin"));
        m_spool = fopen(QFile::encodeName(m_spoolPath).constData(), "r+b");
        if (!m_spool)
            filereplace::raiseErrno(errno, m_spoolPath);
    }
    m_pages.push_back(pdfimage::appendEncoded(page, m_spool, m_spoolPath));
    // Kept compressed in memory: a few kilobytes a page, so the collection stays small.
    setText(m_pages.back(), text);
}

void PdfDocument::save(const QString& path, const QString& producer, const QString& creator)
{
    if (m_pages.empty())
        vbRaise(vb::errUnexpected, QStringLiteral("The document has no page."));
    if (m_spool)
        fflush(m_spool);
    try {
        if (m_writer && m_writer->target() == path) {
            // The pages are in the file already; a JPEG changed since it was added fails the save as it
            // would have failed when its bytes were read now.
            for (const PdfPageImage& p : m_pages)
                if (p.dataModified.isValid()) {
                    const QFileInfo fi(p.dataFile);
                    if (fi.size() != p.offset + p.length || fi.lastModified() != p.dataModified)
                        vbRaise(vb::errUnexpected,
                                QStringLiteral("A page's source changed after the page was added: ") + p.dataFile);
                }
            m_writer->finish(producer, creator);
        } else {
            if (m_writer)
                m_writer->flush();
            pdfdocument::write(m_pages, path, producer, creator);
        }
    } catch (...) {
        clear();
        throw;
    }
    clear();
}

void PdfDocument::clear()
{
    m_pages.clear();
    m_writer.reset();
    if (m_spool)
        fclose(m_spool);
    m_spool = nullptr;
    filereplace::removeQuietly(m_spoolPath);
    m_spoolPath.clear();
}
