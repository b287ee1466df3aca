/*
 * Reads and writes a device's options through its open SANE handle and keeps, for each device
 * name, the values first seen in this process. Descriptors are turned into Option values by
 * describeOption(), and texts are converted by valueText() and valueBytes(). setOptionText() is
 * the one place that sets a value; applyOptions() and restoreDefaults() both go through it. The
 * stored defaults are shared by the whole process and guarded by a mutex, which is not held during
 * device calls.
 */
#include "platform/sane/SaneOptionAccess.h"
#include <sane/sane.h>
#include <map>
#include <mutex>

namespace sane {

namespace {
// No device has this many options; a count beyond it is a device answering nonsense.
constexpr int kMaxOptions = 4096;

SANE_Handle handleOf(Device& device) { return SANE_Handle(device.handle()); }

std::optional<Option> describeAt(SANE_Handle h, int index)
{
    return describeOption(sane_get_option_descriptor(h, index), index, QString());
}

int findIndex(SANE_Handle h, const QString& name)
{
    // Index 0 is SANE's option count, so the search starts at 1 and ends at the first null
    // descriptor.
    for (int i = 1; i < kMaxOptions; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (!d)
            return -1;
        const std::optional<Option> o = describeOption(d, i, QString());
        if (o && o->type != OptionType::Group && o->name == name)
            return i;
    }
    return -1;
}

QString readValue(SANE_Handle h, const Option& o)
{
    // Empty text stands for a value that cannot be read now as well as for a failed read; callers
    // cannot tell these from an empty string.
    if (!o.active || !o.readable || o.size <= 0 || o.type == OptionType::Button || o.type == OptionType::Group)
        return {};
    // One byte more than the device's size, zero: a string the device does not end stays bounded.
    std::vector<char> buf(size_t(o.size) + 1, '\0');
    if (sane_control_option(h, o.index, SANE_ACTION_GET_VALUE, buf.data(), nullptr) != SANE_STATUS_GOOD)
        return {};
    return valueText(o, buf.data(), o.size);
}

std::mutex& defaultsMutex()
{
    static std::mutex m;
    return m;
}

// Touch the map only with defaultsMutex() held.
std::map<QString, std::vector<std::pair<QString, QString>>>& defaultsByDevice()
{
    static std::map<QString, std::vector<std::pair<QString, QString>>> m;
    return m;
}
}

std::vector<Option> readOptions(Device& device)
{
    std::vector<Option> out;
    SANE_Handle h = handleOf(device);
    if (!h)
        return out;
    QString group;
    for (int i = 1; i < kMaxOptions; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (!d)
            break;
        std::optional<Option> o = describeOption(d, i, group);
        // A skipped descriptor still uses up its index, so the remaining options keep the device's
        // own numbering.
        if (!o)
            continue;
        // The title carries over to the options that follow, until the next group; options before
        // the first group have an empty one.
        if (o->type == OptionType::Group) {
            group = o->title;
            o->group = group;
        }
        o->value = readValue(h, *o);
        out.push_back(std::move(*o));
    }
    return out;
}

SetResult setOptionText(Device& device, const QString& name, const QString& text)
{
    SetResult r;
    SANE_Handle h = handleOf(device);
    // A closed device gives -1 too and so ends in the same error as an unknown name. The option is
    // looked up afresh on each call, because setting another one may have changed its state or
    // limits.
    const int index = h ? findIndex(h, name) : -1;
    const std::optional<Option> o = index > 0 ? describeAt(h, index) : std::nullopt;
    if (!o) {
        r.error = QStringLiteral("The device has no option \"%1\".").arg(name);
        return r;
    }
    if (!o->editable()) {
        r.error = QStringLiteral("The option \"%1\" cannot be set now.").arg(name);
        return r;
    }
    std::optional<std::vector<char>> bytes = valueBytes(*o, text);
    if (!bytes) {
        r.error = QStringLiteral("\"%1\" is not a value of the option \"%2\".").arg(text, name);
        return r;
    }
    SANE_Int info = 0;
    // A button carries no value, so SANE gets a null pointer for it.
    const SANE_Status st = sane_control_option(h, index, SANE_ACTION_SET_VALUE,
                                               o->type == OptionType::Button ? nullptr : bytes->data(), &info);
    if (st != SANE_STATUS_GOOD) {
        r.error = statusText(st);
        return r;
    }
    r.inexact = info & SANE_INFO_INEXACT;
    r.reload = info & SANE_INFO_RELOAD_OPTIONS;
    return r;
}

QStringList applyOptions(Device& device, const std::vector<std::pair<QString, QString>>& options)
{
    QStringList skipped;
    for (const auto& [name, value] : options)
        if (!setOptionText(device, name, value).error.isEmpty())
            skipped << name;
    return skipped;
}

void rememberDefaults(const QString& deviceName, Device& device)
{
    {
        // The lock is released while the device is read, so a slow device does not hold up other
        // users of the map. If another thread stores the same name meanwhile, emplace() below
        // keeps the earlier entry.
        std::lock_guard<std::mutex> g(defaultsMutex());
        if (defaultsByDevice().count(deviceName))
            return;
    }
    std::vector<std::pair<QString, QString>> values;
    // Keeps only what can be set back later: buttons have no value, and an empty text may be a
    // failed read.
    for (const Option& o : readOptions(device))
        if (o.type != OptionType::Group && o.type != OptionType::Button && o.settable && !o.name.isEmpty() && o.active
            && !o.value.isEmpty())
            values.emplace_back(o.name, o.value);
    std::lock_guard<std::mutex> g(defaultsMutex());
    defaultsByDevice().emplace(deviceName, std::move(values));
}

std::vector<std::pair<QString, QString>> recordedDefaults(const QString& deviceName)
{
    // The list is returned as a copy, so the caller works on it without the lock.
    std::lock_guard<std::mutex> g(defaultsMutex());
    const auto it = defaultsByDevice().find(deviceName);
    return it == defaultsByDevice().end() ? std::vector<std::pair<QString, QString>>() : it->second;
}

QString restoreDefaults(const QString& deviceName, Device& device)
{
    const std::vector<std::pair<QString, QString>> defaults = recordedDefaults(deviceName);
    QString firstError;
    // Twice: an option that another one switches on (three-pass in colour mode) is set on the second pass.
    for (int pass = 0; pass < 2; ++pass) {
        // Read anew for each pass, so the second sees what the first changed, including values
        // that setting a later option altered again.
        const std::vector<Option> now = readOptions(device);
        for (const auto& [name, value] : defaults) {
            const Option* o = findOption(now, name);
            // Options that are gone, not editable now or already at their default are passed over
            // without an error.
            if (!o || !o->editable() || o->value == value)
                continue;
            const SetResult r = setOptionText(device, name, value);
            // A refusal in the first pass is not reported, since the second pass tries again if
            // the value still differs.
            if (!r.error.isEmpty() && pass == 1 && firstError.isEmpty())
                firstError = r.error;
        }
    }
    return firstError;
}
}
