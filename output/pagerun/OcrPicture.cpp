/*
 * Chooses the picture the text recogniser reads of a page and predicts its size. ocrPictureOf
 * tries greyJpeg on the box's untouched JPEG, then a full Qt decode of that file, and last the
 * box's own pixels. ocrPictureBytes makes similar header tests without decoding, so the two should
 * change together.
 */
#include "output/pagerun/OcrPicture.h"
#include "output/pagerun/PagePipeline.h"
#include "platform/imagebox/control/ImageCore.h"
#include "platform/imagebox/documents/JpegInfo.h"
#include "platform/imagebox/state/PixelLimit.h"
#include <QFile>
#include <QImageReader>
#include <turbojpeg.h>

namespace pagerun {

QImage greyJpeg(const QString& path)
{
    JpegInfo info;
    if (!jpeginfo::read(path, info) || info.orientation != 1 || info.components == 4)
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    tjhandle tj = tjInitDecompress();
    if (!tj)
        return {};
    QImage grey;
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    if (tjDecompressHeader3(tj, bytes, static_cast<unsigned long>(data.size()), &w, &h, &subsampling, &colorspace) == 0
        && w == info.width && h == info.height && w > 0 && h > 0 && qint64(w) * h <= imgpixels::kMaxPixels
        && colorspace != TJCS_CMYK && colorspace != TJCS_YCCK) {
        // Grayscale8 rows are padded to four bytes, so bytesPerLine() is passed as the pitch: 2550
        // pixels take 2552 bytes.
        grey = QImage(w, h, QImage::Format_Grayscale8);
        if (grey.isNull()
            || tjDecompress2(tj, bytes, static_cast<unsigned long>(data.size()), grey.bits(), w,
                             int(grey.bytesPerLine()), h, TJPF_GRAY, 0)
                   != 0)
            grey = QImage();
    }
    tjDestroy(tj);
    return grey;
}

QImage ocrPictureOf(const ImageCore& box)
{
    const QString jpeg = box.untouchedJpegSource();
    if (!jpeg.isEmpty()) {
        QImage picture = greyJpeg(jpeg);
        if (picture.isNull()) {
            QImageReader reader(jpeg);
            reader.setAutoTransform(true);
            picture = reader.read();
        }
        // Word boxes are found in this picture's pixels, so a picture of another size than the
        // box's image is dropped.
        if (!picture.isNull() && picture.size() == box.imageSize())
            return picture;
    }
    return box.pixels();
}

qint64 ocrPictureBytes(const QString& path, bool decodedAnyway)
{
    JpegInfo info;
    // A 2550 by 3300 page counts 8,415,000 bytes here, a quarter of what it takes decoded at four
    // bytes a pixel.
    if (!decodedAnyway && jpeginfo::read(path, info) && info.embeddable() && info.orientation == 1
        && info.components != 4)
        return qint64(info.width) * info.height;
    return estimatedPixelBytes(path);
}
}  // namespace pagerun
