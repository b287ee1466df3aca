// Insertion into hand-made PDFs that the incremental road cannot build on: each comes out as a document
// with one more page at the place asked for (qpdf --check clean, pages in order by rendered colour), or is
// refused with the file byte-identical.
#include "platform/imagebox/documents/ImgDocuments.h"
#include "core/VbError.h"
#include "tests/platform/imagebox/documents/documents_fixture.h"
#include "tests/support/TestEnv.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
const QRgb kOld[3] = {qRgb(200, 30, 30), qRgb(40, 220, 60), qRgb(30, 40, 190)};
const QRgb kNew = qRgb(250, 200, 20);

std::string fill(QRgb c)
{
    const std::string ops = QStringLiteral("%1 %2 %3 rg 0 0 100 100 re f\n")
                                .arg(qRed(c) / 255.0, 0, 'f', 3)
                                .arg(qGreen(c) / 255.0, 0, 'f', 3)
                                .arg(qBlue(c) / 255.0, 0, 'f', 3)
                                .toStdString();
    return "<< /Length " + std::to_string(ops.size()) + " >>\nstream\n" + ops + "endstream";
}

// A PDF from numbered object texts, with a correct classic cross-reference section (offsets counted from
// "%PDF", as in a document that something put a prefix before).
QByteArray pdfOf(const std::vector<std::string>& objects, const std::string& prefix = {})
{
    std::string body = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(body.size());
        body += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = body.size();
    body += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t off : offsets) {
        char line[24];
        snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        body += line;
    }
    body += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
            + std::to_string(xref) + "\n%%EOF\n";
    return QByteArray::fromStdString(prefix + body);
}

// Three pages under a two-level tree: 2 (root) -> [3 (node) -> [5, 6], 7]; contents 8, 9, 10.
// Each case bends one entry.
struct TreeText {
    std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>";
    std::string root = "<< /Type /Pages /Kids [3 0 R 7 0 R] /Count 3 >>";
    std::string node = "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 >>";
    std::string page5 = "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 100 100] /Contents 8 0 R >>";
    std::string page6 = "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 100 100] /Contents 9 0 R >>";
    std::string page7 = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 10 0 R >>";
    QByteArray bytes(const std::string& prefix = {}) const
    {
        return pdfOf({catalog, root, node, "<< >>", page5, page6, page7, fill(kOld[0]), fill(kOld[1]), fill(kOld[2])},
                     prefix);
    }
};

// The catalog is its own /Pages node: 1 -> [2, 3, 4]; contents 5, 6, 7.
QByteArray catalogIsPageTree()
{
    return pdfOf({"<< /Type /Catalog /Pages 1 0 R /Kids [2 0 R 3 0 R 4 0 R] /Count 3 >>",
                  "<< /Type /Page /Parent 1 0 R /MediaBox [0 0 100 100] /Contents 5 0 R >>",
                  "<< /Type /Page /Parent 1 0 R /MediaBox [0 0 100 100] /Contents 6 0 R >>",
                  "<< /Type /Page /Parent 1 0 R /MediaBox [0 0 100 100] /Contents 7 0 R >>", fill(kOld[0]),
                  fill(kOld[1]), fill(kOld[2])});
}

QList<QRgb> colours(const QString& path)
{
    QList<QRgb> v;
    const int n = fx::pdfPages(path);
    for (int i = 1; i <= n; ++i)
        v << fx::meanCentre(fx::pdfPage(path, i));
    return v;
}

struct Case {
    const char* name;
    QByteArray bytes;
};

