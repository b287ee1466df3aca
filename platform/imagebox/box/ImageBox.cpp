#include "ImageBox.h"
#include <QPainter>

ImageBox::ImageBox(QWidget* parent) : QWidget(parent) {}

ImageBox::~ImageBox() = default;

void ImageBox::imageChanged() { update(); }

void ImageBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (!image.isNull())
        p.drawImage(QPoint(0, 0), image);
}
