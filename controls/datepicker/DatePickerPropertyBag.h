#pragma once
// The date picker's design-time settings as its host keeps them: one value per key, read with a default,
// written with a default (a value equal to the default is not stored), and the keys whose property changed
// since the host last looked.
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace datepicker {

class PropertyBag {
public:
    QVariant readProperty(const QString& key, const QVariant& defaultValue) const;
    void writeProperty(const QString& key, const QVariant& value, const QVariant& defaultValue);
    bool contains(const QString& key) const { return m_values.contains(key); }
    const QVariantMap& values() const { return m_values; }

    void markChanged(const QString& key);
    bool isChanged(const QString& key) const { return m_changed.contains(key); }
    const QStringList& changedKeys() const { return m_changed; }
    void clearChanged() { m_changed.clear(); }

private:
    QVariantMap m_values;
    QStringList m_changed;
};

}
