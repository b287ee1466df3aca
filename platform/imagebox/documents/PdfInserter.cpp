#include "platform/imagebox/documents/PdfInserter.h"
#include "platform/imagebox/documents/PdfTextLayer.h"
#include "core/FileReplace.h"
#include "core/VbError.h"
#include "platform/imagebox/documents/AppendTransaction.h"
#include "platform/imagebox/documents/FdInputSource.h"
#include <QCryptographicHash>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <climits>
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

std::string ref(QPDFObjGen og) { return std::to_string(og.getObj()) + " " + std::to_string(og.getGen()) + " R"; }

std::string unparsedValue(QPDFObjectHandle v) { return v.isIndirect() ? ref(v.getObjGen()) : v.unparse(); }

// The new bytes of an insertion, all after the file's old end.
struct Writer {
    AppendTransaction& tx;
    qint64 pos;
    void put(const char* data, size_t n)
    {
        tx.append(pos, data, n);
        pos += qint64(n);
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
// Only trees whose nodes hold /Kids and /Count directly, link back through /Parent and add up are taken
// on the fast road; anything else is written as a new document.
struct PageTree {
    struct Kid {
        QPDFObjGen og;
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
            t += ' ' + ref(k.og);
        return t + " ]";
    }
    // The node's dictionary with its /Count one higher and, given, other /Kids.
    std::string grownText(int n, const std::string* kids) const
    {
        const Node& node = nodes[size_t(n)];
        long long grown = 0;
        if (__builtin_add_overflow(node.count, 1LL, &grown))
            vbRaise(vb::errOverflow, QStringLiteral("The PDF file's page count is too large."));
        std::string t = "<<";
        for (const auto& [key, value] : node.keys) {
            t += ' ' + key + ' ';
            if (key == "/Count")
                t += std::to_string(grown);
            else if (key == "/Kids")
                t += kids ? *kids : kidsText(n);
            else
                t += value;
        }
        return t + " >>";
    }
    void collectPages(int n, std::vector<QPDFObjGen>& out) const
    {
        for (const Kid& k : nodes[size_t(n)].kids) {
            if (k.node >= 0)
                collectPages(k.node, out);
            else
                out.push_back(k.og);
        }
    }
    std::vector<QPDFObjGen> pages() const
    {
        std::vector<QPDFObjGen> out;
        if (!nodes.empty())
            collectPages(0, out);
        return out;
    }
};

bool modelNode(QPDFObjectHandle node, int parent, int depth, std::set<QPDFObjGen>& seen, PageTree& tree)
{
    if (depth > 64 || !node.isIndirect() || !node.isDictionary() || !seen.insert(node.getObjGen()).second)
        return false;
    QPDFObjectHandle kids = node.getKey("/Kids"), count = node.getKey("/Count"), up = node.getKey("/Parent");
    if (kids.isIndirect() || !kids.isArray() || count.isIndirect() || !count.isInteger())
        return false;
    if (parent < 0 ? node.hasKey("/Parent") : !up.isIndirect() || up.getObjGen() != tree.nodes[size_t(parent)].og)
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
        long long add = 1;
        if (kid.getKey("/Kids").isArray()) {
            const int child = int(tree.nodes.size());
            if (!modelNode(kid, self, depth + 1, seen, tree))
                return false;
            add = tree.nodes[size_t(child)].count;
            tree.nodes[size_t(self)].kids.push_back({kid.getObjGen(), child});
        } else {
            QPDFObjectHandle kidUp = kid.getKey("/Parent");
            if (!seen.insert(kid.getObjGen()).second || !kidUp.isIndirect() || kidUp.getObjGen() != node.getObjGen())
                return false;
            tree.nodes[size_t(self)].kids.push_back({kid.getObjGen(), -1});
        }
        if (__builtin_add_overflow(sum, add, &sum))
            return false;
    }
    return sum == tree.nodes[size_t(self)].count;
}

// What identifies the file as we left it; any difference means someone else may have changed it. The
// times alone do not tell: a file written again within the same tick of the system clock keeps them, and a
// new file of the same name often gets the old one's inode number. So the first and last bytes are kept
// too (the whole file when it is small), which hold the header and the cross-reference section and
// trailer we wrote last.
struct FileMark {
    static constexpr qint64 kEdge = 32 * 1024;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};
    QByteArray head, tail;
    bool operator==(const FileMark& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
               && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec
               && head == o.head && tail == o.tail;
    }
};

