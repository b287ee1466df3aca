#pragma once
// The imaging control without a widget: every Img... family joined around one current image. Plain page
// work (writers, tasks, intake, printing, builders) takes an ImageCore; ImageBox is the widget that shows
// one. Without a widget the view box is whatever setViewBoxSize last gave (0 x 0 at first).
#include "platform/imagebox/acquire/ImgAcquire.h"
#include "platform/imagebox/documents/ImgDocuments.h"
#include "platform/imagebox/mergetext/ImgMergeText.h"
#include "platform/imagebox/metadata/ImgMetadata.h"
#include "platform/imagebox/pixels/ImgPixels.h"
#include "platform/imagebox/printing/ImgPrinting.h"
#include "platform/imagebox/view/ImgView.h"
#include <QSize>
#include <QString>

class ImageCore : public ImgView,
                  public ImgDocuments,
                  public ImgMetadata,
                  public ImgPrinting,
                  public ImgPixels,
                  public ImgMergeText,
                  public ImgAcquire {
public:
    ImageCore();
    ~ImageCore() override;
    ImageCore(const ImageCore&) = delete;
    ImageCore& operator=(const ImageCore&) = delete;

    // The host's free text; the main window keeps the shown file's path here.
    QString Tag;

    // The box the image is fitted in. A widget resizes itself to it; a core only keeps the size.
    QSize boxSize() const { return viewBoxSize(); }
    virtual void resizeBox(QSize size) { setViewBoxSize(size); }

    void afterLoad(const QString& path, int page) override;
    void afterSave(const QString& path) override;
    // Single-page TIFF saves follow the rules of document pages.
    bool saveAsSinglePageTiff(const QString& path) override;

protected:
    uint32_t backColor() const override { return ImgBackColor; }
    void usePreparedScan(std::shared_ptr<const PreparedPdfPage> pdf,
                         std::shared_ptr<const PreparedTiffPage> tiff) override
    {
        usePreparedPdfPage(std::move(pdf));
        usePreparedTiffPage(std::move(tiff));
    }
};
