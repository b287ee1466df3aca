#include "ImageBox.h"
#include <QPainter>

ImageBox::ImageBox(QWidget* parent) : QWidget(parent) {}

ImageBox::~ImageBox() = default;

void ImageBox::imageChanged() { update(); }

void ImageBox::afterLoad(const QString& path, int page) { metadataAfterLoad(path, page); }

void ImageBox::afterSave(const QString& path) { metadataAfterSave(path); }

void ImageBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (hasImage())
        p.drawImage(QPoint(0, 0), pixels());
}