std::optional<FileMark> markOf(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    FileMark m{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, {}, {}};
    auto readAt = [fd](QByteArray& into, qint64 at, qint64 n) {
        into.resize(qsizetype(n));
        return ::pread(fd, into.data(), size_t(n), at) == n;
    };
    const qint64 size = st.st_size;
    if (size <= 2 * FileMark::kEdge)
        return readAt(m.tail, 0, size) ? std::optional(m) : std::nullopt;
    if (!readAt(m.head, 0, FileMark::kEdge) || !readAt(m.tail, size - FileMark::kEdge, FileMark::kEdge))
        return std::nullopt;
    return m;
}

// What an insertion needs of the file, learnt by reading it with qpdf or kept from the last insertion.
struct Learnt {
    bool classic = true;
    std::string trailerKeys;  // /Root, /Info, /ID
    qint64 prev = 0;          // the last cross-reference section
    long long next = 0;       // the first free object number
    PageTree tree;
};

// What the last successful insertion learnt of its file, so the next insertion into the same, unchanged
// file (a basket appended row by row) need not parse it again.
struct Known {
    QByteArray path;
    FileMark mark;
    Learnt learnt;
};
std::mutex g_knownLock;
std::optional<Known> g_known;

// A check of the written result failed: the fast road's bytes are taken back and the file is written anew.
struct NotAsAsked : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void refuse(const QString& text) { vbRaise(vb::errUnexpected, text); }

// Reads the PDF at fd through qpdf (fd must stay open while the QPDF is used).
void process(QPDF& pdf, int fd, const QString& path)
{
    pdf.setSuppressWarnings(true);
    pdf.processInputSource(std::make_shared<FdInputSource>(fd, QFile::encodeName(path).toStdString()));
}

std::unique_ptr<QPDF> openWithQpdf(int fd, const QString& path)
{
    auto pdf = std::make_unique<QPDF>();
    try {
        process(*pdf, fd, path);
    } catch (const std::exception& e) {
        refuse(QStringLiteral("%1 cannot be read as a PDF file: %2").arg(path, QString::fromLocal8Bit(e.what())));
    }
    if (pdf->isEncrypted())
        refuse(QStringLiteral("Pages cannot be added to the encrypted PDF file %1.").arg(path));
    return pdf;
}

// Reads the file anew. Returns what the fast road needs, or nothing when the file must be written as a new
// document (bytes before the header, a damaged cross-reference, a page tree that does not add up).
std::optional<Learnt> learn(QPDF& pdf, int fd, qint64 size)
{
    char head[5] = {};
    if (::pread(fd, head, 5, 0) != 5 || std::string(head, 5) != "%PDF-" || pdf.anyWarnings())
        return std::nullopt;
    Learnt l;
    QByteArray tail;
    l.prev = lastStartXref(fd, size, tail);
    if (l.prev < 0 || l.prev >= size)
        return std::nullopt;
    char xref[4] = {};
    ::pread(fd, xref, 4, l.prev);
    l.classic = QByteArray(xref, 4) == "xref";

    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle root = pdf.getRoot();
    QPDFObjectHandle pagesRoot = root.getKey("/Pages");
    if (!pagesRoot.isIndirect() || !pagesRoot.isDictionary() || pagesRoot.getObjGen() == root.getObjGen())
        return std::nullopt;
    l.next = static_cast<long long>(pdf.getObjectCount()) + 1;
    if (trailer.getKey("/Size").isInteger())
        l.next = std::max(l.next, trailer.getKey("/Size").getIntValue());
    if (l.next > INT_MAX - 16)
        return std::nullopt;
    l.trailerKeys = " /Root " + unparsedValue(trailer.getKey("/Root"));
    if (trailer.hasKey("/Info"))
        l.trailerKeys += " /Info " + unparsedValue(trailer.getKey("/Info"));
    if (trailer.hasKey("/ID"))
        l.trailerKeys += " /ID " + unparsedValue(trailer.getKey("/ID"));
    std::set<QPDFObjGen> seen;
    // Objects are read as they are reached: a bad offset shows only now, as a warning.
    if (!modelNode(pagesRoot, -1, 0, seen, l.tree) || pdf.anyWarnings())
        return std::nullopt;
    return l;
}

