#include "PdfInserter.h"
#include "VbError.h"
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <qpdf/QPDF.hh>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
std::function<void(int)> g_hook;
void stage(int n)
{
    if (g_hook)
        g_hook(n);
}

std::string ref(QPDFObjGen og)
{
    return std::to_string(og.getObj()) + " " + std::to_string(og.getGen()) + " R";
}

std::string unparsedValue(QPDFObjectHandle v)
{
    return v.isIndirect() ? ref(v.getObjGen()) : v.unparse();
}

// A dictionary's text with some keys replaced.
std::string dictText(QPDFObjectHandle dict, const std::map<std::string, std::string>& replaced)
{
    std::string t = "<<";
    for (const std::string& key : dict.getKeys()) {
        t += ' ' + QPDFObjectHandle::newName(key).unparse() + ' ';
        const auto it = replaced.find(key);
        t += it != replaced.end() ? it->second : unparsedValue(dict.getKey(key));
    }
    return t + " >>";
}

struct Writer {
    int fd;
    qint64 pos;
    void put(const char* data, size_t n)
    {
        while (n > 0) {
            const ssize_t w = ::pwrite(fd, data, n, pos);
            if (w <= 0)
                vbRaise(vb::errUnexpected, QStringLiteral("The PDF file could not be written: %1")
                                               .arg(QString::fromLocal8Bit(strerror(errno))));
            data += w;
            n -= size_t(w);
            pos += w;
        }
    }
    void put(const std::string& s) { put(s.data(), s.size()); }
};

qint64 lastStartXref(int fd, qint64 size, QByteArray& tail)
{
    const qint64 n = std::min<qint64>(size, 2048);
    tail.resize(qsizetype(n));
    if (::pread(fd, tail.data(), size_t(n), size - n) != n)
        return -1;
    const qsizetype at = tail.lastIndexOf("startxref");
    if (at < 0)
        return -1;
    bool ok = false;
    const qint64 v = tail.mid(at + 9).trimmed().split('\n').value(0).split('\r').value(0).trimmed().toLongLong(&ok);
    return ok ? v : -1;
}
}  // namespace

namespace pdfinsert {

void setStageHookForTesting(std::function<void(int)> hook) { g_hook = std::move(hook); }

void insertPage(const QString& path, const PdfPageImage& image, int position)
{
    if (position < 0)
        vbRaise(vb::errInvalidProcedureCall, QStringLiteral("The page position cannot be negative."));
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            vbRaise(vb::errFileNotFound, path);
        vbRaise(errno == EACCES || errno == EROFS ? vb::errPermissionDenied : vb::errPathFileAccess, path);
    }
    struct stat st;
    ::fstat(fd, &st);
    const qint64 originalSize = st.st_size;
    bool grown = false;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        try {
            pdf.processFile(name.constData());
        } catch (const std::exception& e) {
            vbRaise(vb::errUnexpected, QStringLiteral("%1 cannot be read as a PDF file: %2")
                                           .arg(path, QString::fromLocal8Bit(e.what())));
        }
        if (pdf.isEncrypted())
            vbRaise(vb::errUnexpected, QStringLiteral("Pages cannot be added to the encrypted PDF file %1.").arg(path));
        if (pdf.anyWarnings())
            vbRaise(vb::errUnexpected, QStringLiteral("%1 is damaged; no page was added.").arg(path));
        QByteArray tail;
        const qint64 prev = lastStartXref(fd, originalSize, tail);
        if (prev < 0 || prev >= originalSize)
            vbRaise(vb::errUnexpected, QStringLiteral("%1 has no cross-reference section.").arg(path));
        char head[4] = {};
        ::pread(fd, head, 4, prev);
        const bool classic = QByteArray(head, 4) == "xref";

