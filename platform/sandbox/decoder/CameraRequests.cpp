/*
 * Answers one camera-photo request at a time: answer() checks the road, maps the file behind the
 * descriptor and hands the bytes to the function for the request's op, which picks the HEIF or RAW
 * decoder by that same road. On success a Reply header goes out first and any payload follows in
 * the order its size fields announce; a refusal is a header alone. The bool handed back through
 * these functions tells whether sending worked, not whether the file could be read.
 */
#include "platform/sandbox/decoder/CameraRequests.h"
#include "platform/sandbox/decoder/CameraMetadata.h"
#include "platform/sandbox/decoder/CameraPicture.h"
#include "platform/sandbox/decoder/HeifDecode.h"
#include "platform/sandbox/decoder/RawDecode.h"
#include <sys/mman.h>
#include <sys/stat.h>
#include <algorithm>
#include <string>

using namespace sandbox::protocol;

namespace camerarequests {
namespace {

int g_threads = 1;
// Camera RAW files reach a few hundred megabytes; nothing a camera writes comes near this.
constexpr int64_t kMaxFileBytes = int64_t(2) << 30;

// The file mapped read-only for the request's lifetime.
class Mapped {
public:
    // On any failure the object stays empty and data() is null, which answer() tests. Only regular
    // files pass, since st_size does not give the content length of a pipe or device, and an empty
    // file is turned down because mmap rejects a length of 0.
    explicit Mapped(int fd)
    {
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > kMaxFileBytes)
            return;
        void* p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED)
            return;
        m_data = static_cast<const unsigned char*>(p);
        m_size = size_t(st.st_size);
    }
    ~Mapped()
    {
        if (m_data)
            munmap(const_cast<unsigned char*>(m_data), m_size);
    }
    // A copy would unmap the same pages a second time.
    Mapped(const Mapped&) = delete;
    Mapped& operator=(const Mapped&) = delete;
    const unsigned char* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    const unsigned char* m_data = nullptr;
    size_t m_size = 0;
};

// Only the success paths set statusOk; here the Reply leaves as constructed. The result is send's,
// so a refused file still counts as an answered request.
bool refuse(Send send)
{
    Reply r;
    return send(&r, sizeof r);
}

bool picture(const Request& req, const Mapped& file, int64_t limitBytes, Send send)
{
    // A negative side becomes 0, which Size::empty() counts as no box.
    const camerapicture::Size box{std::max(0, req.boxWidth), std::max(0, req.boxHeight)};
    camerapicture::Picture p;
    const bool ok = req.road == roadHeif ? heifdecode::decode(file.data(), file.size(), box, limitBytes, p)
                                         : rawdecode::decode(file.data(), file.size(), box, limitBytes, p);
    // The bounds come before the product: with sides of at most 2^20, width * height * 4 cannot
    // overflow and the int32_t casts below lose nothing. The last test keeps pixelBytes in step
    // with the size, so 4000 x 3000 must come with exactly 48,000,000 bytes.
    if (!ok || !camerapicture::fits({p.width, p.height}, limitBytes) || !camerapicture::fits(p.full, limitBytes)
        || p.bgra.size() != size_t(p.width * p.height * 4))
        return refuse(send);
    Reply r;
    r.status = statusOk;
    r.width = int32_t(p.width);
    r.height = int32_t(p.height);
    r.fullWidth = int32_t(p.full.width);
    r.fullHeight = int32_t(p.full.height);
    r.embedded = p.embedded ? 1 : 0;
    r.pixelBytes = p.bgra.size();
    return send(&r, sizeof r) && send(p.bgra.data(), p.bgra.size());
}

bool size(const Request& req, const Mapped& file, int64_t limitBytes, Send send)
{
    camerapicture::Size full;
    const bool ok = req.road == roadHeif ? heifdecode::size(file.data(), file.size(), full)
                                         : rawdecode::size(file.data(), file.size(), full);
    if (!ok || !camerapicture::fits(full, limitBytes))
        return refuse(send);
    Reply r;
    r.status = statusOk;
    r.fullWidth = int32_t(full.width);
    r.fullHeight = int32_t(full.height);
    return send(&r, sizeof r);
}

bool metadata(const Request& req, const Mapped& file, Send send)
{
    std::string exif, xmp;
    bool ok;
    if (req.road == roadHeif) {
        std::string tiff;
        ok = heifdecode::metadata(file.data(), file.size(), tiff, xmp);
        exif = camerametadata::cleanExif(reinterpret_cast<const unsigned char*>(tiff.data()), tiff.size());
    } else {
        ok = camerametadata::rawMetadata(file.data(), file.size(), exif, xmp);
    }
    if (!ok || exif.size() > kMaxMetadataBytes || xmp.size() > kMaxMetadataBytes)
        return refuse(send);
    Reply r;
    r.status = statusOk;
    r.exifBytes = exif.size();
    r.xmpBytes = xmp.size();
    // No separator lies between the two blocks; exifBytes and xmpBytes are the only boundary.
    return send(&r, sizeof r) && send(exif.data(), exif.size()) && send(xmp.data(), xmp.size());
}

}  // namespace

void initialise(int threads)
{
    g_threads = std::clamp(threads, 1, 4);
    // libheif's 0 decodes the tiles on the calling thread; 1 would add one thread that does the same.
    heifdecode::initialise(g_threads > 1 ? g_threads : 0);
    rawdecode::initialise(g_threads);
    camerametadata::initialise();
}

int threadsPerDecode() { return g_threads; }

bool answer(const Request& req, int fd, int64_t limitBytes, Send send)
{
    // Checked before mapping, because the functions below treat every road other than roadHeif as
    // RAW.
    if (req.road != roadHeif && req.road != roadRaw)
        return refuse(send);
    const Mapped file(fd);
    if (!file.data())
        return refuse(send);
    switch (req.op) {
    case opCamera: return picture(req, file, limitBytes, send);
    case opCameraSize: return size(req, file, limitBytes, send);
    case opCameraMetadata: return metadata(req, file, send);
    default: return refuse(send);
    }
}

}
