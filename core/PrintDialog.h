#pragma once
// The print dialog, asked through the seam (ui().execModal), so code without a widget can offer it and a
// test can answer it like any other modal window.
#include <QString>

class QPrinter;

// Shows the print dialog on printer with the given caption; true when the user accepted it (the printer
// then holds what the user chose).
bool askPrintDialog(QPrinter& printer, const QString& title);