        QPDFObjectHandle trailer = pdf.getTrailer();
        QPDFObjectHandle root = pdf.getRoot();
        QPDFObjectHandle pagesRoot = root.getKey("/Pages");
        if (!pagesRoot.isIndirect() || !pagesRoot.isDictionary())
            vbRaise(vb::errUnexpected, QStringLiteral("The PDF file's page tree is broken."));
        // Descend by the nodes' /Count to the page at the position (or the last page), so the cost does not
        // grow with the document: only the nodes on the way and the siblings before it are read.
        QPDFObjectHandle parent = pagesRoot;
        int index = 0;
        const long long total = pagesRoot.getKey("/Count").isInteger() ? pagesRoot.getKey("/Count").getIntValue() : 0;
        long long want = position == 0 || position > total ? total : position;  // 1-based page to find
        const bool after = position == 0 || position > total;
        std::set<QPDFObjGen> seen{pagesRoot.getObjGen()};
        for (int depth = 0; want > 0; ++depth) {
            QPDFObjectHandle kids = parent.getKey("/Kids");
            if (depth > 64 || !kids.isArray())
                vbRaise(vb::errUnexpected, QStringLiteral("The PDF file's page tree is broken."));
            bool descended = false;
            const int n = kids.getArrayNItems();
            for (int i = 0; i < n && !descended; ++i) {
                QPDFObjectHandle kid = kids.getArrayItem(i);
                if (!kid.isIndirect() || !kid.isDictionary())
                    vbRaise(vb::errUnexpected, QStringLiteral("The PDF file's page tree is broken."));
                if (kid.getKey("/Kids").isArray()) {
                    const long long c = kid.getKey("/Count").isInteger() ? kid.getKey("/Count").getIntValue() : 0;
                    if (want <= c) {
                        if (!seen.insert(kid.getObjGen()).second)
                            vbRaise(vb::errUnexpected, QStringLiteral("The PDF file's page tree is broken."));
                        parent = kid;
                        descended = true;
                    } else {
                        want -= c;
                    }
                } else if (--want == 0) {
                    index = after ? i + 1 : i;
                    descended = true;
                }
            }
            if (!descended)
                vbRaise(vb::errUnexpected, QStringLiteral("The PDF file's page counts are wrong."));
        }
        if (total == 0)
            index = parent.getKey("/Kids").isArray() ? parent.getKey("/Kids").getArrayNItems() : 0;
        long long next = pdf.getObjectCount() + 1;
        if (trailer.getKey("/Size").isInteger())
            next = std::max(next, trailer.getKey("/Size").getIntValue());
        const int imageNum = int(next), contentNum = imageNum + 1, pageNum = imageNum + 2;
        const std::string pageRef = std::to_string(pageNum) + " 0 R";

        struct Entry {
            int num;
            int gen;
            qint64 offset;
        };
        std::vector<Entry> entries;
        Writer w{fd, originalSize};
        stage(1);
        grown = true;
        char last = '\n';
        ::pread(fd, &last, 1, originalSize - 1);
        if (last != '\n' && last != '\r')
            w.put("\n");

        auto begin = [&](int num, int gen) {
            entries.push_back({num, gen, w.pos});
            w.put(std::to_string(num) + " " + std::to_string(gen) + " obj\n");
        };
        begin(imageNum, 0);
        w.put(image.dictionaryText().toStdString() + "\nstream\n");
        image.readData([&](const char* d, size_t n) { w.put(d, n); });
        w.put("\nendstream\nendobj\n");

        const QByteArray content = image.content();
        begin(contentNum, 0);
        w.put("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content.toStdString() +
              "endstream\nendobj\n");

        auto real = [](double v) { return QByteArray::number(v, 'f', 4).toStdString(); };
        const std::string mediaBox = "[0 0 " + real(image.pageWidth()) + " " + real(image.pageHeight()) + "]";
        begin(pageNum, 0);
        // Own boxes, rotation and resources, so nothing is inherited from the tree above the page.
        w.put("<< /Type /Page /Parent " + ref(parent.getObjGen()) + " /MediaBox " + mediaBox + " /CropBox " +
              mediaBox + " /Rotate 0 /Resources << /XObject << /Im0 " + std::to_string(imageNum) +
              " 0 R >> /ProcSet [/PDF /ImageB /ImageC /ImageI] >> /Contents " + std::to_string(contentNum) +
              " 0 R >>\nendobj\n");

