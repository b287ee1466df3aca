/*
 * Gives a template program its own path, a picture as a temporary file, a lock against second
 * copies and random numbers. fncExtractImage joins the payload reader to the temporary folder and
 * turns a failure, thrown or returned, into an empty path.
 */
#include "templates/payload/TemplateSupport.h"
#include "core/TempFolder.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

namespace templ {

QString ownFilePath(const QString& extension)
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    QString folder = exe.absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + exe.completeBaseName() + extension;
}

QString fncGetTempFolder() { return tempfolder::pathWithSlash(); }

QString fncExtractImage(const QString& ownFile, const payload::PayloadEntry& entry)
{
    try {
        QFile own(ownFile);
        if (!own.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = payload::readEntryBytes(own, entry);
        if (bytes.isEmpty())
            return {};
        const QString target = tempfolder::createExclusive(QStringLiteral("SavImg.tmp"));
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            return {};
        return target;
    } catch (...) {
        return {};
    }
}

SingleInstance::SingleInstance(const QString& executablePath)
{
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = tempfolder::path();
    const QFileInfo fi(executablePath);
    // The hash of the full path keeps equally named programs in different folders apart.
    const QByteArray hash =
        QCryptographicHash::hash(fi.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    m_lock = std::make_unique<QLockFile>(runtime + QLatin1Char('/') + fi.fileName() + QLatin1Char('-')
                                         + QString::fromLatin1(hash) + QStringLiteral(".lock"));
    // Zero turns off expiry by age, so a copy that runs for hours keeps its lock; tryLock(0)
    // answers without waiting.
    m_lock->setStaleLockTime(0);
    m_locked = m_lock->tryLock(0);
}

SingleInstance::~SingleInstance() = default;

float VbRandom::next()
{
    // From the start value 0x50000 the first state is 0xB49EC3, so the first result is 11837123 /
    // 16777216, about 0.70555. Wrap-around of the 32-bit product does no harm because just the low
    // 24 bits are kept.
    m_state = (m_state * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    return static_cast<float>(m_state) / 16777216.0f;
}

void VbRandom::randomizeFromClock()
{
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    m_state = static_cast<uint32_t>((ms ^ (ms >> 24)) & 0xFFFFFF);
}

}  // namespace templ
