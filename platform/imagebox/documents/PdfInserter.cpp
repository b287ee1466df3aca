#include "platform/imagebox/documents/PdfInserter.h"
#include "core/VbError.h"
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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

// The page tree as far as an insertion needs it: every /Pages node with its keys (as text) and its kids.
// Only trees whose nodes hold /Kids and /Count directly, link back through /Parent and add up are modelled;
// anything else is handled straight from qpdf's objects each time.
struct PageTree {
    struct Kid {
        std::string ref;
        int node;  // index into nodes, -1 for a page
    };
    struct Node {
        QPDFObjGen og;
        int parent = -1;
        long long count = 0;
        std::vector<std::pair<std::string, std::string>> keys;  // unparsed name and value; /Kids, /Count regenerated
        std::vector<Kid> kids;
    };
    std::vector<Node> nodes;  // nodes[0] is the root

    std::string kidsText(int n) const
    {
        std::string t = "[";
        for (const Kid& k : nodes[size_t(n)].kids)
            t += ' ' + k.ref;
        return t + " ]";
    }
    // The node's dictionary with its /Count one higher and, given, other /Kids.
    std::string grownText(int n, const std::string* kids) const
    {
        const Node& node = nodes[size_t(n)];
        std::string t = "<<";
        for (const auto& [key, value] : node.keys) {
            t += ' ' + key + ' ';
            if (key == "/Count")
                t += std::to_string(node.count + 1);
            else if (key == "/Kids")
                t += kids ? *kids : kidsText(n);
            else
                t += value;
        }
        return t + " >>";
    }
};

bool modelNode(QPDFObjectHandle node, int parent, int depth, std::set<QPDFObjGen>& seen, PageTree& tree)
{
    if (depth > 64 || !node.isIndirect() || !node.isDictionary() || !seen.insert(node.getObjGen()).second)
        return false;
    QPDFObjectHandle kids = node.getKey("/Kids"), count = node.getKey("/Count"), up = node.getKey("/Parent");
    if (kids.isIndirect() || !kids.isArray() || count.isIndirect() || !count.isInteger())
        return false;
    if (parent < 0 ? node.hasKey("/Parent")
                   : !up.isIndirect() || up.getObjGen() != tree.nodes[size_t(parent)].og)
        return false;
    const int self = int(tree.nodes.size());
    PageTree::Node n;
    n.og = node.getObjGen();
    n.parent = parent;
    n.count = count.getIntValue();
    for (const std::string& key : node.getKeys())
        n.keys.emplace_back(QPDFObjectHandle::newName(key).unparse(),
                            key == "/Kids" || key == "/Count" ? std::string() : unparsedValue(node.getKey(key)));
    tree.nodes.push_back(std::move(n));
    long long sum = 0;
    const int items = kids.getArrayNItems();
    for (int i = 0; i < items; ++i) {
        QPDFObjectHandle kid = kids.getArrayItem(i);
        if (!kid.isIndirect() || !kid.isDictionary())
            return false;
        if (kid.getKey("/Kids").isArray()) {
            const int child = int(tree.nodes.size());
            if (!modelNode(kid, self, depth + 1, seen, tree))
                return false;
            sum += tree.nodes[size_t(child)].count;
            tree.nodes[size_t(self)].kids.push_back({ref(kid.getObjGen()), child});
        } else {
            if (!seen.insert(kid.getObjGen()).second)
                return false;
            ++sum;
            tree.nodes[size_t(self)].kids.push_back({ref(kid.getObjGen()), -1});
        }
    }
    return sum == tree.nodes[size_t(self)].count;
}

// What identifies the file as we left it; any difference means someone else may have changed it.
struct FileMark {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};
    QByteArray tail;
    bool operator==(const FileMark& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec && tail == o.tail;
    }
};

std::optional<FileMark> markOf(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    FileMark m{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, {}};
    const qint64 n = std::min<qint64>(st.st_size, 64);
    m.tail.resize(qsizetype(n));
    if (::pread(fd, m.tail.data(), size_t(n), st.st_size - n) != n)
        return std::nullopt;
    return m;
}