// Where the new page goes: its parent node, its index among the parent's kids and its 0-based place
// among all pages. The nodes' counts are known to add up.
struct Place {
    int node = 0;
    int index = 0;
    long long order = 0;
};

Place locate(const PageTree& tree, int position)
{
    Place p;
    const long long total = tree.nodes[0].count;
    const bool after = position == 0 || position > total;
    long long want = after ? total : position;  // the 1-based page to find
    p.order = after ? total : position - 1;
    while (want > 0) {
        bool descended = false;
        const auto& kids = tree.nodes[size_t(p.node)].kids;
        for (size_t i = 0; i < kids.size() && !descended; ++i) {
            if (kids[i].node >= 0) {
                const long long c = tree.nodes[size_t(kids[i].node)].count;
                if (want <= c) {
                    p.node = kids[i].node;
                    descended = true;
                } else {
                    want -= c;
                }
            } else if (--want == 0) {
                p.index = after ? int(i) + 1 : int(i);
                descended = true;
            }
        }
        if (!descended)
            refuse(QStringLiteral("The PDF file's page counts are wrong."));
    }
    if (total == 0)
        p.index = int(tree.nodes[0].kids.size());
    return p;
}

struct Entry {
    int num;
    int gen;
    qint64 offset;
};

// The image, the page content and the page itself.
void writeObjects(Writer& w, const PdfPageImage& image, int imageNum, const std::string& parentRef,
                  std::vector<Entry>& entries)
{
    const int contentNum = imageNum + 1, pageNum = imageNum + 2;
    auto begin = [&](int num) {
        entries.push_back({num, 0, w.pos});
        w.put(std::to_string(num) + " 0 obj\n");
    };
    begin(imageNum);
    w.put(image.dictionaryText().toStdString() + "\nstream\n");
    image.readData([&](const char* d, size_t n) { w.put(d, n); });
    w.put("\nendstream\nendobj\n");

    const QByteArray content = image.content();
    begin(contentNum);
    w.put("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content.toStdString()
          + "endstream\nendobj\n");

    // A text layer: its content stream and the font, numbered after the page.
    std::string contents = std::to_string(contentNum) + " 0 R";
    std::string fonts;
    if (!image.textContent.isEmpty()) {
        const int textNum = imageNum + 3, fontFirst = imageNum + 4;
        begin(textNum);
        w.put(pdftext::contentObject(image.textContent) + "\nendobj\n");
        const std::vector<std::string> font = pdftext::fontObjects(fontFirst);
        for (size_t i = 0; i < font.size(); ++i) {
            begin(fontFirst + int(i));
            w.put(font[i] + "\nendobj\n");
        }
        contents = "[" + contents + " " + std::to_string(textNum) + " 0 R]";
        fonts = pdftext::fontResources(fontFirst);
    }

    auto real = [](double v) { return QByteArray::number(v, 'f', 4).toStdString(); };
    const std::string mediaBox = "[0 0 " + real(image.pageWidth()) + " " + real(image.pageHeight()) + "]";
    begin(pageNum);
    // Own boxes, rotation and resources, so nothing is inherited from the tree above the page.
    w.put("<< /Type /Page /Parent " + parentRef + " /MediaBox " + mediaBox + " /CropBox " + mediaBox
          + " /Rotate 0 /Resources << /XObject << /Im0 " + std::to_string(imageNum) + " 0 R >>" + fonts + " "
          + image.procSet() + " >> /Contents " + contents + " >>\nendobj\n");
}

