/*
 * Turns an image file into a picture by trying engines in a fixed order. LoadPic first sends
 * camera extensions to their own loader, then probes the content; the probe's result and the
 * extension together choose between DevIL, the picture class and FreeImage. Sizing is left to the
 * picture class. Failures inside LoadPic travel as exceptions to its single handler, which turns
 * them into a null image, a report or the end of the program. The imaging functions set
 * process-wide limits and belong before the first load.
 */
#include "foundation/imaging/LoadPic.h"
#include "platform/imagebox/state/ExifOrientation.h"
#include "core/Conversions.h"
#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "platform/imagebox/view/ImageCodecs.h"
#include "core/Interaction.h"
#include "core/TempFolder.h"
#include "core/VbError.h"
#include "foundation/imaging/cGDIP.h"
#include "foundation/imaging/CameraPictures.h"
#include "platform/sandbox/CameraFormats.h"
#include "platform/sandbox/DecoderSandbox.h"
#include "foundation/settings/Settings.h"
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <malloc.h>
#include <mutex>
#include <cstdlib>

namespace {

// Set through setLibraryMissingHandler and run by LoadPic just before it ends the process; when
// empty, the process ends without it.
std::function<void()> g_libraryMissing;

const QStringList& devilList()
{
    static const QStringList l{"psp", "pic", "pix", "pxr",  "raw", "dcx", "lif", "wal", "mdl", "oil", "lmp",
                               "sgi", "bw",  "rgb", "rgba", "act", "pal", "pbm", "pgm", "ppm", "mng", "hdr"};
    return l;
}

const QStringList& gdipList()
{
    static const QStringList l{"tiff", "tif", "gif", "jpeg", "jpg", "jpe", "png", "bmp", "emf", "wmf"};
    return l;
}

bool isMetafileExtension(const QString& ext) { return ext == u"emf" || ext == u"wmf"; }

// The text after the last "." of the file name (the whole name when it has none), in lower case.
QString lowerExtension(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot < 0 ? name : name.mid(dot + 1)).toLower();
}

// Ties the temporary file to the scope, so it is deleted on each return and on an exception. The
// return value is built before the destructor runs, so the file still exists while the picture is
// read from it.
struct RemoveOnExit {
    QString path;
    ~RemoveOnExit()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

// The DevIL road: the file decoded by DevIL in the decoder sandbox, written as a BMP under the private
// temporary name "thumb.jpg", read back by the picture class, and the temporary file removed again.
QImage loadThroughDevil(const QString& file, const QString& ext, int32_t loadAs, int32_t fw, int32_t fh, uint32_t back,
                        int32_t& aw, int32_t& ah)
{
    const QImage decoded = sandbox::decodeWithDevil(file, ext);
    // The size is checked before the temporary file is created, so a refused picture leaves
    // nothing to remove.
    if (decoded.isNull() || !imgcodecs::fitsAllocationLimit(decoded.size()))
        return {};
    RemoveOnExit temp;
    temp.path = tempfolder::createExclusive(QStringLiteral("thumb.jpg"));
    // The format is named explicitly because QImage would otherwise take it from the suffix and
    // write a lossy JPEG.
    if (!decoded.save(temp.path, "BMP"))
        return {};
    return currentGdip().LoadPictureGDIPlus(temp.path, loadAs, fw, fh, back, true, aw, ah);
}

}  // namespace

namespace imaging {

void applyImageAllocationLimit()
{
    QImageReader::setAllocationLimit(kImageAllocationLimitMb);
    mapImageBuffers();
    // The decoders' wall-clock limit: the setting, unless the environment overrides it.
    if (qEnvironmentVariableIsSet("VT_DECODER_TIMEOUT_MS"))
        return;
    try {
        bool ok = false;
        // The limit in force serves as the default, so a missing setting writes the same value
        // back. Text that is not a number, zero and negative values are ignored.
        const int ms =
            fncRegGetSetting(QString::fromLatin1(kDecoderSettingsSection), QString::fromLatin1(kDecoderTimeLimitKey),
                             QString::number(sandbox::wallClockLimitMs()))
                .toInt(&ok);
        if (ok && ms > 0)
            sandbox::setWallClockLimitMs(ms);
    } catch (const VbError&) {
        // an unreadable store keeps the default
    }
}

void mapImageBuffers()
{
    static std::once_flag once;
    // mallopt acts on the whole process. Setting the threshold explicitly also stops glibc from
    // raising it by itself as large blocks are freed.
    std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024); });
}

void setLibraryMissingHandler(std::function<void()> handler) { g_libraryMissing = std::move(handler); }

bool isDevilExtension(const QString& lowerExt) { return devilList().contains(lowerExt); }
bool isGdipExtension(const QString& lowerExt) { return gdipList().contains(lowerExt); }

}

// The side with the smaller ratio takes the box size exactly and the other is computed from it, so
// rounding cannot push the limiting side out of the box. 4000 x 3000 into 200 x 100 has the ratios
// 0.05 and 0.033, so the height becomes 100 and the width 133. One side too large is enough to
// shrink both.
void subFitSize(int32_t actualWidth, int32_t actualHeight, int32_t boxWidth, int32_t boxHeight, int32_t& outWidth,
                int32_t& outHeight)
{
    if (boxWidth < actualWidth || boxHeight < actualHeight) {
        // The ratios are single precision, the products double: 1000 x 500 into 55 x 40 gives 27, not 28.
        const float rw = static_cast<float>(boxWidth) / static_cast<float>(actualWidth);
        const float rh = static_cast<float>(boxHeight) / static_cast<float>(actualHeight);
        if (rw >= rh) {
            outWidth = conv::toLong(double(actualWidth) * double(rh));
            outHeight = boxHeight;
        } else {
            outWidth = boxWidth;
            outHeight = conv::toLong(double(actualHeight) * double(rw));
        }
    } else {
        outWidth = actualWidth;
        outHeight = actualHeight;
    }
}

