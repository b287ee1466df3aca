/*
 * Describes and carries out the steps that wait on an undecoded JPEG. sizeAfter follows the size
 * without pixels, played applies the same steps in order to the decoded picture, and keyOf turns
 * the list into text. The three must agree on what each kind of step means, or the size reported
 * before decoding would differ from the pixels that follow.
 */
#include "platform/imagebox/state/PendingTurn.h"
#include <QTransform>
#include <cstring>

namespace pendingturn {

QSize sizeAfter(QSize size, const PendingTurnStep& step)
{
    switch (step.kind) {
    case PendingTurnStep::Mirror: return size;
    // An odd number of quarter turns swaps the sides: 640x480 after 1 or 3 is 480x640, after 2 it
    // is unchanged.
    case PendingTurnStep::Turn: return step.quarters % 2 ? size.transposed() : size;
    case PendingTurnStep::Crop: return step.rect.size();
    }
    return size;
}

void widenTo32(QImage& img)
{
    const auto f = img.format();
    if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32)
        return;
    img.convertTo(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

QImage played(QImage img, const std::vector<PendingTurnStep>& steps)
{
    if (steps.empty() || img.isNull())
        return img;
    // Needed before any step, since the crop below counts 4 bytes for each pixel.
    widenTo32(img);
    for (const PendingTurnStep& s : steps) {
        switch (s.kind) {
        case PendingTurnStep::Mirror: img.mirror(s.leftRight, !s.leftRight); break;
        case PendingTurnStep::Turn:
            // A positive angle turns clockwise in Qt's downward y axis, hence the minus sign for
            // counter-clockwise quarters.
            if (s.quarters != 0)
                img = img.transformed(QTransform().rotate(-90.0 * s.quarters));
            break;
        case PendingTurnStep::Crop: {
            // As ImgCropRect makes it: a new picture of the same format and resolution, rows copied in.
            QImage out(s.rect.size(), img.format());
            // A crop outside the picture gives a null image, because copying its rows would read
            // beyond the pixels.
            if (out.isNull() || !img.rect().contains(s.rect))
                return {};
            out.setDotsPerMeterX(img.dotsPerMeterX());
            out.setDotsPerMeterY(img.dotsPerMeterY());
            const size_t bytes = size_t(s.rect.width()) * 4;
            for (int y = 0; y < s.rect.height(); ++y)
                std::memcpy(out.scanLine(y), img.constScanLine(s.rect.top() + y) + size_t(s.rect.left()) * 4, bytes);
            img = std::move(out);
            break;
        }
        }
        if (img.isNull())
            return img;
    }
    return img;
}

QString keyOf(const std::vector<PendingTurnStep>& steps)
{
    QString key;
    // The order of the steps stays in the text: a left-right mirror, one quarter turn and a crop
    // give "h;t1;c0,0,100,50;".
    for (const PendingTurnStep& s : steps) {
        switch (s.kind) {
        case PendingTurnStep::Mirror: key += s.leftRight ? QStringLiteral("h;") : QStringLiteral("v;"); break;
        case PendingTurnStep::Turn: key += QStringLiteral("t%1;").arg(s.quarters); break;
        case PendingTurnStep::Crop:
            key += QStringLiteral("c%1,%2,%3,%4;")
                       .arg(s.rect.left())
                       .arg(s.rect.top())
                       .arg(s.rect.width())
                       .arg(s.rect.height());
            break;
        }
    }
    return key;
}

}  // namespace pendingturn
