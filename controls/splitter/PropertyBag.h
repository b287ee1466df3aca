#pragma once
// The host's store of a control's design-time settings: one value per key, read with a default. Writing
// the default removes the key, so a bag holds only what differs.
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class PropertyBag {
public:
    QVariant ReadProperty(const QString& key, const QVariant& defaultValue = {}) const
    {
        return m_values.contains(key) ? m_values.value(key) : defaultValue;
    }
    void WriteProperty(const QString& key, const QVariant& value, const QVariant& defaultValue = {})
    {
        if (!m_order.contains(key))
            m_order << key;
        if (value == defaultValue)
            m_values.remove(key);
        else
            m_values.insert(key, value);
    }
    bool contains(const QString& key) const { return m_values.contains(key); }
    // Keys in the order they were first written.
    const QStringList& writeOrder() const { return m_order; }

private:
    QMap<QString, QVariant> m_values;
    QStringList m_order;
};
