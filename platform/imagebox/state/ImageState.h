#pragma once
// The state that every family of the imaging control's members shares: the current image, its metadata
// and what is known about where it came from. Each family is a class of its own that derives virtually
// from this one, so a family can be built and tested without the widget; ImageCore joins them.
//
// A JPEG may be loaded "pending": its file and header are kept and its pixels are decoded only when
// something needs them. Until then (and until something changes the pixels) the document writers can
// embed the file's own bytes. Read pixels through pixels(), change them through mutablePixels() or
// setImage(); both decode a pending JPEG first. Mirrors, quarter turns and crops wait on a pending JPEG
// (deferTurnStep) and are played on its pixels when they are decoded (PendingTurn.h).
#include "platform/imagebox/state/ImageMetadata.h"
#include "platform/imagebox/state/PendingTurn.h"
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>

class ImageState {
public:
    virtual ~ImageState();

    bool hasImage() const { return !m_image.isNull() || m_pending; }
    // Upright: a pending JPEG reports the size its pixels will have once turned by its EXIF Orientation.
    QSize imageSize() const { return m_pending ? m_pendingSize : m_image.size(); }
    // The bytes the decoded pixels take now (0 for a pending JPEG, whose pixels are not decoded yet).
    qint64 heldBytes() const { return m_pending ? 0 : qint64(m_image.sizeInBytes()); }
    // True while the image is a JPEG whose pixels are not decoded yet.
    bool isPendingJpeg() const { return m_pending; }

    // The pixels (decodes a pending JPEG). Null image when the control holds none.
    const QImage& pixels() const;
    // The pixels for changing them; the image stops being an untouched copy of its file.
    QImage& mutablePixels();
    // Replaces the image; metadata and source stay unless the caller changes them.
    void setImage(QImage img);
    // Empties the control: no image, no metadata, no source.
    void clearImage();

    // Pending JPEG: the file, its pixel size as stored and its dots per inch (0 when unknown), and the
    // EXIF Orientation by which its pixels are turned upright when decoded.
    void setPendingJpeg(const QString& path, QSize size, double dpiX, double dpiY, int orientation = 1);
    // True when the current pixels were turned upright from their file's stored orientation: metadata
    // written with them then says Orientation 1. A new load or clearImage resets it.
    bool pixelsTurned() const { return m_turned; }
    void setPixelsTurned(bool turned) { m_turned = turned; }
    // The JPEG file whose bytes are exactly the current image ("" when the image was decoded and changed,
    // or did not come from a JPEG file untouched).
    QString untouchedJpegSource() const { return m_untouchedJpeg; }
    void setUntouchedJpegSource(const QString& path) { m_untouchedJpeg = path; }
    // A mirror, quarter turn or crop inside the picture of a pending JPEG waits with it (the image stops
    // being its file's bytes); false when the pixels are decoded already and the caller changes them.
    bool deferTurnStep(const PendingTurnStep& step);
    // The JPEG file the current image still is up to the steps waiting on it ("" when neither pending nor
    // untouched), and those steps (none once decoded).
    QString jpegBytesSource() const { return m_pending ? m_pendingPath : m_untouchedJpeg; }
    const std::vector<PendingTurnStep>& pendingTurnSteps() const { return m_steps; }
    // Tells the current JPEG and its waiting steps apart from any other image ("" when there is none).
    QString jpegBytesKey() const;

    // Resolution of the current image in dots per inch (0 when unknown).
    double dpiX() const;
    double dpiY() const;

    ImageMetadata metadata;
    // Colour format and TIFF compression with which TIFF pages are written (single-page saves and the
    // document members alike); the codes are the program's option codes, passed unchanged:
    // colour format 0 "24 bit", 1 "256 Color", 2 "256 Grayscale", 3 "16 Color", 4 "16 Grayscale",
    // 5 "Mono", 6 "Mono BW"; compression 0 "None", 1 "PackBits (RLE)", 2 "CCITT Group 4".
    int32_t ImgColorFormat = 0;
    int32_t ImgTiffCompression = 0;
    // File the current image was loaded from ("" when made in memory) and its page (0-based).
    QString loadedFile;
    int loadedPage = 0;

    // Called after a member replaced or changed the current image; the widget repaints and refits.
    virtual void imageChanged() {}
    // Called after a file was loaded into the control / after the current image was saved to a file.
    // Only the joined class (ImageCore) overrides them, to let the metadata family read or write.
    virtual void afterLoad(const QString& /*path*/, int /*page*/) {}
    virtual void afterSave(const QString& /*path*/) {}
    // Saving the current image into a document format (PDF): ImgSaveFile hands such paths here. The
    // joined class lets the documents family write it; true when written, false when nobody can.
    virtual bool saveAsDocument(const QString& /*path*/) { return false; }
    // Saving the current image as a single-page TIFF: the joined class lets the documents family write
    // it with the rules of its document pages; false leaves it to the control's own TIFF writer.
    virtual bool saveAsSinglePageTiff(const QString& /*path*/) { return false; }

private:
    void decodePending() const;

    mutable QImage m_image;
    mutable bool m_pending = false;
    mutable bool m_densityUnknown = false;  // decoded from a pending JPEG that gave no resolution, unchanged
    QSize m_pendingSize;
    double m_pendingDpiX = 0;
    double m_pendingDpiY = 0;
    int m_pendingOrientation = 1;
    mutable std::vector<PendingTurnStep> m_steps;
    bool m_turned = false;
    QString m_pendingPath;
    QString m_untouchedJpeg;
};