// What the last successful insertion learnt of its file, so the next insertion into the same, unchanged
// file (a basket appended row by row) need not parse it again.
struct Known {
    QByteArray path;
    FileMark mark;
    bool classic = true;
    std::string trailerKeys;  // /Root, /Info, /ID
    qint64 prev = 0;          // the last cross-reference section
    long long next = 0;       // the first free object number
    PageTree tree;
};
std::mutex g_knownLock;
std::optional<Known> g_known;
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
    // Taken out for the whole insertion: put back only after a complete one, so a failure forgets it.
    std::optional<Known> known;
    {
        std::lock_guard<std::mutex> lock(g_knownLock);
        known.swap(g_known);
    }
    const std::optional<FileMark> mark = markOf(fd);
    if (!known || !mark || known->path != name || !(known->mark == *mark))
        known.reset();
    const qint64 originalSize = mark ? qint64(mark->size) : 0;
    bool grown = false;
    try {
        if (!mark)
            vbRaise(vb::errPathFileAccess, path);
        std::unique_ptr<QPDF> pdf;
        QPDFObjectHandle pagesRoot;
        bool classic = true;
        std::string trailerKeys;
        qint64 prev = 0;
        long long next = 0;
        if (known) {
            classic = known->classic;
            trailerKeys = known->trailerKeys;
            prev = known->prev;
            next = known->next;
        } else {
            stage(0);
            pdf = std::make_unique<QPDF>();
            pdf->setSuppressWarnings(true);
            try {
                pdf->processFile(name.constData());
            } catch (const std::exception& e) {
                vbRaise(vb::errUnexpected, QStringLiteral("%1 cannot be read as a PDF file: %2")
                                               .arg(path, QString::fromLocal8Bit(e.what())));
            }
            if (pdf->isEncrypted())
                vbRaise(vb::errUnexpected, QStringLiteral("Pages cannot be added to the encrypted PDF file %1.").arg(path));
            if (pdf->anyWarnings())
                vbRaise(vb::errUnexpected, QStringLiteral("%1 is damaged; no page was added.").arg(path));
            QByteArray tail;
            prev = lastStartXref(fd, originalSize, tail);
            if (prev < 0 || prev >= originalSize)
                vbRaise(vb::errUnexpected, QStringLiteral("%1 has no cross-reference section.").arg(path));
            char head[4] = {};
            ::pread(fd, head, 4, prev);
            classic = QByteArray(head, 4) == "xref";

            QPDFObjectHandle trailer = pdf->getTrailer();
            pagesRoot = pdf->getRoot().getKey("/Pages");
            if (!pagesRoot.isIndirect() || !pagesRoot.isDictionary())
                vbRaise(vb::errUnexpected, QStringLiteral("The PDF file's page tree is broken."));
            next = pdf->getObjectCount() + 1;
            if (trailer.getKey("/Size").isInteger())
                next = std::max(next, trailer.getKey("/Size").getIntValue());
            trailerKeys = " /Root " + unparsedValue(trailer.getKey("/Root"));
            if (trailer.hasKey("/Info"))
                trailerKeys += " /Info " + unparsedValue(trailer.getKey("/Info"));
            if (trailer.hasKey("/ID"))
                trailerKeys += " /ID " + unparsedValue(trailer.getKey("/ID"));
            Known k;
            std::set<QPDFObjGen> seen;
            if (modelNode(pagesRoot, -1, 0, seen, k.tree)) {
                k.path = name;
                k.classic = classic;
                k.trailerKeys = trailerKeys;
                known = std::move(k);
            }
        }

        // Where the page goes: descend by the nodes' /Count to the page at the position (or the last page).
        QPDFObjectHandle parent = pagesRoot;  // without a model
        int parentNode = 0;                   // with one
        int index = 0;
        const bool modelled = known.has_value();
        if (modelled) {
            const PageTree& tree = known->tree;
            const long long total = tree.nodes[0].count;
            long long want = position == 0 || position > total ? total : position;
            const bool after = position == 0 || position > total;
            while (want > 0) {
                bool descended = false;
                const auto& kids = tree.nodes[size_t(parentNode)].kids;
                for (size_t i = 0; i < kids.size() && !descended; ++i) {
                    if (kids[i].node >= 0) {
                        const long long c = tree.nodes[size_t(kids[i].node)].count;
                        if (want <= c) {
                            parentNode = kids[i].node;
                            descended = true;
                        } else {
                            want -= c;
                        }
                    } else if (--want == 0) {
                        index = after ? int(i) + 1 : int(i);
                        descended = true;
                    }
                }
                if (!descended)
                    vbRaise(vb::errUnexpected, QStringLiteral("The PDF file's page counts are wrong."));
            }
            if (total == 0)
                index = int(tree.nodes[0].kids.size());
        } else {
            // Only the nodes on the way and the siblings before the page are read.
            const long long total =
                pagesRoot.getKey("/Count").isInteger() ? pagesRoot.getKey("/Count").getIntValue() : 0;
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
        }
        const std::string parentRef = modelled ? ref(known->tree.nodes[size_t(parentNode)].og) : ref(parent.getObjGen());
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
        w.put("<< /Type /Page /Parent " + parentRef + " /MediaBox " + mediaBox + " /CropBox " + mediaBox +
              " /Rotate 0 /Resources << /XObject << /Im0 " + std::to_string(imageNum) +
              " 0 R >> /ProcSet [/PDF /ImageB /ImageC /ImageI] >> /Contents " + std::to_string(contentNum) +
              " 0 R >>\nendobj\n");

        // The parent's new /Kids, then /Count + 1 on the parent and every ancestor.
        if (modelled) {
            PageTree& tree = known->tree;
            auto& kids = tree.nodes[size_t(parentNode)].kids;
            kids.insert(kids.begin() + index, PageTree::Kid{pageRef, -1});
            const std::string kidsText = tree.kidsText(parentNode);
            kids.erase(kids.begin() + index);
            for (int n = parentNode; n >= 0; n = tree.nodes[size_t(n)].parent) {
                begin(tree.nodes[size_t(n)].og.getObj(), tree.nodes[size_t(n)].og.getGen());
                w.put(tree.grownText(n, n == parentNode ? &kidsText : nullptr) + "\nendobj\n");
            }
        } else {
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
        }
        stage(2);
        if (::fsync(fd) != 0)
            vbRaise(vb::errUnexpected, QStringLiteral("The PDF file could not be flushed."));

        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.num < b.num; });
        long long size = next + 3;
        for (const Entry& e : entries)
            size = std::max<long long>(size, e.num + 1);
        const std::string sectionKeys = trailerKeys + " /Prev " + std::to_string(prev);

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
            section += "trailer\n<< /Size " + std::to_string(size) + sectionKeys + " >>\n";
        } else {
            // A cross-reference stream, which lists itself too.
            const int xrefNum = int(size);
            entries.push_back({xrefNum, 0, xrefAt});
            size = xrefNum + 1;
            const int ow = xrefAt > 0xFFFFFFFFLL ? 8 : 4;
            std::string data, sections;
            subsections([&](size_t i, size_t j) {
                sections += ' ' + std::to_string(entries[i].num) + ' ' + std::to_string(j - i);
                for (size_t k = i; k < j; ++k) {
                    data += char(1);
                    for (int b = ow - 1; b >= 0; --b)
                        data += char((entries[k].offset >> (8 * b)) & 0xFF);
                    data += char((entries[k].gen >> 8) & 0xFF);
                    data += char(entries[k].gen & 0xFF);
                }
            });
            section = std::to_string(xrefNum) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(size) +
                      " /W [1 " + std::to_string(ow) + " 2] /Index [" + sections + " ]" + sectionKeys +
                      " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
        }
        section += "startxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
        stage(3);
        w.put(section);
        const bool flushed = ::fsync(fd) == 0;
        // The page is in place. Remember the file as it now stands, unless anything is in doubt.
        const std::optional<FileMark> now = flushed && modelled ? markOf(fd) : std::nullopt;
        if (now && now->size == w.pos) {
            PageTree& tree = known->tree;
            auto& kids = tree.nodes[size_t(parentNode)].kids;
            kids.insert(kids.begin() + index, PageTree::Kid{pageRef, -1});
            for (int n = parentNode; n >= 0; n = tree.nodes[size_t(n)].parent)
                ++tree.nodes[size_t(n)].count;
            known->mark = *now;
            known->prev = xrefAt;
            known->next = size;
            std::lock_guard<std::mutex> lock(g_knownLock);
            g_known = std::move(known);
        }
    } catch (...) {
        if (grown && ::ftruncate(fd, originalSize) == 0)
            ::fsync(fd);
        ::close(fd);
        throw;
    }
    ::close(fd);
}

}  // namespace pdfinsert
