// Every input the fuzz targets found, replayed with the targets' checks (tests/fuzz/regressions/<target>/,
// byte 0 picking the position as in the targets): an insertion is refused with the document left
// byte-identical, or the document still opens.
#include "platform/imagebox/documents/PdfInserter.h"
#include "platform/imagebox/documents/PdfPageImage.h"
#include "platform/imagebox/documents/TiffInserter.h"
#include "core/VbError.h"
#include "tests/support/TestEnv.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <tiffio.h>
#include <cstdio>
#include <exception>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList fixtures(const char* target)
{
    const QDir d(testenv::sourceDir() + QStringLiteral("/tests/fuzz/regressions/") + QLatin1String(target));
    QStringList out;
    for (const QString& n : d.entryList(QDir::Files))
        out << d.filePath(n);
    return out;
}

PageRaster page()
{
    PageRaster r;
    r.allocate(PageRaster::Gray, 3, 2, 8);
    return r;
}

int pdfPages(const QString& path)
{
    try {
        QPDF q;
        q.setSuppressWarnings(true);
        q.processFile(QFile::encodeName(path).constData());
        return int(QPDFPageDocumentHelper(q).getAllPages().size());
    } catch (const std::exception&) {
        return -1;
    }
}

int quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

bool tiffOpens(const QString& path)
{
    TIFFOpenOptions* o = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(o, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(o, quiet, nullptr);
    TIFF* t = TIFFOpenExt(QFile::encodeName(path).constData(), "r", o);
    TIFFOpenOptionsFree(o);
    if (t)
        TIFFClose(t);
    return t != nullptr;
}

enum class Outcome { inserted, refusedAsVbError, refusedOtherwise };

// Writes the fixture's document (after its position byte), inserts one page and tells what happened.
Outcome replay(const QString& fixture, const QString& dir, bool pdf, QByteArray& before, QString& doc)
{
    const QByteArray input = bytesOf(fixture);
    doc = dir + (pdf ? QStringLiteral("/doc.pdf") : QStringLiteral("/doc.tif"));
    QFile f(doc);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(input.mid(1));
    f.close();
    before = input.mid(1);
    const int position = input.isEmpty() ? 0 : static_cast<unsigned char>(input[0]) % 4;
    try {
        if (pdf) {
            const QString spool = dir + QStringLiteral("/spool.bin");
            FILE* s = std::fopen(QFile::encodeName(spool).constData(), "wb");
            const PdfPageImage image = pdfimage::fromRaster(page(), 72, 72, s, spool);
            std::fclose(s);
            pdfinsert::insertPage(doc, image, position);
        } else {
            tiffinsert::insertPage(doc, page(), TiffPageOptions{}, position);
        }
        return Outcome::inserted;
    } catch (const VbError&) {
        return Outcome::refusedAsVbError;
    } catch (const std::exception&) {
        return Outcome::refusedOtherwise;
    }
}

}

TEST(FuzzRegressions, InsertionsLeaveTheDocumentUnchangedOrReadable)
{
    for (const bool pdf : {true, false}) {
        for (const QString& fixture : fixtures(pdf ? "pdf_insert" : "tiff_insert")) {
            const QString dir = testenv::freshDir(QStringLiteral("fuzzreg"));
            QByteArray before;
            QString doc;
            const Outcome o = replay(fixture, dir, pdf, before, doc);
            if (o != Outcome::inserted) {
                EXPECT_EQ(bytesOf(doc), before) << fixture.toStdString();
            } else if (pdf) {
                EXPECT_GT(pdfPages(doc), 0) << fixture.toStdString();
            } else {
                // libtiff could not open these documents before either; see the disabled test.
                QFile orig(dir + QStringLiteral("/orig.tif"));
                orig.open(QIODevice::WriteOnly);
                orig.write(before);
                orig.close();
                if (tiffOpens(orig.fileName())) {
                    EXPECT_TRUE(tiffOpens(doc)) << fixture.toStdString();
                }
            }
        }
    }
}

// Insertions check their result before they count: a refusal leaves the document byte-identical, and a
// TIFF insertion that libtiff cannot read back is refused as VbError.
TEST(FuzzRegressions, InsertionsAreCheckedBeforeTheyCount)
{
    for (const bool pdf : {true, false}) {
        for (const QString& fixture : fixtures(pdf ? "pdf_insert" : "tiff_insert")) {
            const QString dir = testenv::freshDir(QStringLiteral("fuzzstrict"));
            QByteArray before;
            QString doc;
            const Outcome o = replay(fixture, dir, pdf, before, doc);
            if (!pdf) {
                EXPECT_NE(o, Outcome::refusedOtherwise) << fixture.toStdString();
            }
            if (o != Outcome::inserted) {
                EXPECT_EQ(bytesOf(doc), before) << fixture.toStdString();
            } else if (pdf) {
                EXPECT_GT(pdfPages(doc), 0) << fixture.toStdString();
            } else {
                EXPECT_TRUE(tiffOpens(doc)) << fixture.toStdString();
            }
        }
    }
}

// A PDF the inserter cannot take is refused as VbError, never with qpdf's own exception.
TEST(FuzzRegressions, PdfRefusalsAreVbErrors)
{
    for (const QString& fixture : fixtures("pdf_insert")) {
        const QString dir = testenv::freshDir(QStringLiteral("fuzzpdfstrict"));
        QByteArray before;
        QString doc;
        EXPECT_NE(replay(fixture, dir, true, before, doc), Outcome::refusedOtherwise) << fixture.toStdString();
    }
}