// The parent's new /Kids, then /Count + 1 on the parent and every ancestor.
void growTree(Writer& w, const PageTree& tree, const Place& place, QPDFObjGen page, std::vector<Entry>& entries)
{
    PageTree grown = tree;
    auto& kids = grown.nodes[size_t(place.node)].kids;
    kids.insert(kids.begin() + place.index, PageTree::Kid{page, -1});
    const std::string kidsText = grown.kidsText(place.node);
    for (int n = place.node; n >= 0; n = tree.nodes[size_t(n)].parent) {
        const QPDFObjGen og = tree.nodes[size_t(n)].og;
        entries.push_back({og.getObj(), og.getGen(), w.pos});
        w.put(std::to_string(og.getObj()) + " " + std::to_string(og.getGen()) + " obj\n"
              + tree.grownText(n, n == place.node ? &kidsText : nullptr) + "\nendobj\n");
    }
}

// A cross-reference section of the same kind as the file's last one; returns where it starts and sets
// size to the new /Size.
qint64 writeXref(Writer& w, std::vector<Entry> entries, const Learnt& l, long long& size)
{
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.num < b.num; });
    size = l.next + 3;
    for (const Entry& e : entries)
        size = std::max<long long>(size, e.num + 1);
    const std::string sectionKeys = l.trailerKeys + " /Prev " + std::to_string(l.prev);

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
    if (l.classic) {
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
        section = std::to_string(xrefNum) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(size) + " /W [1 "
                  + std::to_string(ow) + " 2] /Index [" + sections + " ]" + sectionKeys + " /Length "
                  + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
    }
    section += "startxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
    stage(3);
    w.put(section);
    return xrefAt;
}

// The pages of a file as qpdf reads it, warning-free, with one more page than before.
std::vector<QPDFObjectHandle> pagesOfResult(QPDF& pdf, const QString& path, size_t oldCount)
{
    pdf.setSuppressWarnings(true);
    std::vector<QPDFObjectHandle> pages;
    try {
        pdf.processFile(QFile::encodeName(path).constData());
        pages = pdf.getAllPages();
    } catch (const std::exception& e) {
        throw NotAsAsked(e.what());
    }
    if (pdf.anyWarnings() || pdf.isEncrypted())
        throw NotAsAsked("qpdf warns about the result");
    if (pages.size() != oldCount + 1)
        throw NotAsAsked("the result does not have one page more");
    return pages;
}

