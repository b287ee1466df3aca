#pragma once
// Edits properties of an XMP packet in its text: the property changed is written anew and every other
// byte of the packet (rdf:about, namespaces no toolkit knows, qualifiers, times, padding) stays as it was.
// A packet that is not well-formed XML with an rdf:RDF, or that the XMP toolkit cannot parse, is never
// changed.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace xmpedit {

enum class Form { Simple, LangAlt, Bag, Seq };

struct Property {
    QString ns;
    QString prefix;  // used only when the packet does not bind the namespace
    QString name;
    Form form = Form::Simple;
};

class Packet {
public:
    explicit Packet(const QByteArray& packet);
    bool editable() const { return m_editable; }
    QByteArray bytes() const { return m_text.toUtf8(); }
    bool changed() const { return m_changed; }

    // The property's text: a simple value, the x-default (else first) item of an alternative, or the
    // items of an array joined by "\n"; null when the packet lacks it.
    QString value(const QString& ns, const QString& name) const;
    QStringList items(const QString& ns, const QString& name) const;
    // The simple properties of a namespace, as (name, value).
    QList<QPair<QString, QString>> simpleProperties(const QString& ns) const;

    // The property holds these values (one for Simple and LangAlt); none removes it.
    void set(const Property& p, const QStringList& values);

private:
    QString m_text;
    bool m_editable = false;
    bool m_changed = false;
};

// An empty packet to put properties into.
QByteArray emptyPacket();

}
