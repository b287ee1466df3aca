#pragma once
// The imaging control: one widget that shows its current image and offers every Img... member of the
// program. Each family of members lives in its own class and file; this class only joins them and paints.
#include "ImgAcquire.h"
#include "ImgDocuments.h"
#include "ImgMergeText.h"
#include "ImgMetadata.h"
#include "ImgPixels.h"
#include "ImgPrinting.h"
#include "ImgView.h"
#include <QWidget>

class ImageBox : public QWidget,
                 public ImgView,
                 public ImgDocuments,
                 public ImgMetadata,
                 public ImgPrinting,
                 public ImgPixels,
                 public ImgMergeText,
                 public ImgAcquire {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);
    ~ImageBox() override;

    // The host's free text; the main window keeps the shown file's path here.
    QString Tag;

    void imageChanged() override;
    void afterLoad(const QString& path, int page) override;
    void afterSave(const QString& path) override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
