#pragma once
// What every template program needs around the payload: its own file, the extracted picture file, the
// single-instance lock and the classic random sequence.
#include "templates/payload/Payload.h"
#include <QString>
#include <memory>

class QLockFile;

namespace templ {

// The program's own folder, its executable name without extension, and the given extension (".scr" for
// the screensaver, ".exe" for the others): a built program must keep that extension to find its payload.
QString ownFilePath(const QString& extension);

// The private temporary folder with a trailing "/".
QString fncGetTempFolder();

// Writes the entry's bytes and pad byte to "SavImg.tmp" in the private temporary folder (created afresh
// each time, so never a file that somebody else put there) and returns its path; "" when the entry does not
// lie inside the file or the file cannot be written.
QString fncExtractImage(const QString& ownFile, const payload::PayloadEntry& entry);

// One running copy per executable file and user; the lock lives in the user's runtime folder.
class SingleInstance {
public:
    explicit SingleInstance(const QString& executablePath);
    ~SingleInstance();
    bool anotherIsRunning() const { return !m_locked; }

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_locked = false;
};

// The classic generator behind Rnd: a 24-bit linear congruential sequence, the same at every start unless
// reseeded from the clock.
class VbRandom {
public:
    float next();
    void randomizeFromClock();
    void seed(uint32_t s) { m_state = s & 0xFFFFFFu; }

private:
    uint32_t m_state = 0x50000u;
};

}  // namespace templ