// The fast road's result as qpdf reads it: a page tree whose nodes link back and add up, one page more
// than before, the new page at its place, and every old page the same object in the same order, still
// defined by the original bytes (so it need not be parsed again: it was a page when the file was read).
void checkAppended(int fd, const QString& path, const std::vector<QPDFObjGen>& oldPages, long long order,
                   QPDFObjGen page, qint64 originalSize)
{
    QPDF pdf;
    std::vector<QPDFObjGen> found;
    try {
        process(pdf, fd, path);
        if (pdf.anyWarnings() || pdf.isEncrypted())
            throw NotAsAsked("qpdf warns about the result");
        const auto xref = pdf.getXRefTable();
        auto original = [&](QPDFObjGen og) {
            auto it = xref.find(og);
            if (it != xref.end() && it->second.getType() == 2)
                it = xref.find(QPDFObjGen(it->second.getObjStreamNumber(), 0));
            return it != xref.end() && it->second.getType() == 1 && it->second.getOffset() < originalSize;
        };
        const std::set<QPDFObjGen> old(oldPages.begin(), oldPages.end());
        std::set<QPDFObjGen> seen;
        std::function<long long(QPDFObjectHandle, int)> walk = [&](QPDFObjectHandle node, int depth) {
            QPDFObjectHandle kids = node.getKey("/Kids"), count = node.getKey("/Count");
            if (depth > 64 || !node.isIndirect() || !seen.insert(node.getObjGen()).second || !kids.isArray()
                || !count.isInteger())
                throw NotAsAsked("the page tree is broken");
            long long sum = 0;
            const int n = kids.getArrayNItems();
            for (int i = 0; i < n; ++i) {
                QPDFObjectHandle kid = kids.getArrayItem(i);
                if (!kid.isIndirect())
                    throw NotAsAsked("a page is not an object of its own");
                const QPDFObjGen og = kid.getObjGen();
                long long add = 1;
                if (old.count(og) && original(og)) {
                    if (!seen.insert(og).second)
                        throw NotAsAsked("a page is listed twice");
                    found.push_back(og);
                } else {
                    QPDFObjectHandle up = kid.getKey("/Parent");
                    if (!up.isIndirect() || up.getObjGen() != node.getObjGen())
                        throw NotAsAsked("a /Parent link is wrong");
                    if (kid.getKey("/Kids").isArray()) {
                        add = walk(kid, depth + 1);
                    } else {
                        if (!seen.insert(og).second || !kid.getKey("/Type").isNameAndEquals("/Page"))
                            throw NotAsAsked("a page is wrong");
                        found.push_back(og);
                    }
                }
                if (__builtin_add_overflow(sum, add, &sum))
                    throw NotAsAsked("the page count overflows");
            }
            if (count.getIntValue() != sum)
                throw NotAsAsked("a /Count is wrong");
            return sum;
        };
        QPDFObjectHandle pagesRoot = pdf.getRoot().getKey("/Pages");
        if (pagesRoot.hasKey("/Parent"))
            throw NotAsAsked("the page tree's root has a parent");
        walk(pagesRoot, 0);
    } catch (const NotAsAsked&) {
        throw;
    } catch (const std::exception& e) {
        throw NotAsAsked(e.what());
    }
    if (found.size() != oldPages.size() + 1 || found[size_t(order)] != page)
        throw NotAsAsked("the new page is not at its place");
    for (size_t i = 0; i < oldPages.size(); ++i)
        if (found[i < size_t(order) ? i : i + 1] != oldPages[i])
            throw NotAsAsked("an old page moved");
}

// A page as a reader sees it, whatever object number it has: its content bytes and boxes.
QByteArray fingerprint(QPDFObjectHandle page)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    auto add = [&](const std::string& s) {
        h.addData(QByteArrayView(s.data(), qsizetype(s.size())));
        h.addData(QByteArrayView("\0", 1));
    };
    QPDFObjectHandle contents = page.getKey("/Contents");
    std::vector<QPDFObjectHandle> streams;
    if (contents.isArray())
        streams = contents.getArrayAsVector();
    else
        streams.push_back(contents);
    for (QPDFObjectHandle s : streams)
        if (s.isStream())
            if (const auto raw = s.getRawStreamData())
                add(std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize()));
    for (const char* key : {"/MediaBox", "/CropBox", "/Rotate"})
        add(page.getKey(key).unparseResolved());
    return h.result();
}

// The rewritten document: every old page and the new one, in the order asked for.
void checkRewritten(const QString& path, const std::vector<QByteArray>& expected)
{
    QPDF pdf;
    const std::vector<QPDFObjectHandle> pages = pagesOfResult(pdf, path, expected.size() - 1);
    for (size_t i = 0; i < pages.size(); ++i)
        if (fingerprint(pages[i]) != expected[i])
            throw NotAsAsked("a page of the rewritten document is not the one expected");
}

