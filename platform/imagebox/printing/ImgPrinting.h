#pragma once
// Printing the current image on QPrinter. The settings are the control's own and live as long as it does;
// the printer confirmed in the dialog stays chosen for the prints that follow without it.
//
// Codes:
//  - ImgPrintOrientation: 0 portrait, 1 landscape.
//  - ImgPrintUnits (for ImgPrintLeft and ImgPrintTop): 0 inches, 1 centimetres, 2 millimetres, 3 points.
//  - ImgPrintPaperSize: 0 the printer's default paper; otherwise the classic paper numbers: 1 Letter,
//    3 Tabloid, 4 Ledger, 5 Legal, 7 Executive, 8 A3, 9 A4, 11 A5, 12 B4 (JIS), 13 B5 (JIS),
//    20 Envelope #10, 27 Envelope DL, 28 Envelope C5, 34 Envelope B5, 37 Envelope Monarch, 66 A2.
//  - ImgPrinterIndex: -1 the default printer, else an index into QPrinterInfo::availablePrinterNames().
// Placement: with ImgPrintFit the image fills the printable area keeping its proportions, else it has its
// own size (its resolution, 96 dpi when unknown) times ImgPrintScale percent, made smaller with its
// proportions where that would run past the printable area; with ImgPrintCentre it is
// centred on the printable area, else placed at ImgPrintLeft/ImgPrintTop from its top-left corner.
#include "platform/imagebox/state/ImageState.h"
#include <QString>
#include <memory>

class QPrinter;

namespace printcodes {
enum Orientation : int { Portrait = 0, Landscape = 1 };
enum Units : int { Inches = 0, Centimetres = 1, Millimetres = 2, Points = 3 };
}

class ImgPrinting : public virtual ImageState {
public:
    ImgPrinting();
    ~ImgPrinting() override;

    bool ImgPrintCentre() const { return m_centre; }
    void ImgPrintCentre(bool v) { m_centre = v; }
    bool ImgPrintFit() const { return m_fit; }
    void ImgPrintFit(bool v) { m_fit = v; }
    int ImgPrintCopies() const { return m_copies; }
    void ImgPrintCopies(int v);  // 1 or more (380)
    int ImgPrinterIndex() const { return m_printerIndex; }
    void ImgPrinterIndex(int v);  // -1 or more (380); an index no printer has prints on the default one
    double ImgPrintLeft() const { return m_left; }
    void ImgPrintLeft(double v) { m_left = v; }
    double ImgPrintTop() const { return m_top; }
    void ImgPrintTop(double v) { m_top = v; }
    int ImgPrintOrientation() const { return m_orientation; }
    void ImgPrintOrientation(int v);  // a code above (380)
    int ImgPrintPaperSize() const { return m_paperSize; }
    void ImgPrintPaperSize(int v);  // a code above (380)
    double ImgPrintScale() const { return m_scale; }
    void ImgPrintScale(double v);  // above 0 (380)
    int ImgPrintUnits() const { return m_units; }
    void ImgPrintUnits(int v);  // a code above (380)
    QString ImgPrintDocName() const { return m_docName; }
    void ImgPrintDocName(const QString& v) { m_docName = v; }
    bool ImgPrintShowDialog() const { return m_showDialog; }
    void ImgPrintShowDialog(bool v) { m_showDialog = v; }

    // Prints the current image as one job. With ImgPrintShowDialog the print dialog comes first (through
    // the user-interaction seam), and the settings chosen there become the control's; returns 1 when the
    // page was printed, 0 when the dialog was cancelled. No image raises 0x8000FFFF.
    int ImgPrint();

    // The printer the control prints on (for its output file, say).
    QPrinter& printer();

private:
    void applySettings();
    void takeSettingsBack();

    bool m_centre = false;
    bool m_fit = false;
    int m_copies = 1;
    int m_printerIndex = -1;
    double m_left = 0;
    double m_top = 0;
    int m_orientation = printcodes::Portrait;
    int m_paperSize = 0;
    double m_scale = 100;
    int m_units = printcodes::Inches;
    QString m_docName;
    bool m_showDialog = false;
    std::unique_ptr<QPrinter> m_printer;
};
