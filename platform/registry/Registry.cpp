/*
 * Keeps registry-style keys and values in INI files through QSettings, behind numeric handles. A
 * path is split into one file and a group inside it. Opening a key for reading first writes out
 * pending values for that file, then loads a separate QSettings, while keys created for writing
 * share one QSettings per file until a flush. Failures come back as registry status codes. Callers
 * reach the store through one accessor, which a test can point at another store.
 */
#include "platform/registry/Registry.h"
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>
#include <map>

RegistryStore::~RegistryStore() = default;

namespace {
struct KeyLocation {
    QString file;   // INI file
    QString group;  // INI group ("/"-separated), "" for the application key itself
};

// Splits a path into file and group. "Software\A\B\C\D" gives the file A/B.ini under the config
// folder and the group "C/D"; with only three parts the group stays empty.
bool locate(reg::RootKey root, const QString& path, KeyLocation& loc)
{
    const QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (parts.size() < 3 || parts[0].compare(QLatin1String("Software"), Qt::CaseInsensitive) != 0)
        return false;
    for (const QString& p : parts)
        if (p.contains(QLatin1Char('/')) || p == QLatin1String("..") || p == QLatin1String("."))
            return false;  // a key name never leads out of the config folder
    loc.file = IniRegistryStore::iniFileFor(root, path);
    loc.group = parts.mid(3).join(QLatin1Char('/'));
    return !loc.file.isEmpty();
}

long statusCode(const QSettings& s)
{
    switch (s.status()) {
    case QSettings::NoError: return reg::ERROR_SUCCESS;
    case QSettings::AccessError: return reg::ERROR_ACCESS_DENIED;
    case QSettings::FormatError: return reg::ERROR_WRITE_FAULT;
    }
    return reg::ERROR_WRITE_FAULT;
}

// An unquoted comma in an INI value makes QSettings return a list, so x=1,2 is reported as
// REG_MULTI_SZ.
long typeOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QString: return reg::REG_SZ;
    case QMetaType::QStringList: return reg::REG_MULTI_SZ;
    case QMetaType::Int:
    case QMetaType::UInt: return reg::REG_DWORD;
    default: return reg::REG_BINARY;
    }
}
}

struct IniRegistryStore::Impl {
    struct Open {
        std::shared_ptr<QSettings> settings;
        QString group;
        bool writable = false;
    };
    std::map<RegistryKey, Open> open;
    // Open handles hold a shared pointer too, so dropping an entry here doesn't invalidate them.
    std::map<QString, std::shared_ptr<QSettings>> writers;  // one per file, kept until flush()
    long flushFile(const QString& file)
    {
        auto it = writers.find(file);
        if (it == writers.end())
            return reg::ERROR_SUCCESS;
        it->second->sync();
        const long rc = statusCode(*it->second);
        writers.erase(it);
        return rc;
    }
    // Handles count up from 1 and a closed number is not handed out again.
    RegistryKey next = 1;
};

IniRegistryStore::IniRegistryStore() : d(std::make_unique<Impl>()) {}
IniRegistryStore::~IniRegistryStore() { flush(); }

QString IniRegistryStore::iniFileFor(reg::RootKey root, const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (parts.size() < 3)
        return {};
    QString base;
    if (root == reg::HKEY_CURRENT_USER) {
        base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    } else {
        // For roots other than the current user, the last, lowest-priority config location is
        // used.
        const QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
        base = dirs.isEmpty() ? QStringLiteral("/etc/xdg") : dirs.last();
    }
    return base + QLatin1Char('/') + parts[1] + QLatin1Char('/') + parts[2] + QStringLiteral(".ini");
}