// The slow road: qpdf writes the document anew beside the file, with the page in place, and the checked
// result replaces the file. Repairs what the fast road cannot build on: bytes before the header, nodes
// without or with a wrong /Parent, lying or missing counts, a catalog that is its own page tree.
// The file is read anew, from its page tree down as a reader does: on a damaged file qpdf rebuilds its
// cross-reference table at the first object it cannot find and keeps the objects it read before, so a
// reading that first looked at other objects (the fast road's) may see other pages than a reader.
void rewriteWithPage(const QString& path, int fd, const PdfPageImage& image, int position)
{
    const std::unique_ptr<QPDF> fresh = openWithQpdf(fd, path);
    QPDF& pdf = *fresh;
    try {
        QPDFObjectHandle root = pdf.getRoot();
        QPDFObjectHandle pagesRoot = root.getKey("/Pages");
        if (!pagesRoot.isDictionary())
            refuse(QStringLiteral("%1 has no page tree.").arg(path));
        // The pages as a reader sees them now; the repairs below must keep every one of them.
        const size_t readable = QPDFPageDocumentHelper(pdf).getAllPages().size();
        if (pagesRoot.isIndirect() && pagesRoot.getObjGen() == root.getObjGen()) {
            // A page tree of its own, holding what the catalog held for its pages.
            QPDFObjectHandle node = QPDFObjectHandle::newDictionary();
            node.replaceKey("/Type", QPDFObjectHandle::newName("/Pages"));
            for (const char* key : {"/Kids", "/Count", "/Resources", "/MediaBox", "/CropBox", "/Rotate"}) {
                if (root.hasKey(key)) {
                    node.replaceKey(key, root.getKey(key));
                    root.removeKey(key);
                }
            }
            pagesRoot = pdf.makeIndirectObject(node);
            root.replaceKey("/Pages", pagesRoot);
            root.replaceKey("/Type", QPDFObjectHandle::newName("/Catalog"));
            pdf.updateAllPagesCache();  // qpdf keeps the list of pages it made before
        }
        pdf.pushInheritedAttributesToPage();
        QPDFPageDocumentHelper helper(pdf);
        const std::vector<QPDFPageObjectHelper> old = helper.getAllPages();
        if (old.size() != readable)
            refuse(QStringLiteral("The page tree of %1 cannot be rebuilt without losing pages.").arg(path));
        std::vector<QByteArray> expected;
        expected.reserve(old.size() + 1);
        for (QPDFPageObjectHelper p : old)
            expected.push_back(fingerprint(p.getObjectHandle()));
        // qpdf flattens the tree to one node; it requires a true count there first.
        pagesRoot.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(old.size())));

        std::string data;
        image.readData([&](const char* d, size_t n) { data.append(d, n); });
        QPDFObjectHandle picture = QPDFObjectHandle::newStream(&pdf, data);
        picture.replaceDict(QPDFObjectHandle::parse(image.dictionaryText().toStdString()));
        const QByteArray content = image.content();
        QPDFObjectHandle contentStream = QPDFObjectHandle::newStream(&pdf, content.toStdString());
        auto real = [](double v) { return QByteArray::number(v, 'f', 4).toStdString(); };
        const std::string mediaBox = "[0 0 " + real(image.pageWidth()) + " " + real(image.pageHeight()) + "]";
        QPDFObjectHandle page =
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox " + mediaBox + " /CropBox " + mediaBox
                                    + " /Rotate 0 /Resources << /XObject << >> " + image.procSet() + " >> >>");
        page.getKey("/Resources").getKey("/XObject").replaceKey("/Im0", picture);
        page.replaceKey("/Contents", contentStream);
        if (!image.textContent.isEmpty()) {
            QPDFObjectHandle text = QPDFObjectHandle::newStream(&pdf, image.textContent.toStdString());
            text.replaceDict(QPDFObjectHandle::parse("<< /Filter /FlateDecode >>"));
            page.replaceKey("/Contents", QPDFObjectHandle::newArray({contentStream, text}));
            QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
            fonts.replaceKey(pdftext::kFontResource, pdftext::fontIn(pdf));
            page.getKey("/Resources").replaceKey("/Font", fonts);
        }
        page = pdf.makeIndirectObject(page);

        const long long count = static_cast<long long>(old.size());
        const bool after = position == 0 || position > count;
        const size_t order = after ? old.size() : size_t(position - 1);
        expected.insert(expected.begin() + qsizetype(order), fingerprint(page));
        if (after)
            helper.addPage(QPDFPageObjectHelper(page), false);
        else
            helper.addPageAt(QPDFPageObjectHelper(page), true, old[order]);

        filereplace::replace(path, [&](const QString& tmp) {
            // The writer keeps the name for its messages: it must outlive the writer.
            const QByteArray tmpName = QFile::encodeName(tmp);
            QPDFWriter w(pdf, tmpName.constData());
            w.setDecodeLevel(qpdf_dl_none);
            w.setCompressStreams(false);
            w.write();
            checkRewritten(tmp, expected);
        });
    } catch (const VbError&) {
        throw;
    } catch (const std::exception& e) {
        refuse(QStringLiteral("No page was added to %1: %2").arg(path, QString::fromLocal8Bit(e.what())));
    }
}
}  // namespace