        // The parent's new /Kids, then /Count + 1 on the parent and every ancestor.
        QPDFObjectHandle kids = parent.getKey("/Kids");
        std::string kidsText = "[";
        for (int i = 0; i <= kids.getArrayNItems(); ++i) {
            if (i == index)
                kidsText += ' ' + pageRef;
            if (i < kids.getArrayNItems())
                kidsText += ' ' + unparsedValue(kids.getArrayItem(i));
        }
        kidsText += " ]";
        if (kids.isIndirect()) {
            begin(kids.getObjGen().getObj(), kids.getObjGen().getGen());
            w.put(kidsText + "\nendobj\n");
        }
        std::set<QPDFObjGen> ancestors;
        for (QPDFObjectHandle node = parent; node.isDictionary() && node.isIndirect();
             node = node.getKey("/Parent")) {
            if (!ancestors.insert(node.getObjGen()).second)
                break;
            std::map<std::string, std::string> replaced;
            QPDFObjectHandle c = node.getKey("/Count");
            const long long newCount = (c.isInteger() ? c.getIntValue() : 0) + 1;
            if (c.isIndirect()) {
                begin(c.getObjGen().getObj(), c.getObjGen().getGen());
                w.put(std::to_string(newCount) + "\nendobj\n");
            } else {
                replaced["/Count"] = std::to_string(newCount);
            }
            if (node.getObjGen() == parent.getObjGen() && !kids.isIndirect())
                replaced["/Kids"] = kidsText;
            begin(node.getObjGen().getObj(), node.getObjGen().getGen());
            w.put(dictText(node, replaced) + "\nendobj\n");
        }
        stage(2);
        if (::fsync(fd) != 0)
            vbRaise(vb::errUnexpected, QStringLiteral("The PDF file could not be flushed."));

        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.num < b.num; });
        long long size = next + 3;
        for (const Entry& e : entries)
            size = std::max<long long>(size, e.num + 1);
        std::string trailerKeys = " /Root " + unparsedValue(trailer.getKey("/Root"));
        if (trailer.hasKey("/Info"))
            trailerKeys += " /Info " + unparsedValue(trailer.getKey("/Info"));
        if (trailer.hasKey("/ID"))
            trailerKeys += " /ID " + unparsedValue(trailer.getKey("/ID"));
        trailerKeys += " /Prev " + std::to_string(prev);

        std::string section;
        const qint64 xrefAt = w.pos;
        auto subsections = [&](auto&& perRun) {
            for (size_t i = 0; i < entries.size();) {
                size_t j = i + 1;
                while (j < entries.size() && entries[j].num == entries[j - 1].num + 1)
                    ++j;
                perRun(i, j);
                i = j;
            }
        };
        if (classic) {
            section = "xref\n";
            subsections([&](size_t i, size_t j) {
                section += std::to_string(entries[i].num) + " " + std::to_string(j - i) + "\n";
                for (size_t k = i; k < j; ++k) {
                    char line[32];
                    snprintf(line, sizeof line, "%010lld %05d n\r\n", static_cast<long long>(entries[k].offset),
                             entries[k].gen);
                    section += line;
                }
            });
            section += "trailer\n<< /Size " + std::to_string(size) + trailerKeys + " >>\n";
        } else {
            // A cross-reference stream, which lists itself too.
            const int xrefNum = int(size);
            entries.push_back({xrefNum, 0, xrefAt});
            size = xrefNum + 1;
            const int ow = xrefAt > 0xFFFFFFFFLL ? 8 : 4;
            std::string data, index;
            subsections([&](size_t i, size_t j) {
                index += ' ' + std::to_string(entries[i].num) + ' ' + std::to_string(j - i);
                for (size_t k = i; k < j; ++k) {
                    data += char(1);
                    for (int b = ow - 1; b >= 0; --b)
                        data += char((entries[k].offset >> (8 * b)) & 0xFF);
                    data += char((entries[k].gen >> 8) & 0xFF);
                    data += char(entries[k].gen & 0xFF);
                }
            });
            section = std::to_string(xrefNum) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(size) +
                      " /W [1 " + std::to_string(ow) + " 2] /Index [" + index + " ]" + trailerKeys +
                      " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
        }
        section += "startxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
        stage(3);
        w.put(section);
        ::fsync(fd);
    } catch (...) {
        if (grown && ::ftruncate(fd, originalSize) == 0)
            ::fsync(fd);
        ::close(fd);
        throw;
    }
    ::close(fd);
}

}  // namespace pdfinsert
