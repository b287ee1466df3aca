#pragma once
// The main window's acquisition concern: the capture dialog with its region picker and the scanning
// dialog, and what a capture or a scanned page does to the main window (the preview shows it, the basket
// gains its row, the metadata lists follow). Built from the controls it is handed; what belongs to other
// concerns of the window it asks of an AcquisitionHost.
#include "mainwindow/acquisition/fCaptureRectangle.h"
#include "mainwindow/acquisition/frmCapture.h"
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>

class ImageBox;
class ImageList;
class ListView;
class StatusBar;
class QWidget;

class AcquisitionHost {
public:
    virtual ~AcquisitionHost();
    virtual void relayout() {}                                        // subResize
    virtual void clearMetadataLists() {}                              // lvExif and lvIPTC emptied
    virtual void readIptcInfo(const QString& /*path*/) {}             // ReadFileIPTCInfo(ibMain, lvIPTC, path)
    virtual void setShownFile(const QString& /*path*/) {}             // the Tags of PicTiff and ibMain
    virtual void storeOriginalImage(const QVariant& /*snapshot*/) {}  // vntOriginalImage
};

struct AcquisitionControls {
    QWidget* mainWindow = nullptr;  // frmMain
    ImageBox* ibMain = nullptr;
    ListView* lvPages = nullptr;
    ImageList* ilPages = nullptr;
    StatusBar* sbMain = nullptr;          // its "queue" panel counts the basket after every new row
    QSize thumbSize{55, 40};              // FolderThumbWidth x FolderThumbHeight at the time of use
    const int32_t* thumbWidth = nullptr;  // when set, read at every row (the settings may change them)
    const int32_t* thumbHeight = nullptr;
};

class Acquisition {
public:
    Acquisition(AcquisitionControls controls, AcquisitionHost& host);
    ~Acquisition();

    // frmCapture, modal over the main window; returns when it is hidden or closed.
    void subShowCapture();
    // frmTwain, modal without owner; returns when it closes.
    void subShowTwain();

    // A grab taken into the preview and the basket (wnd 0 and 1: the whole screen, 2: the picker's cut,
    // passed as picture). A grab without an image is reported once and changes nothing.
    void capturePicture(int16_t wnd, const QImage& picture = {});
    // A scanned page's file shown in the preview and added to the basket.
    void subAddScannedPageToBasket(const QString& tempfile);
    // The main window maximised, shown and laid out again (the end of every capture road).
    void subRestoreMainWindow();

    // The picker, created on first use (a cancel deletes it).
    fCaptureRectangle* fncRegionPicker();
    // The capture dialog while it is loaded.
    frmCapture* captureDialog() const { return m_capture; }
    void unloadCaptureDialog();
    void unloadRegionPicker();
    const AcquisitionControls& controls() const { return m_c; }

private:
    void subAddCaptureToBasket();
    // Puts the acquired file (loaded in the preview box) in the basket and shows it with its IPTC data;
    // false when the basket refused it. step takes shownStep, then shownStep + 1.
    bool basketAndShowAcquired(const QString& path, int& step, int shownStep);
    QSize thumbSize() const;

    AcquisitionControls m_c;
    AcquisitionHost& m_host;
    QPointer<frmCapture> m_capture;
    QPointer<fCaptureRectangle> m_picker;
};
