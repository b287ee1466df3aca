#pragma once
// The program's file-system object: existence tests, file facts and deletion, with the members the rest
// of the program uses. One program-wide instance, FileSystem, lives from start-up to shutdown.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

// Facts of one file, read when the object is made (GetFile).
class FileObject {
public:
    explicit FileObject(const QString& path);
    int64_t Size() const { return m_size; }
    QString Type() const { return m_type; }  // a description such as "JPEG image"
    QString Name() const { return m_name; }
    QString Path() const { return m_path; }
    QDateTime DateCreated() const { return m_created; }
    QDateTime DateLastModified() const { return m_modified; }
    QDateTime DateLastAccessed() const { return m_accessed; }

private:
    QString m_path, m_name, m_type;
    int64_t m_size = 0;
    QDateTime m_created, m_modified, m_accessed;
};

class FileSystemObject {
public:
    virtual ~FileSystemObject();
    bool FileExists(const QString& path) const;  // a file (not a folder)
    bool FolderExists(const QString& path) const;
    // VbError 53 "File not found" when there is no such file.
    std::shared_ptr<FileObject> GetFile(const QString& path) const;
    // The text after the last "." of the last path component; "" when it has none.
    QString GetExtensionName(const QString& path) const;
    // Removes a file; a read-only file only with force (else VbError 70). VbError 53 when missing.
    void DeleteFile(const QString& path, bool force = false) const;
};

// The program-wide objects; empty until subSetupFS has run and after shutdown.
extern std::shared_ptr<FileSystemObject> FileSystem;
extern std::shared_ptr<FileObject> CurrentFile;

namespace filesystemobject {
// Makes a file-system object: normally always succeeds; a test installs a factory that fails (returns
// nullptr or throws) to drive the one-time repair path of the start-up.
using Factory = std::function<std::shared_ptr<FileSystemObject>()>;
std::shared_ptr<FileSystemObject> create();
void setFactoryForTesting(Factory factory);  // an empty factory restores the normal one
}