// Passes the picture's own dimensions as the actual size. Exceptions stop here, so a failed resize
// inside LoadPic gives a null image without reaching that function's handler.
QImage fncResizeStdPicture(const QImage& picture, int32_t loadAs, int32_t FixedWidth, int32_t FixedHeight,
                           uint32_t BackColor)
{
    try {
        return currentGdip().ResizePicture(picture, picture.width(), picture.height(), 1, FixedWidth, FixedHeight,
                                           loadAs, BackColor, true);
    } catch (...) {
        return {};
    }
}

QImage LoadPic(const QString& FileName, int32_t loadAs, int32_t FixedWidth, int32_t FixedHeight, uint32_t BackColor)
{
    int32_t w = 0, h = 0;
    return LoadPic(FileName, loadAs, FixedWidth, FixedHeight, BackColor, w, h);
}

QImage LoadPic(const QString& FileName, int32_t loadAs, int32_t FixedWidth, int32_t FixedHeight, uint32_t BackColor,
               int32_t& actualWidth, int32_t& actualHeight)
{
    // Declared outside the try block because the handler below reports through it.
    ErrorTrap trap(QStringLiteral("LoadPic"));
    try {
        trap.step(1);
        const QString ext = lowerExtension(FileName);
        TrappingString = QStringLiteral("loading format - ") + ext;
        // Phone and camera photos: libheif or LibRaw in the decoder process, by the extension's road.
        if (cameraformats::isCameraExtension(ext))
            return imaging::loadCameraPicture(currentGdip(), FileName, loadAs, FixedWidth, FixedHeight, BackColor,
                                              actualWidth, actualHeight);

        trap.step(2);
        // A negative value means that the content was not recognised. The Qt extensions are only
        // probed here, since their pixels come later; for the others the decoded image is kept for
        // step 5, which saves a second trip to the sandbox.
        int contentFormat = -1;
        QImage decoded;
        const bool forQt = imaging::isGdipExtension(ext) || isMetafileExtension(ext);
        if (forQt)
            contentFormat = imgcodecs::freeImageFormatFromContent(FileName);
        else  // no Qt road ahead: the content probe and FreeImage's decode in one trip to the sandbox
            decoded = sandbox::decodeWithFreeImage(FileName, -1, false, &contentFormat);

        trap.step(3);
        // Unrecognised content has three outcomes: a psp file goes to DevIL, a jpg file gives a
        // null image, and a wmf file continues to the picture class. A DevIL extension whose
        // content was recognised skips this block and uses the FreeImage result.
        if (contentFormat < 0) {
            if (imaging::isDevilExtension(ext))
                return loadThroughDevil(FileName, ext, loadAs, FixedWidth, FixedHeight, BackColor, actualWidth,
                                        actualHeight);
            if (!isMetafileExtension(ext))
                return {};
        }

        trap.step(4);
        if (imaging::isGdipExtension(ext)) {
            QImage pic = currentGdip().LoadPictureGDIPlus(FileName, loadAs, FixedWidth, FixedHeight, BackColor, true,
                                                          actualWidth, actualHeight);
            // A null picture is not final: the file falls through to the FreeImage loader for its
            // content.
            if (!pic.isNull())
                return pic;
        }

        trap.step(5);
        // The loader the content names: a name alone never sends a file to another format's loader.
        const int fif = contentFormat;
        // This raise is a quiet exit, because the handler below maps errInvalidPicture to a null
        // image without a message.
        if (!imgcodecs::freeImageCanRead(fif))
            vbRaise(vb::errInvalidPicture);
        // A Qt extension is decoded by FreeImage only now, while the others reuse the image from
        // step 2. Both are turned upright by the file's orientation before their size is taken: a
        // photo stored as 4000 x 3000 and turned by a quarter reports 3000 x 4000.
        QImage pic =
            exiforientation::upright(forQt ? imgcodecs::loadWithFreeImage(FileName, fif, false) : std::move(decoded),
                                     exiforientation::ofFile(FileName));
        if (pic.isNull())
            vbRaise(vb::errInvalidPicture);
        // Every road tells a thumbnail caller the image's own size.
        if (loadAs == 2) {
            actualWidth = pic.width();
            actualHeight = pic.height();
        }

        trap.step(6);
        if (loadAs == 0)
            return pic;
        return fncResizeStdPicture(pic, loadAs, FixedWidth, FixedHeight, BackColor);
    } catch (...) {
        int32_t number = 0;
        QString description;
        // Reduces whatever was thrown to an error number, so one switch serves every kind of
        // exception.
        describeException(std::current_exception(), number, description);
        switch (number) {
        case vb::errOverflow:
        case -2:
        case static_cast<int32_t>(0x80020009):
        case vb::errInvalidPicture: return {};
        // This number ends the whole program, whichever call in the try block raised it. A loader
        // added above must not let an ordinary missing image surface as errFileNotFound.
        case vb::errFileNotFound: {
            const QString title = defaultMessageTitle();
            MsgBox(QStringLiteral("An application library file is either corrupted/not registered!\n"
                                  "Please re-install %1 by running repair from Add/Remove programs under "
                                  "Control Panel.")
                       .arg(title),
                   vbmsg::vbCritical, title);
            // Runs before std::exit, which does not unwind the stack: destructors of local objects
            // in the callers will not run.
            if (g_libraryMissing)
                g_libraryMissing();
            std::exit(1);
        }
        // Unexpected errors are reported and still answered with a null image, which keeps
        // exceptions away from the caller.
        default: trap.report(std::current_exception()); return {};
        }
    }
}
