#include "PdfDocument.h"
#include "FileReplace.h"
#include "TempFolder.h"
#include "VbError.h"
#include <QFile>
#include <map>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

class PageDataProvider : public QPDFObjectHandle::StreamDataProvider {
public:
    std::map<QPDFObjGen, const PdfPageImage*> sources;

    void provideStreamData(QPDFObjGen const& og, Pipeline* pipeline) override
    {
        const auto it = sources.find(og);
        if (it == sources.end())
            throw std::runtime_error("unknown image stream");
        it->second->readData([&](const char* data, size_t n) {
            pipeline->write(reinterpret_cast<const unsigned char*>(data), n);
        });
        pipeline->finish();
    }
};

QPDFObjectHandle parsed(const QByteArray& text)
{
    return QPDFObjectHandle::parse(text.toStdString());
}

QPDFObjectHandle box(double w, double h)
{
    auto a = QPDFObjectHandle::newArray();
    a.appendItem(QPDFObjectHandle::newInteger(0));
    a.appendItem(QPDFObjectHandle::newInteger(0));
    a.appendItem(QPDFObjectHandle::newReal(w, 4));
    a.appendItem(QPDFObjectHandle::newReal(h, 4));
    return a;
}

}  // namespace

namespace pdfdocument {

void write(const std::vector<PdfPageImage>& pages, const QString& path, const QString& producer,
           const QString& creator)
{
    const QString tmp = filereplace::createBeside(path);
    try {
        QPDF pdf;
        pdf.emptyPDF();
        auto provider = std::make_shared<PageDataProvider>();
        QPDFPageDocumentHelper helper(pdf);
        for (const PdfPageImage& p : pages) {
            QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf);
            auto dict = image.getDict();
            dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
            dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
            dict.replaceKey("/Width", QPDFObjectHandle::newInteger(p.width));
            dict.replaceKey("/Height", QPDFObjectHandle::newInteger(p.height));
            dict.replaceKey("/ColorSpace", parsed(p.colorSpace));
            dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(p.bitsPerComponent));
            if (!p.decode.isEmpty())
                dict.replaceKey("/Decode", parsed(p.decode));
            image.replaceStreamData(provider, parsed(p.filter),
                                    p.decodeParms.isEmpty() ? QPDFObjectHandle::newNull() : parsed(p.decodeParms));
            provider->sources[image.getObjGen()] = &p;

            auto xobjects = QPDFObjectHandle::newDictionary();
            xobjects.replaceKey("/Im0", image);
            auto resources = QPDFObjectHandle::newDictionary();
            resources.replaceKey("/XObject", xobjects);
            auto page = QPDFObjectHandle::newDictionary();
            page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
            page.replaceKey("/MediaBox", box(p.pageWidth(), p.pageHeight()));
            page.replaceKey("/Resources", resources);
            page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, p.content().toStdString()));
            helper.addPage(pdf.makeIndirectObject(page), false);
        }
        auto info = QPDFObjectHandle::newDictionary();
        if (!producer.isEmpty())
            info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(producer.toStdString()));
        if (!creator.isEmpty())
            info.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(creator.toStdString()));
        pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));

        const QByteArray name = QFile::encodeName(tmp);
        QPDFWriter w(pdf, name.constData());
        // Keep every page's bytes exactly as given (a JPEG stays the file's own JPEG).
        w.setStreamDataMode(qpdf_s_preserve);
        w.setCompressStreams(false);
        w.setDecodeLevel(qpdf_dl_none);
        w.write();
        filereplace::commit(tmp, path);
    } catch (const VbError&) {
        filereplace::removeQuietly(tmp);
        throw;
    } catch (const std::exception& e) {
        filereplace::removeQuietly(tmp);
        vbRaise(vb::errUnexpected, QStringLiteral("The PDF document could not be written: ") +
                                       QString::fromLocal8Bit(e.what()));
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
    if (!m_spool) {
        m_spoolPath = tempfolder::createUnique(QStringLiteral("pdfpages"), QStringLiteral(".bin"));
        m_spool = fopen(QFile::encodeName(m_spoolPath).constData(), "r+b");
        if (!m_spool)
            vbRaise(vb::errPathFileAccess, m_spoolPath);
    }
    m_pages.push_back(pdfimage::fromRaster(raster, dpiX, dpiY, m_spool, m_spoolPath));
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
