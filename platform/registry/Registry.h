#pragma once
// Stand-in for the per-user registry: keys are "\"-separated paths, values are texts (REG_SZ). Keys of the
// form "Software\<maker>\<application>\<section...>" live in the INI file "<maker>/<application>.ini"
// of the user's config folder, one INI group per section. Calls return the classic result codes, so the
// registry routines can turn them into their error numbers.
#include <QString>
#include <memory>

namespace reg {
enum Result : long {
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_WRITE_FAULT = 29,
};
enum ValueType : long { REG_NONE = 0, REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4, REG_MULTI_SZ = 7 };
enum RootKey { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };
}

// An opened key; closed by RegistryStore::closeKey.
using RegistryKey = long;

class RegistryStore {
public:
    virtual ~RegistryStore();
    // Opens an existing key for reading: ERROR_FILE_NOT_FOUND when it does not exist.
    virtual long openKey(reg::RootKey root, const QString& path, RegistryKey& key) = 0;
    // Opens a key for writing, creating it (and the path to it) when missing.
    virtual long createKey(reg::RootKey root, const QString& path, RegistryKey& key) = 0;
    // Type and data of one value; ERROR_FILE_NOT_FOUND when the value is missing. data is the text of a
    // REG_SZ value (empty text = data size 0).
    virtual long queryValue(RegistryKey key, const QString& name, long& type, QString& data) = 0;
    virtual long setStringValue(RegistryKey key, const QString& name, const QString& text) = 0;
    virtual long closeKey(RegistryKey key) = 0;
    // Makes every value set so far durable; a store may defer writing until then (or until the next read
    // of the same file). Returns the result code of the write.
    virtual long flush() { return reg::ERROR_SUCCESS; }
};

// The store on QSettings INI files. The config folder is the user's (QStandardPaths::GenericConfigLocation);
// HKEY_LOCAL_MACHINE keys are looked up in the system scope and opened read-only.
class IniRegistryStore : public RegistryStore {
public:
    IniRegistryStore();
    ~IniRegistryStore() override;
    long openKey(reg::RootKey root, const QString& path, RegistryKey& key) override;
    long createKey(reg::RootKey root, const QString& path, RegistryKey& key) override;
    long queryValue(RegistryKey key, const QString& name, long& type, QString& data) override;
    long setStringValue(RegistryKey key, const QString& name, const QString& text) override;
    long closeKey(RegistryKey key) override;
    long flush() override;
    int openKeyCount() const;
    // The INI file that holds a key path ("" when the path is not of the "Software\maker\app\..." form).
    static QString iniFileFor(reg::RootKey root, const QString& path);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The store in use: an IniRegistryStore unless a test installed another (not owned; nullptr restores).
RegistryStore& registryStore();
void setRegistryStoreForTesting(RegistryStore* store);
