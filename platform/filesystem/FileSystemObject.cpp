/*
 * Answers questions about files through Qt's QFileInfo and turns failures into VB errors. GetFile
 * and DeleteFile both start with FileExists, so a missing file, a folder and an empty path raise
 * the same error. A FileObject copies its facts in the constructor and does not follow later
 * changes on disk. create() takes its object from an installed factory, or makes a plain one.
 */
#include "platform/filesystem/FileSystemObject.h"
#include "core/VbError.h"
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

// Phone and camera photos by the names their users know them by (the shared MIME database says "HEIF
// image" for a .heic and "Nikon NEF raw image" for a .nef).
QString photoTypeName(const QString& lowerExt)
{
    static const struct {
        const char* ext;
        const char* name;
    } names[] = {{"heic", "HEIC image"},       {"heif", "HEIF image"},         {"hif", "HEIF image"},
                 {"avif", "AVIF image"},       {"dng", "DNG RAW image"},       {"cr2", "Canon RAW image"},
                 {"cr3", "Canon RAW image"},   {"nef", "Nikon RAW image"},     {"arw", "Sony RAW image"},
                 {"orf", "Olympus RAW image"}, {"rw2", "Panasonic RAW image"}, {"raf", "Fujifilm RAW image"},
                 {"pef", "Pentax RAW image"}};
    // The keys are lower case, so the caller lowers the suffix first. An extension not listed
    // gives an empty string, which sends the constructor on to the MIME database.
    for (const auto& n : names)
        if (lowerExt == QLatin1String(n.ext))
            return QString::fromLatin1(n.name);
    return {};
}

}  // namespace

std::shared_ptr<FileSystemObject> FileSystem;
std::shared_ptr<FileObject> CurrentFile;

FileObject::FileObject(const QString& path) : m_path(path)
{
    const QFileInfo fi(path);
    m_name = fi.fileName();
    m_size = fi.size();
    m_type = photoTypeName(fi.suffix().toLower());
    if (m_type.isEmpty())
        m_type = QMimeDatabase().mimeTypeForFile(fi).comment();
    // Some file systems record no birth time. The metadata change time stands in then, and may be
    // later than the real creation, since a chmod moves it.
    m_created = fi.birthTime().isValid() ? fi.birthTime() : fi.metadataChangeTime();
    m_modified = fi.lastModified();
    m_accessed = fi.lastRead();
}

FileSystemObject::~FileSystemObject() = default;

bool FileSystemObject::FileExists(const QString& path) const
{
    const QFileInfo fi(path);
    return !path.isEmpty() && fi.exists() && !fi.isDir();
}

bool FileSystemObject::FolderExists(const QString& path) const { return !path.isEmpty() && QFileInfo(path).isDir(); }

std::shared_ptr<FileObject> FileSystemObject::GetFile(const QString& path) const
{
    if (!FileExists(path))
        vbRaise(vb::errFileNotFound);
    return std::make_shared<FileObject>(path);
}

QString FileSystemObject::GetExtensionName(const QString& path) const
{
    // Cutting at the last slash first keeps a dot in a folder name out: "/a.b/readme" gives "",
    // "/a/x.tar.gz" gives "gz".
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

void FileSystemObject::DeleteFile(const QString& path, bool force) const
{
    if (!FileExists(path))
        vbRaise(vb::errFileNotFound);
    // On Unix, removal depends on the folder's permissions, so QFile::remove could delete a
    // read-only file; this test is what protects it.
    if (!force && !QFileInfo(path).isWritable())
        vbRaise(vb::errPermissionDenied);
    if (!QFile::remove(path))
        vbRaise(vb::errPermissionDenied);
}

namespace filesystemobject {
namespace {
Factory& slot()
{
    static Factory f;
    return f;
}
}

std::shared_ptr<FileSystemObject> create()
{
    if (slot())
        return slot()();
    return std::make_shared<FileSystemObject>();
}

void setFactoryForTesting(Factory factory) { slot() = std::move(factory); }
}
