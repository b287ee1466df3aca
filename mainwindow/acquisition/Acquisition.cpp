/*
 * Takes a screen grab or a scanned page's file through the preview box into the basket. A capture
 * is placed in the box, saved to a new file and then joins the scan route in
 * basketAndShowAcquired, which adds the row and updates the basket count, the shown file and the
 * metadata lists. The box must hold the picture before that call, since the row takes its width
 * and height from it. Both routes keep a step number that tells the error handler how far they
 * got.
 */
#include "mainwindow/acquisition/Acquisition.h"
#include "core/Interaction.h"
#include "core/VbError.h"
#include "foundation/errors/ErrorReport.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/acquisition/fCaptureRectangle.h"
#include "mainwindow/acquisition/frmCapture.h"
#include "mainwindow/acquisition/frmTwain.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/screengrab/modCapture.h"
#include "output/basket/BasketEntry.h"
#include "sources/acquisition/AcquiredBasketRow.h"
#include "sources/acquisition/AcquiredFiles.h"
#include "foundation/files/FileHelpers.h"
#include <QWidget>

AcquisitionHost::~AcquisitionHost() = default;

Acquisition::Acquisition(AcquisitionControls controls, AcquisitionHost& host) : m_c(controls), m_host(host) {}

Acquisition::~Acquisition()
{
    // A dialog that Qt has already destroyed reads as null through its QPointer, so it is not
    // deleted twice.
    delete m_capture.data();
    delete m_picker.data();
}

QSize Acquisition::thumbSize() const
{
    // The live settings win only when both pointers are set; otherwise the fixed size applies.
    if (m_c.thumbWidth && m_c.thumbHeight)
        return {*m_c.thumbWidth, *m_c.thumbHeight};
    return m_c.thumbSize;
}

void Acquisition::subShowCapture()
{
    if (!m_capture)
        m_capture = new frmCapture(*this, m_c.mainWindow);
    m_capture->showModal();
}

void Acquisition::subShowTwain()
{
    frmTwain dialog(*this);
    ui().execModal(dialog);
}

void Acquisition::unloadCaptureDialog()
{
    if (m_capture)
        m_capture->deleteLater();
    m_capture = nullptr;
}

fCaptureRectangle* Acquisition::fncRegionPicker()
{
    if (!m_picker)
        m_picker = new fCaptureRectangle(*this);
    return m_picker;
}

void Acquisition::unloadRegionPicker()
{
    if (m_picker)
        m_picker->deleteLater();
    m_picker = nullptr;
}

void Acquisition::subRestoreMainWindow()
{
    if (QWidget* w = m_c.mainWindow) {
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        w->show();
    }
    m_host.relayout();
}

void Acquisition::capturePicture(int16_t wnd, const QImage& picture)
{
    QImage grab;
    if (wnd == 0)
        grab = modCapture::fncCaptureScreen();
    else if (wnd == 1) {
        const QSize size = modCapture::screenSize();
        grab = modCapture::fncCaptureWindowArea(0, 0, 0, size.width(), size.height());
    } else if (wnd == 2)
        grab = picture;
    // A wnd other than 0, 1 or 2 also ends here, as grab is then never filled. The window is
    // restored on this path too.
    if (grab.isNull()) {
        MsgBox(QStringLiteral("There was an internal error! Please try again!"), vbmsg::vbInformation,
               QStringLiteral("INTERNAL ERROR!"), m_c.mainWindow);
        subRestoreMainWindow();
        return;
    }
    ImageBox& box = *m_c.ibMain;
    box.ImgCaptureFlag = false;
    box.ImgBitmapHandle(grab);
    box.ImgJpegQuality = 100;
    m_host.storeOriginalImage(box.ImgExportVariant(2));
    subAddCaptureToBasket();
    subRestoreMainWindow();
}

void Acquisition::subAddCaptureToBasket()
{
    const QString refused = acquiredfiles::fncCheckFileStem(CaptureSettings.GenericName);
    // Checked before a file is created: a refused name leaves the picture in the preview, but no
    // file and no basket row.
    if (!refused.isEmpty()) {
        MsgBox(refused, vbmsg::vbInformation, {}, m_c.mainWindow);
        return;
    }
    ImageBox& box = *m_c.ibMain;
    QString path;
    int step = 1;
    try {
        fncAddBackslash(CaptureSettings.folderPath);
        path = acquiredfiles::fncCreateCaptureFile(CaptureSettings.folderPath, CaptureSettings.GenericName);
        step = 2;
        try {
            box.ImgSaveFile(path);
        } catch (...) {
            // fncCreateCaptureFile has already claimed this path, so a failed save tidies it up
            // before the same error goes on to the outer handler.
            acquiredfiles::subRemoveEmptyPlaceholder(path);
            throw;
        }
        step = 3;
        basketAndShowAcquired(path, step, 8);
    } catch (const VbError& e) {
        // An access error means missing permission only at step 1, while the file is being
        // created; from a later step it goes to the general handler. errUnexpected gives the
        // permission message at any step.
        if (e.number() == vb::errUnexpected || (step == 1 && e.number() == vb::errPathFileAccess))
            MsgBox(acquiredfiles::kPermissionMessage, vbmsg::vbInformation, {}, m_c.mainWindow);
        else
            subGlobalErrorHandler(e.description(), e.number(), step, QStringLiteral("frmCapture.subAddItemToBasket"));
    }
}

bool Acquisition::basketAndShowAcquired(const QString& path, int& step, int shownStep)
{
    ImageBox& box = *m_c.ibMain;
    AcquiredBasket target{m_c.lvPages, m_c.ilPages, thumbSize(), FolderSettings.FileSize};
    // A refusal returns before the count, the shown file or the metadata change, and leaves step
    // as it was.
    if (!fncAddAcquiredFileToBasket(target, path, box.ImgWidth(), box.ImgHeight()))
        return false;
    // The basket intake counts the basket in the status bar; a capture or a scanned page does the same,
    // so the count never lags behind the rows.
    subShowBasketCount(m_c.sbMain, *m_c.lvPages);
    // A capture passes 8, so step is 8 while the file is set as shown and 9 while its metadata is
    // read. A scan passes 5, which gives 5 and 6, and its caller continues with 7.
    step = shownStep;
    m_host.setShownFile(path);
    box.Tag = path;
    step = shownStep + 1;
    m_host.clearMetadataLists();
    m_host.readIptcInfo(path);
    return true;
}

void Acquisition::subAddScannedPageToBasket(const QString& tempfile)
{
    ImageBox& box = *m_c.ibMain;
    int step = 1;
    try {
        box.ImgClear();
        box.ImgLoadFile(tempfile);
        step = 2;
        if (!basketAndShowAcquired(tempfile, step, 5))
            return;
        step = 7;
        m_host.relayout();
    } catch (const VbError& e) {
        subGlobalErrorHandler(e.description(), e.number(), step, QStringLiteral("FrmTwain.subAddItemToBasket"));
    }
}
