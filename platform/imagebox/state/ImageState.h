#pragma once
// The state that every family of the imaging control's members shares: the current image and what is
// known about where it came from. Each family is a class of its own that derives virtually from this one,
// so a family can be built and tested without the widget; ImageBox puts them together.
#include <QImage>
#include <QString>

class ImageState {
public:
    virtual ~ImageState();

    // The current image; null when the control holds none.
    QImage image;
    // File the current image was loaded from ("" when made in memory) and its page (0-based).
    QString loadedFile;
    int loadedPage = 0;

    // Called after a member replaced or changed the current image; the widget repaints and refits.
    virtual void imageChanged() {}
};