long IniRegistryStore::openKey(reg::RootKey root, const QString& path, RegistryKey& key)
{
    KeyLocation loc;
    if (!locate(root, path, loc))
        return reg::ERROR_FILE_NOT_FOUND;
    d->flushFile(loc.file);  // a read sees every value set before it
    if (!QFileInfo::exists(loc.file))
        return reg::ERROR_FILE_NOT_FOUND;
    if (!QFileInfo(loc.file).isReadable())
        return reg::ERROR_ACCESS_DENIED;
    auto s = std::make_shared<QSettings>(loc.file, QSettings::IniFormat);
    if (s->status() != QSettings::NoError)
        return statusCode(*s);
    if (!loc.group.isEmpty()) {
        // A section exists when it holds at least one value.
        const int slash = int(loc.group.lastIndexOf(QLatin1Char('/')));
        // childGroups() lists only direct children, so the parent group is entered first: "C/D"
        // enters "C" and looks for "D". Without a slash the index is -1, and mid(0) yields the
        // whole name.
        if (slash >= 0)
            s->beginGroup(loc.group.left(slash));
        const QString leaf = loc.group.mid(slash + 1);
        const bool exists = s->childGroups().contains(leaf);
        if (slash >= 0)
            s->endGroup();
        if (!exists)
            return reg::ERROR_FILE_NOT_FOUND;
        s->beginGroup(loc.group);
    }
    key = d->next++;
    d->open[key] = Impl::Open{std::move(s), loc.group, false};
    return reg::ERROR_SUCCESS;
}

long IniRegistryStore::createKey(reg::RootKey root, const QString& path, RegistryKey& key)
{
    KeyLocation loc;
    if (root != reg::HKEY_CURRENT_USER)
        return reg::ERROR_ACCESS_DENIED;
    if (!locate(root, path, loc))
        return reg::ERROR_FILE_NOT_FOUND;
    // A file that doesn't exist yet passes, since writing creates it.
    if (QFileInfo::exists(loc.file) && !QFileInfo(loc.file).isWritable())
        return reg::ERROR_ACCESS_DENIED;
    // operator[] inserts a null pointer for a new file, which is filled at once; flushFile would
    // dereference it otherwise.
    auto& s = d->writers[loc.file];
    if (!s)
        s = std::make_shared<QSettings>(loc.file, QSettings::IniFormat);
    key = d->next++;
    d->open[key] = Impl::Open{s, loc.group, true};
    return reg::ERROR_SUCCESS;
}

long IniRegistryStore::queryValue(RegistryKey key, const QString& name, long& type, QString& data)
{
    auto it = d->open.find(key);
    if (it == d->open.end())
        return reg::ERROR_INVALID_HANDLE;
    QSettings& s = *it->second.settings;
    // QSettings reads "/" as a group separator, so such a name would reach into a subgroup.
    if (name.contains(QLatin1Char('/')) || !s.contains(name))
        return reg::ERROR_FILE_NOT_FOUND;
    const QVariant v = s.value(name);
    type = typeOf(v);
    // Values that aren't plain strings still succeed, with their type set and empty data.
    data = type == reg::REG_SZ ? v.toString() : QString();
    return reg::ERROR_SUCCESS;
}

long IniRegistryStore::setStringValue(RegistryKey key, const QString& name, const QString& text)
{
    auto it = d->open.find(key);
    if (it == d->open.end())
        return reg::ERROR_INVALID_HANDLE;
    if (!it->second.writable)
        return reg::ERROR_ACCESS_DENIED;
    if (name.contains(QLatin1Char('/')))
        return reg::ERROR_FILE_NOT_FOUND;
    QSettings& s = *it->second.settings;
    // The full group goes into the name because handles share this QSettings; a beginGroup() here
    // would shift the writes of the others.
    s.setValue(it->second.group.isEmpty() ? name : it->second.group + QLatin1Char('/') + name, text);
    return statusCode(s);
}

long IniRegistryStore::flush()
{
    long rc = reg::ERROR_SUCCESS;
    // flushFile erases the entry even on failure, so the loop ends, and the first error is the one
    // returned.
    while (!d->writers.empty()) {
        const long r = d->flushFile(d->writers.begin()->first);
        if (rc == reg::ERROR_SUCCESS)
            rc = r;
    }
    return rc;
}

long IniRegistryStore::closeKey(RegistryKey key)
{
    auto it = d->open.find(key);
    if (it == d->open.end())
        return reg::ERROR_INVALID_HANDLE;
    d->open.erase(it);
    return reg::ERROR_SUCCESS;
}

int IniRegistryStore::openKeyCount() const { return int(d->open.size()); }

namespace {
RegistryStore*& installed()
{
    static RegistryStore* s = nullptr;
    return s;
}
}

RegistryStore& registryStore()
{
    static IniRegistryStore ini;
    return installed() ? *installed() : ini;
}

// The pointer is not owned, so the store must outlive its use; nullptr brings back the INI store.
void setRegistryStoreForTesting(RegistryStore* store) { installed() = store; }
