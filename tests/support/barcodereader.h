#pragma once
// Reading printed barcodes back: a PDF's pages become pictures (pdftoppm) and a barcode reader
// (zbarimg) lists the symbols on them. Neither tool is the program under test; both only read.

#include "platform/testing/fakeseams.h"

#include <QString>
#include <QStringList>

namespace testenv {

// Why the tools cannot run, or empty when both are installed.
QString barcodeToolsMissing();

// Every symbol found on the PDF's pages as "CODE-128:A1" or "QR-Code:A1", sorted; pages gets
// the number of pages.
QStringList readBarcodes(const QString &pdf, int *pages = nullptr);

// The print dialog "chooses" a PDF file as the printer.
class PdfPrintDialogs : public platform::testing::FakeDialogs {
public:
    bool printDialog(QPrinter *printer, QWidget *parent) override;
    QString pdfPath;
};

} // namespace testenv
