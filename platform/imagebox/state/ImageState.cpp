/*
 * Holds the current image either as decoded pixels or as a JPEG path with steps waiting on it, and
 * moves from the second form to the first on demand. setPendingJpeg starts the waiting form,
 * deferTurnStep adds to it, and pixels or mutablePixels ends it through decodePending, which is
 * const and so works on mutable members. Replacing or clearing the image drops the waiting form
 * without decoding it.
 */
#include "platform/imagebox/state/ImageState.h"
#include "platform/imagebox/state/ExifOrientation.h"
#include <QImageReader>

ImageState::~ImageState() = default;

void ImageState::decodePending() const
{
    if (!m_pending)
        return;
    // Cleared before the read, so a file that no longer decodes leaves a null image and is not
    // tried again.
    m_pending = false;
    QImageReader reader(m_pendingPath);
    // The kept orientation is applied by upright; letting the reader apply it as well would turn
    // the pixels twice.
    reader.setAutoTransform(false);
    m_image = exiforientation::upright(reader.read(), m_pendingOrientation);
    if (!m_image.isNull() && m_pendingDpiX > 0) {
        // Dots per inch become dots per metre: 300 / 0.0254 rounds to 11811.
        m_image.setDotsPerMeterX(qRound(m_pendingDpiX / 0.0254));
        m_image.setDotsPerMeterY(qRound(m_pendingDpiY / 0.0254));
    }
    m_image = pendingturn::played(std::move(m_image), m_steps);
    m_steps.clear();
    // The reader's default resolution is no knowledge: the file's pixels keep the unknown resolution they
    // had pending, whether or not something decoded them first (a worker, say).
    m_densityUnknown = !m_image.isNull() && m_pendingDpiX <= 0;
}

const QImage& ImageState::pixels() const
{
    decodePending();
    return m_image;
}

QImage& ImageState::mutablePixels()
{
    decodePending();
    m_untouchedJpeg.clear();
    m_densityUnknown = false;
    return m_image;
}

void ImageState::setImage(QImage img)
{
    m_pending = false;
    m_steps.clear();
    m_densityUnknown = false;
    m_untouchedJpeg.clear();
    m_image = std::move(img);
}

void ImageState::clearImage()
{
    m_pending = false;
    m_steps.clear();
    m_densityUnknown = false;
    m_untouchedJpeg.clear();
    m_image = QImage();
    m_turned = false;
    metadata.clear();
    loadedFile.clear();
    loadedPage = 0;
}

void ImageState::setPendingJpeg(const QString& path, QSize size, double dpiX, double dpiY, int orientation)
{
    m_image = QImage();
    m_pending = true;
    m_densityUnknown = false;
    m_pendingPath = path;
    m_pendingOrientation = orientation;
    m_steps.clear();
    m_turned = orientation > 1 && orientation <= 8;
    m_pendingSize = exiforientation::uprightSize(size, orientation);
    // The resolution follows the pixels' axes: a quarter turn swaps it too.
    const bool quarter = orientation >= 5 && orientation <= 8;
    // With orientation 6, a stored 300 by 150 dpi is kept as 150 by 300.
    m_pendingDpiX = quarter ? dpiY : dpiX;
    m_pendingDpiY = quarter ? dpiX : dpiY;
    m_untouchedJpeg = path;
}

bool ImageState::deferTurnStep(const PendingTurnStep& step)
{
    if (!m_pending)
        return false;
    // m_pendingSize already reflects the earlier steps, so the crop is measured against the
    // picture they leave. A refused crop changes nothing and the JPEG stays pending.
    if (step.kind == PendingTurnStep::Crop && !QRect(QPoint(0, 0), m_pendingSize).contains(step.rect))
        return false;
    m_steps.push_back(step);
    m_pendingSize = pendingturn::sizeAfter(m_pendingSize, step);
    m_untouchedJpeg.clear();
    return true;
}

QString ImageState::jpegBytesKey() const
{
    const QString path = jpegBytesSource();
    return path.isEmpty() ? QString() : path + QLatin1Char('|') + pendingturn::keyOf(m_steps);
}

double ImageState::dpiX() const
{
    if (m_pending || m_densityUnknown)
        return m_pendingDpiX;
    return m_image.isNull() ? 0 : m_image.dotsPerMeterX() * 0.0254;
}

double ImageState::dpiY() const
{
    if (m_pending || m_densityUnknown)
        return m_pendingDpiY;
    return m_image.isNull() ? 0 : m_image.dotsPerMeterY() * 0.0254;
}
