#include "mainwindow/layout/WindowLayout.h"
#include <QString>
#include <cmath>

namespace mainlayout {

Layout detect(bool splMainHasLeftTop, bool splViewHasLeftTop, bool splViewHasRightBottom)
{
    if (!splViewHasLeftTop && !splMainHasLeftTop)
        return Layout::Edit;
    if (!splViewHasLeftTop && !splViewHasRightBottom)
        return Layout::PreviewWithoutMetadata;
    return Layout::Explorer;
}

QSize minimumOuterSize() { return QSize(kMinimumWidthTwips / 15, kMinimumHeightTwips / 15); }

QSize snapToMinimum(QSize outer)
{
    const QSize m = minimumOuterSize();
    if (outer.width() * 15 < kMinimumWidthTwips)
        outer.setWidth(m.width());
    if (outer.height() * 15 < kMinimumHeightTwips)
        outer.setHeight(m.height());
    return outer;
}

BrowsePane browsePane(int W, int H, int captionHeight, int T)
{
    BrowsePane p;
    p.lblBrowse = QRect(0, 0, W, captionHeight);
    p.tbsBrowse = QRect(2, captionHeight, W - 2, H - captionHeight);
    p.picFileSystem = QRect(4, p.tbsBrowse.top() + T + 5, p.tbsBrowse.width() - 6, p.tbsBrowse.height() - T - 8);
    p.ftvBrowse = QRect(0, 0, p.picFileSystem.width(), p.picFileSystem.height());
    p.lvEdit = p.picFileSystem;
    return p;
}

MetadataPane metadataPane(int W, int H, int captionHeight, int T)
{
    MetadataPane p;
    p.lblMetadata = QRect(0, 0, W, captionHeight);
    // The tab strip leaves the bar column and a gap of 2 free, so no button is cut by the pane's edge.
    p.tbsMetadata = QRect(0, captionHeight, W - kMetadataBarWidth - 2, H - captionHeight);
    p.barLeft = W - kMetadataBarWidth;
    p.lvExif = QRect(2, p.tbsMetadata.top() + T + 4, p.tbsMetadata.width() - 6, p.tbsMetadata.height() - T - 8);
    p.lvIPTC = p.lvExif;
    return p;
}

FolderPane folderPane(int W, int H, int captionHeight)
{
    FolderPane p;
    p.lblFolder = QRect(0, 0, W, captionHeight);
    p.lvFolder = QRect(2, captionHeight, W - 2, H - captionHeight - 2);
    return p;
}

BasketPane basketPane(int W, int H, int captionHeight, const QRect& bar)
{
    BasketPane p;
    p.lblQueue = QRect(0, 0, W, captionHeight);
    p.lvPages = QRect(bar.left() + bar.width(), bar.top() + 2, W - bar.width() - 12, H - captionHeight - 2);
    return p;
}

PreviewPane previewPane(Layout layout, const PreviewIn& in)
{
    PreviewPane p;
    switch (layout) {
    case Layout::Edit:
        p.setSplitters = true;
        p.splRight = QRect(QPoint(0, 0), in.splMain);
        p.splView = QRect(QPoint(0, 0), in.splRight);
        p.setPicView = true;
        p.picView = QRect(QPoint(0, 0), in.client);
        p.PicViewImage = QRect(0, in.B, in.W - in.V - in.ebWidth, in.H - in.B - in.S);
        break;
    case Layout::PreviewWithoutMetadata:
        p.setPicView = true;
        p.picView = QRect(QPoint(0, 0), in.splView);
        p.PicViewImage = QRect(0, in.B, in.W - in.V - 10, in.H - in.B - in.S);
        break;
    case Layout::Explorer: p.PicViewImage = QRect(1, in.B + 1, in.W - in.V - 1, in.H - in.B - in.S - 2); break;
    }
    const QRect& v = p.PicViewImage;
    p.vsbView = QRect(v.left() + v.width(), v.top(), in.V, v.height());
    p.hsbView = QRect(v.left(), v.top() + v.height(), v.width(), in.S);
    if (layout == Layout::Edit) {
        p.ebVisible = true;
        p.eb = QRect(p.vsbView.left() + in.V, v.top(), in.ebWidth, v.height());
    }
    return p;
}

PreviewPane previewPaneFor(Layout layout, PreviewIn in)
{
    if (layout == Layout::Edit) {
        in.W = in.client.width();
        in.H = in.client.height();
    } else if (layout == Layout::PreviewWithoutMetadata) {
        in.W = in.splView.width();
        in.H = in.splView.height();
    }
    return previewPane(layout, in);
}

QString zoomText(double zoomPercent)
{
    if (!std::isfinite(zoomPercent))
        return {};
    const double r = std::nearbyint(zoomPercent);  // the default rounding mode is half to even
    if (r < -32768 || r > 32767)
        return {};
    return QString::number(int(r)) + QLatin1Char('%');
}
}
