/*
 * Changes single properties of an XMP packet by cutting and inserting in its text instead of
 * writing the XML out again. parseTree() runs a stream reader over the text and notes where
 * properties, array items and descriptions begin and end. The getters take values from that tree,
 * and set() uses its offsets to replace, remove or insert a piece of m_text. Offsets fit only the
 * text they were taken from, so a tree is built for each call and again after a cut in set(). The
 * constructor decides whether the packet may be edited; if not, the getters give nothing and set()
 * does nothing.
 */
#include "platform/imagebox/metadata/XmpPacketEdit.h"
#include "platform/imagebox/metadata/ExivSupport.h"
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <functional>
#include <vector>

namespace xmpedit {

namespace {
// Elements are matched by namespace URI and not by prefix, since a packet may bind whatever prefix
// it likes.
const QString kRdf = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
const QString kXml = QStringLiteral("http://www.w3.org/XML/1998/namespace");

// Double quotes need escaping only in attributes, because set() puts attribute values between
// double quotes.
QString escape(const QString& s, bool attribute)
{
    QString out;
    for (QChar c : s) {
        if (c == u'&')
            out += QLatin1String("&amp;");
        else if (c == u'<')
            out += QLatin1String("&lt;");
        else if (c == u'>')
            out += QLatin1String("&gt;");
        else if (attribute && c == u'"')
            out += QLatin1String("&quot;");
        else
            out += c;
    }
    return out;
}

// One rdf:li of a property. contentStart and contentEnd bound the raw, still escaped content in
// the packet, while `text` is the decoded value.
struct Li {
    QString lang, text;
    qsizetype contentStart = 0, contentEnd = 0;
};

// `start` is at the start tag's first character and `tagEnd` just past its last; `endStart` and
// `end` are the same for the closing tag. When self-closing, `tagEnd`, `endStart` and `end` are
// all equal.
struct Description {
    qsizetype start = 0, tagEnd = 0, endStart = 0, end = 0;
    bool selfClosing = false;
    QString qname;
    QHash<QString, QString> prefixOf;  // namespace -> prefix in scope
};

// A property stands in the packet either as an attribute of a description or as a child element,
// and both forms end up here. For an element, `start` to `end` covers it whole with both tags; for
// an attribute the range includes the blank before it and `tagEnd` stays 0.
struct Prop {
    QString ns, name, qname, text;
    bool attribute = false;
    qsizetype start = 0, end = 0, tagEnd = 0;  // attribute: its own text range
    bool selfClosing = false;
    bool hasChildren = false;
    std::vector<Li> lis;
    int description = -1;
};

struct Tree {
    bool ok = false;
    std::vector<Description> descriptions;
    std::vector<Prop> props;
    // Stays -1 when there is no closing RDF tag to insert before, as with a self-closing one.
    qsizetype rdfEndStart = -1;
    QString rdfPrefix = QStringLiteral("rdf");
};

// The position of an attribute `qname="..."` inside a start tag.
bool attributeRange(const QString& text, qsizetype tagStart, qsizetype tagEnd, const QString& qname, qsizetype& from,
                    qsizetype& to)
{
    const QString tag = text.mid(tagStart, tagEnd - tagStart);
    // Each match takes one blank, the name and the whole quoted value, so text inside a value that
    // looks like an attribute is stepped over. The range found therefore starts at the blank, and
    // a replacement has to bring its own.
    static const QRegularExpression attr(
        QStringLiteral("\\s([A-Za-z_][\\w.\\-]*(?::[\\w.\\-]+)?)\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
    auto it = attr.globalMatch(tag);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(1) == qname) {
            from = tagStart + m.capturedStart(0);
            to = tagStart + m.capturedEnd(0);
            return true;
        }
    }
    return false;
}

// One pass with two stacks that grow and shrink together: `stack` holds the open elements,
// `scopes` the namespace bindings in force. `scopes` begins with an empty entry, so back() is
// valid at the root as well. A malformed packet, or one without rdf:RDF, gives a tree whose `ok`
// is false.
Tree parseTree(const QString& text)
{
    Tree t;
    QXmlStreamReader r(text);
    struct Open {
        QString ns, name, qname;
        int prop = -1;  // the property this element is
        int li = -1;    // the item of stack's owning property this element is
        int owner = -1;
    };
    std::vector<Open> stack;
    std::vector<QHash<QString, QString>> scopes{{}};
    bool sawRdf = false;
    int depthRdf = -1;
    qsizetype prev = 0;
    while (!r.atEnd()) {
        r.readNext();
        const qsizetype at = r.characterOffset();
        if (r.hasError())
            return Tree{};
        // The reader reports a tag only once it has read the '<' of the next one, so a tag's start is
        // found from its end: no '<' can stand inside a tag.
        const qsizetype tagStart = at > 0 ? text.lastIndexOf(u'<', at - 1) : 0;
        if (r.isStartElement()) {
            QHash<QString, QString> scope = scopes.back();
            for (const auto& d : r.namespaceDeclarations())
                scope[d.namespaceUri().toString()] = d.prefix().toString();
            scopes.push_back(scope);
            Open o{r.namespaceUri().toString(), r.name().toString(), r.qualifiedName().toString()};
            // The number of elements open above this one. In a usual packet x:xmpmeta is 0,
            // rdf:RDF 1, rdf:Description 2 and a property 3, which the tests against depthRdf + 1
            // and + 2 rely on.
            const int depth = static_cast<int>(stack.size());
            if (!stack.empty() && stack.back().prop >= 0)
                t.props[static_cast<size_t>(stack.back().prop)].hasChildren = true;
            if (o.ns == kRdf && o.name == QLatin1String("RDF")) {
                sawRdf = true;
                depthRdf = depth;
                t.rdfPrefix = r.prefix().toString();
            } else if (sawRdf && depth == depthRdf + 1 && o.ns == kRdf && o.name == QLatin1String("Description")) {
                Description d;
                d.start = tagStart;
                d.tagEnd = at;
                d.qname = o.qname;
                d.prefixOf = scope;
                t.descriptions.push_back(d);
                for (const auto& a : r.attributes()) {
                    const QString ns = a.namespaceUri().toString();
                    // Attributes such as rdf:about belong to the description itself and are not
                    // properties.
                    if (ns.isEmpty() || ns == kRdf || ns == kXml)
                        continue;
                    Prop p;
                    p.ns = ns;
                    p.name = a.name().toString();
                    p.qname = a.qualifiedName().toString();
                    p.text = a.value().toString();
                    p.attribute = true;
                    p.description = static_cast<int>(t.descriptions.size()) - 1;
                    // An attribute that cannot be found in the raw text has no range to edit, so
                    // it is left out.
                    if (attributeRange(text, tagStart, at, p.qname, p.start, p.end))
                        t.props.push_back(p);
                }
            } else if (sawRdf && depth == depthRdf + 2 && !t.descriptions.empty() && stack.back().ns == kRdf
                       && stack.back().name == QLatin1String("Description")) {
                Prop p;
                p.ns = o.ns;
                p.name = o.name;
                p.qname = o.qname;
                p.start = tagStart;
                p.tagEnd = at;
                p.description = static_cast<int>(t.descriptions.size()) - 1;
                t.props.push_back(p);
                o.prop = o.owner = static_cast<int>(t.props.size()) - 1;
            } else if (!stack.empty()) {
                o.owner = stack.back().owner;
                // Items of an array or alternative: rdf:li in the container right below the property.
                if (o.ns == kRdf && o.name == QLatin1String("li") && stack.size() >= 2
                    && stack[stack.size() - 2].prop >= 0) {
                    // The new element is not on the stack yet, so the last entry is the container
                    // and the one before it the property. Items nested deeper, in an inner array
                    // for instance, fail the test and are not listed.
                    Li li;
                    li.lang = r.attributes().value(kXml, QStringLiteral("lang")).toString();
                    li.contentStart = at;
                    auto& prop = t.props[static_cast<size_t>(stack[stack.size() - 2].prop)];
                    prop.lis.push_back(li);
                    o.li = static_cast<int>(prop.lis.size()) - 1;
                    o.owner = stack[stack.size() - 2].prop;
                }
            }
            stack.push_back(o);
        } else if (r.isEndElement()) {
            const Open o = stack.back();
            stack.pop_back();
            scopes.pop_back();
            // For a self-closing tag the reader reports start and end at the same offset, while a
            // written closing tag moves it on. This needs `prev` to be updated after each token,
            // whatever its kind.
            const bool selfClosing = prev == at;
            const qsizetype endStart = selfClosing ? at : tagStart;
            if (o.li >= 0) {
                t.props[static_cast<size_t>(o.owner)].lis[static_cast<size_t>(o.li)].contentEnd = endStart;
            } else if (o.prop >= 0) {
                Prop& p = t.props[static_cast<size_t>(o.prop)];
                p.end = at;
                p.selfClosing = selfClosing;
            } else if (o.ns == kRdf && o.name == QLatin1String("Description")
                       && static_cast<int>(stack.size()) == depthRdf + 1 && !t.descriptions.empty()) {
                // After the pop the stack's size is this element's own depth, the same value its
                // start tag was tested with.
                Description& d = t.descriptions.back();
                d.endStart = endStart;
                d.end = at;
                d.selfClosing = selfClosing;
            } else if (o.ns == kRdf && o.name == QLatin1String("RDF")) {
                t.rdfEndStart = selfClosing ? -1 : endStart;
            }
        } else if (r.isCharacters() && !stack.empty()) {
            const Open& o = stack.back();
            // Text counts only for the innermost open element, so the line breaks between a
            // container's items are dropped. It is appended because the reader may deliver one
            // value in several tokens.
            if (o.li >= 0)
                t.props[static_cast<size_t>(o.owner)].lis[static_cast<size_t>(o.li)].text += r.text();
            else if (o.prop >= 0)
                t.props[static_cast<size_t>(o.prop)].text += r.text();
        }
        prev = at;
    }
    t.ok = sawRdf && !r.hasError();
    return t;
}

// Gives the first match in the order of the packet, with a description's attributes ahead of its
// child elements. The pointer leads into `t` and must not outlive it.
const Prop* findProp(const Tree& t, const QString& ns, const QString& name)
{
    for (const Prop& p : t.props)
        if (p.ns == ns && p.name == name)
            return &p;
    return nullptr;
}

// Builds the whole element. Simple and LangAlt use the first value only, and value(0) yields an
// empty string if there is none. `rdf` is the prefix the packet itself binds to RDF.
QString serialise(const QString& qname, const QString& declaration, const QString& rdf, Form form,
                  const QStringList& values)
{
    const QString open = QStringLiteral("<") + qname + declaration + QStringLiteral(">");
    const QString close = QStringLiteral("</") + qname + QStringLiteral(">");
    if (form == Form::Simple)
        return open + escape(values.value(0), false) + close;
    if (form == Form::LangAlt)
        return open + QStringLiteral("<%1:Alt><%1:li xml:lang=\"x-default\">").arg(rdf) + escape(values.value(0), false)
               + QStringLiteral("</%1:li></%1:Alt>").arg(rdf) + close;
    const QString kind = form == Form::Bag ? QStringLiteral("Bag") : QStringLiteral("Seq");
    QString items;
    for (const QString& v : values)
        items += QStringLiteral("<%1:li>").arg(rdf) + escape(v, false) + QStringLiteral("</%1:li>").arg(rdf);
    return open + QStringLiteral("<%1:%2>").arg(rdf, kind) + items + QStringLiteral("</%1:%2>").arg(rdf, kind) + close;
}

// The start of the blanks before `at` (only spaces, tabs and line ends).
qsizetype blanksBefore(const QString& text, qsizetype at)
{
    while (at > 0 && (text[at - 1] == u' ' || text[at - 1] == u'\t' || text[at - 1] == u'\n' || text[at - 1] == u'\r'))
        --at;
    return at;
}
}

Packet::Packet(const QByteArray& packet)
{
    // Invalid UTF-8 rules out editing, since bytes() could not give the bad bytes back. The error
    // flag is known only after the conversion, so it is asked for last.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    m_text = utf8(packet);
    // A packet the XMP toolkit refuses (one property twice, say) is XMP no reader will take edits from.
    m_editable = !utf8.hasError() && parseTree(m_text).ok && exivsupport::xmpEditable(packet);
}

QString Packet::value(const QString& ns, const QString& name) const
{
    if (!m_editable)
        return {};
    const Tree t = parseTree(m_text);
    const Prop* p = findProp(t, ns, name);
    if (!p)
        return {};
    // Null stands for absent or structured, so a property that is present but empty has to return
    // an empty string that is not null.
    if (p->lis.empty())
        return p->hasChildren ? QString() : (p->text.isNull() ? QStringLiteral("") : p->text);
    for (const Li& li : p->lis)
        if (li.lang == QLatin1String("x-default"))
            return li.text;
    // Without an x-default item all items are joined, be it an array or an alternative that has
    // only other languages.
    QStringList all;
    for (const Li& li : p->lis)
        all << li.text;
    return all.join(u'\n');
}

QStringList Packet::items(const QString& ns, const QString& name) const
{
    if (!m_editable)
        return {};
    const Tree t = parseTree(m_text);
    const Prop* p = findProp(t, ns, name);
    // Only array items are listed: a property with a plain value gives an empty list here, though
    // value() returns its text.
    QStringList out;
    if (p)
        for (const Li& li : p->lis)
            out << li.text;
    return out;
}

QList<QPair<QString, QString>> Packet::simpleProperties(const QString& ns) const
{
    QList<QPair<QString, QString>> out;
    if (!m_editable)
        return out;
    // The loop's reference to the member keeps the whole temporary Tree alive until the loop ends.
    for (const Prop& p : parseTree(m_text).props)
        if (p.ns == ns && p.lis.empty() && !p.hasChildren)
            out.append({p.name, p.text});
    return out;
}

// Goes from removal to a rewrite in place (attribute, then element) and inserts a new element only
// when neither fits. `found` leads into `t`, whose offsets hold until the first change to m_text.
void Packet::set(const Property& p, const QStringList& values)
{
    if (!m_editable)
        return;
    const Tree t = parseTree(m_text);
    const Prop* found = findProp(t, p.ns, p.name);
    const QString before = m_text;
    if (values.isEmpty()) {
        // The blanks before the property go with it, so no empty line stays behind.
        if (found)
            m_text.remove(blanksBefore(m_text, found->start), found->end - blanksBefore(m_text, found->start));
    } else if (found && found->attribute && p.form == Form::Simple) {
        // The range replaced includes the blank before the attribute, hence the leading space.
        const QString replacement = QStringLiteral(" ") + found->qname + QStringLiteral("=\"")
                                    + escape(values.first(), true) + QStringLiteral("\"");
        m_text.replace(found->start, found->end - found->start, replacement);
    } else if (found && !found->attribute) {
        const Li* li = nullptr;
        // Picks the x-default item, or the first if there is none, and changes its content alone,
        // so the other languages keep their text.
        if (p.form == Form::LangAlt)
            for (const Li& l : found->lis)
                if (!li || l.lang == QLatin1String("x-default"))
                    li = &l;
        if (li && li->contentEnd >= li->contentStart) {
            m_text.replace(li->contentStart, li->contentEnd - li->contentStart, escape(values.first(), false));
        } else {
            QString tag = m_text.mid(found->start, found->tagEnd - found->start);
            // The kept tag is about to get content, so a self-closing one has to be opened.
            if (found->selfClosing && tag.endsWith(QLatin1String("/>")))
                tag = tag.chopped(2) + QStringLiteral(">");
            // Keep the property's own start tag (a namespace it declares, its qualifiers); renew the rest.
            const QString body = serialise(found->qname, QString(), t.rdfPrefix, p.form, values);
            // serialise() got no declaration, so the first '>' ends its start tag; what follows is
            // the content and closing tag, ready to go behind the kept tag.
            const QString inner = body.mid(body.indexOf(u'>') + 1);
            m_text.replace(found->start, found->end - found->start, tag + inner);
        }
    } else {
        // An attribute cannot hold an array or alternative, so it is cut here and written as an
        // element below. The cut moves later offsets, which is why the text is parsed again.
        if (found && found->attribute)
            m_text.remove(found->start, found->end - found->start);
        const Tree t2 = found ? parseTree(m_text) : t;
        if (t2.descriptions.empty()) {
            // Returning here leaves the text as it was: an attribute cut above would have belonged
            // to a description, and there is none.
            if (t2.rdfEndStart < 0)
                return;
            const QString d =
                QStringLiteral("<%1:Description %1:about=\"\" xmlns:%2=\"%3\">").arg(t2.rdfPrefix, p.prefix, p.ns)
                + serialise(p.prefix + u':' + p.name, QString(), t2.rdfPrefix, p.form, values)
                + QStringLiteral("</%1:Description>").arg(t2.rdfPrefix);
            m_text.insert(t2.rdfEndStart, d);
        } else {
            // A description that already binds the namespace is preferred, as the element then
            // needs no declaration of its own; failing that, the first one is used.
            const Description* d = &t2.descriptions.front();
            for (const Description& c : t2.descriptions)
                if (c.prefixOf.contains(p.ns)) {
                    d = &c;
                    break;
                }
            QString qname, declaration;
            // The packet's prefix goes before the caller's: if the namespace is bound to d and
            // p.prefix is dc, a title becomes d:title. An empty prefix means the default
            // namespace, and then the element declares p.prefix itself.
            if (d->prefixOf.contains(p.ns) && !d->prefixOf.value(p.ns).isEmpty()) {
                qname = d->prefixOf.value(p.ns) + u':' + p.name;
            } else {
                qname = p.prefix + u':' + p.name;
                declaration = QStringLiteral(" xmlns:%1=\"%2\"").arg(p.prefix, p.ns);
            }
            const QString element = serialise(qname, declaration, t2.rdfPrefix, p.form, values);
            if (d->selfClosing) {
                QString tag = m_text.mid(d->start, d->tagEnd - d->start);
                // Turns the self-closing tag into a start tag, the new element and a closing tag
                // under the description's own name.
                tag = tag.left(tag.lastIndexOf(QLatin1String("/>"))) + QStringLiteral(">") + element
                      + QStringLiteral("</") + d->qname + QStringLiteral(">");
                m_text.replace(d->start, d->tagEnd - d->start, tag);
            } else {
                // The element goes ahead of the blanks before the closing tag and repeats them
                // plus one space. In the packet from emptyPacket() those are a line break and two
                // spaces, so the element gets a line break and three, and the closing tag keeps
                // its own line.
                const qsizetype at = blanksBefore(m_text, d->endStart);
                const QString indent = m_text.mid(at, d->endStart - at);
                m_text.insert(at, (indent.isEmpty() ? QString() : indent + QStringLiteral(" ")) + element);
            }
        }
    }
    if (m_text != before) {
        if (!parseTree(m_text).ok) {  // never hand back a packet that no longer parses
            m_text = before;
            return;
        }
        // Set only when the text really differs and never cleared, so it covers all edits since
        // construction.
        m_changed = true;
    }
}

QByteArray emptyPacket()
{
    // The description has separate start and closing tags, so set() puts the first property
    // between them. The escaped bytes in `begin` are the UTF-8 byte order mark that the packet
    // wrapper uses.
    return QByteArrayLiteral("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                             "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                             " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                             "  <rdf:Description rdf:about=\"\">\n"
                             "  </rdf:Description>\n"
                             " </rdf:RDF>\n"
                             "</x:xmpmeta>\n"
                             "<?xpacket end=\"w\"?>");
}

}
