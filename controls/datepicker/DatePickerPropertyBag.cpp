/*
 * Keeps settings sparse by storing only values that differ from their default, and lists each
 * changed key once.
 */
#include "controls/datepicker/DatePickerPropertyBag.h"

namespace datepicker {

QVariant PropertyBag::readProperty(const QString& key, const QVariant& defaultValue) const
{
    const auto it = m_values.constFind(key);
    return it == m_values.constEnd() ? defaultValue : it.value();
}

void PropertyBag::writeProperty(const QString& key, const QVariant& value, const QVariant& defaultValue)
{
    // Going back to the default must also drop an earlier stored value.
    if (value == defaultValue)
        m_values.remove(key);
    else
        m_values.insert(key, value);
}

void PropertyBag::markChanged(const QString& key)
{
    if (!m_changed.contains(key))
        m_changed << key;
}

}
