#pragma once
// The core members of the imaging control: the current image (load, save, hand over as a picture,
// snapshots), how it is shown (fit to the box or a zoom, the shown size) and the overlay drawn over the
// shown picture. Works without the widget: the view box size comes from viewBoxSize(), which the widget
// answers with its own size (and a test with setViewBoxSize).
//
// Members that fail raise VbError; an image that cannot be read or written raises &H8000FFFF.
#include "platform/imagebox/state/ImageState.h"
#include <QDateTime>
#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QVariant>
#include <cstdint>
#include <vector>

// The opaque value of ImgExportVariant(2): the image (shared, never copied until one side changes it),
// its metadata and where it came from.
struct ImageSnapshot {
    QImage image;
    ImageMetadata metadata;
    QString loadedFile;
    int loadedPage = 0;
    bool pixelsTurned = false;  // turned upright from the file's EXIF Orientation
    // The untouched JPEG source and the file's size and time when the snapshot was taken; restored only
    // while the file is still the same.
    QString untouchedJpeg;
    qint64 sourceSize = -1;
    QDateTime sourceTime;
};
Q_DECLARE_METATYPE(ImageSnapshot)

class QWidget;

class ImgView : public virtual ImageState {
public:
    // --- the current image
    bool ImgHasImage() const { return hasImage(); }
    int32_t ImgWidth() const { return imageSize().width(); }
    int32_t ImgHeight() const { return imageSize().height(); }
    // Bits per pixel: 1 bilevel, 8 grey or palette, 24 colour, 32 colour with transparency; 0 without image.
    int32_t ImgColorDepth() const;
    // The control holds no image, no metadata and no overlay any more.
    void ImgClear();

    // Page that ImgLoadFile reads from a multipage file, first page 1.
    int32_t ImgPageIndex = 1;
    // Reads the file (by its lower-case extension: tiff, tif, jpeg, jpg, psd, bmp, pcx, gif, png) into
    // the control. A JPEG stays undecoded until its pixels are needed.
    void ImgLoadFile(const QString& path);
    // Pages of a file on disk (1 for a single image); the current image is not touched.
    int32_t ImgFilePageCount(const QString& path) const;

    // The current image as a picture, and a picture taken as the current image (raises 481 for none).
    QImage ImgBitmapHandle() const;
    void ImgBitmapHandle(const QImage& picture);
    QImage ImgPicture() const { return ImgBitmapHandle(); }

    // Colour (0x00BBGGRR) of an image pixel; coordinates outside the image are moved onto its edge;
    // 0 without image.
    uint32_t ImgPixelColor(int32_t x, int32_t y) const;
    // Fill colour (0x00BBGGRR) for what rotations, crops and canvas growth uncover.
    uint32_t ImgBackColor = 0xFFFFFF;
    // Quality of JPEG files that ImgSaveFile writes, 0 to 100.
    int32_t ImgJpegQuality = 75;

    // Writes the current image to a file in the format its extension names: bmp, jpg/jpeg/jpe, png,
    // gif, psd, tif/tiff (with ImgColorFormat and ImgTiffCompression), pdf through saveAsDocument.
    // The overlay is never part of it. An existing file is replaced only once the new one is complete.
    void ImgSaveFile(const QString& path);
    // The control's own save dialog (through the interaction seam): the formats ImgSaveFile writes and,
    // for JPEG, the quality, which becomes ImgJpegQuality. Saves the current image and says so when that
    // fails; false when nothing was saved (no image, cancelled, refused to replace, failed).
    bool ImgSaveAsDialog(QWidget* owner = nullptr);

    // Snapshots: code 2 is the only format; anything else raises 5, a foreign value 13.
    QVariant ImgExportVariant(int32_t code) const;
    void ImgImportVariant(int32_t code, const QVariant& value);

    // --- how the image is shown
    // Fit: the image shrunk, keeping its proportions, to the view box (a smaller image keeps its size).
    bool ImgFitToView() const { return m_fit; }
    void ImgFitToView(bool fit);
    // Display scale in percent; setting it shows the image at that scale and leaves fit mode.
    double ImgZoom() const;
    void ImgZoom(double percent);
    // Shown size of the image in view pixels, computed from the current box size at once.
    int32_t ImgViewWidth() const { return viewSize().width(); }
    int32_t ImgViewHeight() const { return viewSize().height(); }
    QSize viewSize() const;

    // --- overlay over the shown picture, in view pixels
    // Drawing mode and line style (0 solid, 1 dotted, 2 dashed) of the rectangles drawn from now on.
    int32_t ImgDrawMode = 13;
    int32_t ImgDrawStyle = 0;
    // Draws an outline from (x1, y1) to (x2, y2), right and bottom edges excluded; drawing the same
    // outline again removes it, as an inverting pen would.
    void ImgDrawRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    struct OverlayRect {
        int32_t left, top, right, bottom;  // right and bottom excluded
        int32_t style;
        int32_t mode;
    };
    const std::vector<OverlayRect>& overlay() const { return m_overlay; }

    // Whether the next pixel operation works on the marked region only.
    bool ImgUseSelection = false;
    // Set by the host once it has prepared the view's drawing defaults.
    bool ImgViewSetupFlag = false;

    // Size of the view box for a control without a widget.
    void setViewBoxSize(QSize size);

protected:
    // The box in which the image is fitted: the widget's current size.
    virtual QSize viewBoxSize() const { return m_viewBox; }
    // The shown picture or the overlay changed: the widget repaints.
    virtual void viewChanged() {}

private:
    void takeImage(QImage img, const QString& file, int page);

    bool m_fit = false;
    double m_zoom = 100;
    QSize m_viewBox{0, 0};
    std::vector<OverlayRect> m_overlay;
};
