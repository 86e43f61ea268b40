/*
 * Helpers for reading printed barcodes back. They check that pdftoppm and zbarimg can be found on
 * the path, render a PDF's pages to PNG files in a folder beside it, and have zbarimg list the
 * symbols on those pictures. PdfPrintDialogs wraps the fake print dialog so that an accepted print
 * is written to pdfPath as a PDF.
 */
#include "barcodereader.h"

#include "testenv.h"

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

namespace testenv {

QString barcodeToolsMissing()
{
    // The tools are checked in this order, so when both are missing only pdftoppm is named.
    for (const char *tool : {"pdftoppm", "zbarimg"}) {
        if (QStandardPaths::findExecutable(QString::fromUtf8(tool)).isEmpty())
            return QStringLiteral(
                       "%1 is not installed (poppler-utils, zbar-tools): printed barcodes cannot be read back")
                .arg(QString::fromUtf8(tool));
    }
    return {};
}

QStringList readBarcodes(const QString &pdf, int *pages)
{
    const QString folder = pdf + QStringLiteral(".pages");
    // Emptying the folder first keeps pages left from an earlier, longer PDF out of both the page
    // count and the symbols.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), pdf,
                                              folder + QStringLiteral("/page")});
    // A failure comes back as a one-entry list holding the reason, not an empty list, so a
    // comparison of symbol lists shows why it failed.
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        return {QStringLiteral("pdftoppm failed: ") + QString::fromUtf8(render.readAllStandardError())};
    QStringList pictures;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        pictures << folder + u'/' + name;
    if (pages)
        *pages = int(pictures.size());
    QStringList symbols = toolOutput(QStringLiteral("zbarimg"), QStringList{QStringLiteral("-q")} + pictures)
                              .split(u'\n', Qt::SkipEmptyParts);
    // The sort makes the result independent of page order and of the order zbarimg prints in.
    symbols.sort();
    return symbols;
}

bool PdfPrintDialogs::printDialog(QPrinter *printer, QWidget *parent)
{
    const bool accepted = FakeDialogs::printDialog(printer, parent);
    // Only an accepted dialog redirects the printer; a refused one leaves its settings untouched.
    if (accepted) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdfPath);
    }
    return accepted;
}

} // namespace testenv
