/*
 * Prints the current image as one page. ImgPrint() hands the stored settings to the printer, lets
 * the optional dialog change them and reads them back, then works out size and place in device
 * pixels and draws. The setters here refuse a bad value before storing it, so the old one stays,
 * and the settings reach the printer only when ImgPrint() runs.
 */
#include "platform/imagebox/printing/ImgPrinting.h"
#include "core/PrintDialog.h"
#include "core/VbError.h"
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

namespace {
struct PaperCode {
    int code;
    QPageSize::PageSizeId id;
};
// The table is read both ways: by code when settings go to the printer, by id when they come back.
// Code 0 has no entry, so it leaves the printer's page size alone.
const PaperCode kPapers[] = {
    {1, QPageSize::Letter}, {3, QPageSize::Tabloid},     {4, QPageSize::Ledger},
    {5, QPageSize::Legal},  {7, QPageSize::Executive},   {8, QPageSize::A3},
    {9, QPageSize::A4},     {11, QPageSize::A5},         {12, QPageSize::JisB4},
    {13, QPageSize::JisB5}, {20, QPageSize::Comm10E},    {27, QPageSize::DLE},
    {28, QPageSize::C5E},   {34, QPageSize::EnvelopeB5}, {37, QPageSize::EnvelopeMonarch},
    {66, QPageSize::A2},
};

[[noreturn]] void badValue() { vbRaise(vb::errInvalidPropertyValue); }

double unitsPerInch(int units)
{
    switch (units) {
    case printcodes::Centimetres: return 2.54;
    case printcodes::Millimetres: return 25.4;
    case printcodes::Points: return 72.0;
    default: return 1.0;
    }
}
}

ImgPrinting::ImgPrinting() = default;
ImgPrinting::~ImgPrinting() = default;

QPrinter& ImgPrinting::printer()
{
    // The printer is created on first use and then kept, so what a caller sets on it, such as an
    // output file, is still there when ImgPrint() runs.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void ImgPrinting::ImgPrintCopies(int v)
{
    if (v < 1)
        badValue();
    m_copies = v;
}

void ImgPrinting::ImgPrinterIndex(int v)
{
    // There is no upper limit here, because the list of printers is read only when printing.
    if (v < -1)
        badValue();
    m_printerIndex = v;
}

void ImgPrinting::ImgPrintOrientation(int v)
{
    if (v != printcodes::Portrait && v != printcodes::Landscape)
        badValue();
    m_orientation = v;
}

void ImgPrinting::ImgPrintPaperSize(int v)
{
    bool known = v == 0;
    for (const auto& p : kPapers)
        known = known || p.code == v;
    if (!known)
        badValue();
    m_paperSize = v;
}

void ImgPrinting::ImgPrintScale(double v)
{
    // The negated test also refuses NaN; infinity needs the second one.
    if (!(v > 0) || !std::isfinite(v))
        badValue();
    m_scale = v;
}

void ImgPrinting::ImgPrintUnits(int v)
{
    if (v < printcodes::Inches || v > printcodes::Points)
        badValue();
    m_units = v;
}

void ImgPrinting::applySettings()
{
    QPrinter& p = printer();
    const QStringList names = QPrinterInfo::availablePrinterNames();
    // Only an index inside the current list names a printer, and not when output goes to a file.
    if (m_printerIndex >= 0 && m_printerIndex < names.size() && p.outputFileName().isEmpty())
        p.setPrinterName(names[m_printerIndex]);
    p.setCopyCount(m_copies);
    p.setPageOrientation(m_orientation == printcodes::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    for (const auto& paper : kPapers)
        if (paper.code == m_paperSize)
            p.setPageSize(QPageSize(paper.id));
    p.setDocName(m_docName);
}

void ImgPrinting::takeSettingsBack()
{
    QPrinter& p = printer();
    m_copies = std::max(1, p.copyCount());
    m_orientation =
        p.pageLayout().orientation() == QPageLayout::Landscape ? printcodes::Landscape : printcodes::Portrait;
    const QPageSize::PageSizeId id = p.pageLayout().pageSize().id();
    // A paper without a code in the table leaves m_paperSize as it was.
    for (const auto& paper : kPapers)
        if (paper.id == id)
            m_paperSize = paper.code;
    if (p.outputFileName().isEmpty()) {
        const qsizetype i = QPrinterInfo::availablePrinterNames().indexOf(p.printerName());
        // A setting of -1 stays -1 when the dialog ends on the default printer or on one not in
        // the list; otherwise the chosen printer's position is stored.
        m_printerIndex = (i < 0 || p.printerName() == QPrinterInfo::defaultPrinterName()) && m_printerIndex < 0
                             ? -1
                             : static_cast<int>(i);
    }
}

int ImgPrinting::ImgPrint()
{
    if (!hasImage())
        vbRaise(vb::errUnexpected, QStringLiteral("There is no image to print"));
    applySettings();
    QPrinter& p = printer();
    if (m_showDialog) {
        if (!askPrintDialog(p, QStringLiteral("Print")))
            return 0;
        takeSettingsBack();
        p.setDocName(m_docName);
    }

    const QImage& img = pixels();
    const double res = p.resolution();
    // The painter's origin is the corner of the printable area, so the rectangle is moved to (0,
    // 0) to share its coordinates.
    const QRectF area = p.pageLayout()
                            .paintRectPixels(static_cast<int>(res))
                            .translated(-p.pageLayout().paintRectPixels(static_cast<int>(res)).topLeft());
    const double dpi = dpiX() > 0 ? dpiX() : 96.0;
    const double left = m_left / unitsPerInch(m_units) * res;
    const double top = m_top / unitsPerInch(m_units) * res;
    // Pixels become inches, then device pixels: 960 pixels at 96 dpi on a 600 dpi printer at 50
    // percent make 3000.
    QSizeF size(img.width() / dpi * res * m_scale / 100.0, img.height() / dpi * res * m_scale / 100.0);
    // Offsets beyond the page would leave a negative room, so it is kept at 1 x 1 or more for the
    // scaling below.
    const QSizeF room =
        (m_centre ? area.size() : QSizeF(area.width() - left, area.height() - top)).expandedTo(QSizeF(1, 1));
    // Fitting starts from the pixel size, so the image's resolution and ImgPrintScale have no
    // influence.
    if (m_fit)
        size = QSizeF(img.size()).scaled(room, Qt::KeepAspectRatio);
    else if (size.width() > room.width() || size.height() > room.height())
        size = size.scaled(room, Qt::KeepAspectRatio);  // never a part of the picture off the paper
    const QPointF at =
        m_centre ? QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2) : QPointF(left, top);
    QPainter painter;
    if (!painter.begin(&p))
        vbRaise(vb::errUnexpected, QStringLiteral("The printer could not be started"));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(at, size), img);
    painter.end();
    return 1;
}