namespace pdfinsert {

void setStageHookForTesting(std::function<void(int)> hook) { g_hook = std::move(hook); }

static void insertPageAsAsked(const QString& path, const PdfPageImage& image, int position)
{
    if (position < 0)
        vbRaise(vb::errInvalidProcedureCall, QStringLiteral("The page position cannot be negative."));
    const QByteArray name = QFile::encodeName(path);
    AppendTransaction tx(path);
    const int fd = tx.fd();
    const qint64 originalSize = tx.originalSize();
    // Taken out for the whole insertion: put back only after a complete one, so a failure forgets it.
    std::optional<Known> known;
    {
        std::lock_guard<std::mutex> lock(g_knownLock);
        known.swap(g_known);
    }
    std::optional<FileMark> mark = markOf(fd);
    if (!mark)
        vbRaise(vb::errPathFileAccess, path);
    if (!known || known->path != name || !(known->mark == *mark))
        known.reset();

    // Locate: what the last insertion left, or the file read anew.
    std::optional<Learnt> learnt;
    if (known) {
        learnt = std::move(known->learnt);
    } else {
        stage(0);
        learnt = learn(*openWithQpdf(fd, path), fd, originalSize);
    }
    if (!learnt) {
        rewriteWithPage(path, fd, image, position);
        return;
    }

    const Place place = locate(learnt->tree, position);
    const std::vector<QPDFObjGen> oldPages = learnt->tree.pages();
    const int imageNum = int(learnt->next);
    const QPDFObjGen page(imageNum + 2, 0);
    std::vector<Entry> entries;
    Writer w{tx, originalSize};
    stage(1);
    tx.begin();
    char last = '\n';
    ::pread(fd, &last, 1, originalSize - 1);
    if (last != '\n' && last != '\r')
        w.put("\n");

    // Write the objects, then grow the page tree.
    writeObjects(w, image, imageNum, ref(learnt->tree.nodes[size_t(place.node)].og), entries);
    growTree(w, learnt->tree, place, page, entries);
    stage(2);
    tx.sync(QStringLiteral("The PDF file"));

    // The cross-reference section, then the check before the insertion counts.
    long long size = 0;
    const qint64 xrefAt = writeXref(w, entries, *learnt, size);
    const bool flushed = ::fsync(fd) == 0;
    stage(4);
    try {
        checkAppended(fd, path, oldPages, place.order, page, originalSize);
    } catch (const NotAsAsked&) {
        tx.rollback();
        tx.commit();
        rewriteWithPage(path, fd, image, position);
        return;
    }
    tx.commit();

    // Remember the file as it now stands, unless anything is in doubt.
    const std::optional<FileMark> now = flushed ? markOf(fd) : std::nullopt;
    if (now && now->size == w.pos) {
        PageTree& tree = learnt->tree;
        auto& kids = tree.nodes[size_t(place.node)].kids;
        kids.insert(kids.begin() + place.index, PageTree::Kid{page, -1});
        for (int n = place.node; n >= 0; n = tree.nodes[size_t(n)].parent)
            ++tree.nodes[size_t(n)].count;
        learnt->prev = xrefAt;
        learnt->next = size;
        std::lock_guard<std::mutex> lock(g_knownLock);
        g_known = Known{name, *now, std::move(*learnt)};
    }
}

// Every refusal is a VbError: qpdf's own exceptions (a file it cannot read at some later step) become
// the same "cannot add a page" error, after the transaction has put the file back.
void insertPage(const QString& path, const PdfPageImage& image, int position)
{
    try {
        insertPageAsAsked(path, image, position);
    } catch (const VbError&) {
        throw;
    } catch (const std::exception& e) {
        refuse(QStringLiteral("No page was added to %1: %2").arg(path, QString::fromLocal8Bit(e.what())));
    }
}

}  // namespace pdfinsert