std::vector<Case> cases()
{
    std::vector<Case> v;
    v.push_back({"plain tree (the fast road)", TreeText{}.bytes()});
    v.push_back({"bytes before the header", TreeText{}.bytes("GARBAGE BEFORE THE HEADER\r\n")});
    TreeText t;
    t.node = "<< /Type /Pages /Kids [5 0 R 6 0 R] /Count 2 >>";
    v.push_back({"a node without /Parent", t.bytes()});
    t = {};
    t.page5 = "<< /Type /Page /MediaBox [0 0 100 100] /Contents 8 0 R >>";
    v.push_back({"a page without /Parent", t.bytes()});
    t = {};
    t.node = "<< /Type /Pages /Parent 7 0 R /Kids [5 0 R 6 0 R] /Count 2 >>";
    v.push_back({"a node with the wrong /Parent", t.bytes()});
    t = {};
    t.root = "<< /Type /Pages /Kids [3 0 R 7 0 R] /Count 5 >>";
    v.push_back({"a lying /Count", t.bytes()});
    t = {};
    t.node = "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] >>";
    v.push_back({"a missing /Count", t.bytes()});
    t = {};
    t.root = "<< /Type /Pages /Kids [3 0 R 7 0 R] /Count 9223372036854775807 >>";
    v.push_back({"/Count INT64_MAX", t.bytes()});
    v.push_back({"the catalog is its own /Pages node", catalogIsPageTree()});
    // qpdf finds the objects by scanning the file when an offset is wrong.
    QByteArray damaged = TreeText{}.bytes();
    const qsizetype entry = damaged.indexOf("xref\n") + 5 + 5 + 20 * 5;  // object 5's entry
    damaged.replace(entry, 10, "0000000003");
    v.push_back({"a cross-reference with a wrong offset", damaged});
    // Object 4, which no page refers to, has a wrong offset, and after the end a second object 7 that no
    // cross-reference names is an empty node. A reader going down the page tree sees pages 5, 6 and 7; a
    // reading that reaches object 4 first makes qpdf scan the file, and object 7 is then the empty node.
    QByteArray order = TreeText{}.bytes();
    const qsizetype entry4 = order.indexOf("xref\n") + 5 + 5 + 20 * 4;
    order.replace(entry4, 10, QByteArray::number(order.indexOf("3 0 obj")).rightJustified(10, '0'));
    order += "7 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n%%EOF\n";
    v.push_back({"a damaged file that reads otherwise in another order", order});
    return v;
}

class HostilePdf : public ::testing::TestWithParam<std::tuple<size_t, int>> {};

TEST_P(HostilePdf, InsertsAtThePlaceAskedFor)
{
    const auto [which, position] = GetParam();
    const Case c = cases()[which];
    {
        {
            SCOPED_TRACE(std::string(c.name) + ", position " + std::to_string(position));
            const QString dir = testenv::freshDir(QStringLiteral("hostile"));
            const QString path = dir + QStringLiteral("/h.pdf");
            fx::writeAll(path, c.bytes);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
            ImgDocuments box;
            box.setImage(fx::solid(kNew, 50, 50));
            box.ImgPdfAppendToFile(path, QString(), position);
            EXPECT_TRUE(fx::qpdfCheck(path));
            QList<QRgb> want{kOld[0], kOld[1], kOld[2]};
            want.insert(position == 0 ? 3 : position - 1, kNew);
            const QList<QRgb> got = colours(path);
            ASSERT_EQ(got.size(), 4);
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(fx::near(got[i], want[i], 12)) << "page " << i + 1 << ": " << std::hex << got[i];
            struct stat st {};
            ::stat(QFile::encodeName(path).constData(), &st);
            EXPECT_EQ(st.st_mode & 0777, 0640u);
            // The result takes a second insertion like any other document.
            box.ImgPdfAppendToFile(path, QString(), 1);
            EXPECT_TRUE(fx::qpdfCheck(path));
            EXPECT_EQ(fx::pdfPages(path), 5);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(CasesAndPositions, HostilePdf,
                         ::testing::Combine(::testing::Range(size_t(0), cases().size()), ::testing::Values(0, 1, 2)));

TEST(HostilePdfRefused, EncryptedIsRefusedByteIdentical)
{
    const QString dir = testenv::freshDir(QStringLiteral("encrypted"));
    const QString plain = dir + QStringLiteral("/plain.pdf"), path = dir + QStringLiteral("/e.pdf");
    fx::writeAll(plain, TreeText{}.bytes());
    ASSERT_EQ(
        fx::run(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QStringLiteral("user"), QStringLiteral("owner"),
                                         QStringLiteral("256"), QStringLiteral("--"), plain, path})
            .exitCode,
        0);
    const QByteArray before = fx::readAll(path);
    ImgDocuments box;
    box.setImage(fx::solid(kNew, 50, 50));
    try {
        box.ImgPdfAppendToFile(path, QString(), 1);
        FAIL() << "an encrypted file was changed";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), vb::errUnexpected);
    }
    EXPECT_EQ(fx::readAll(path), before);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 2);
}
}  // namespace
