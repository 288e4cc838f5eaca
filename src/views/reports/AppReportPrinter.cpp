#include "views/reports/AppReportPrinter.h"

#include "components/FileDialogFolder.h"
#include "components/SaveFileDialog.h"
#include "components/SheetPresenter.h"
#include "models/FileNames.h"

#include <QApplication>
#include <QDir>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

namespace korvane {

namespace {

// Printing to a file proposes the app's name in the folder the file dialogs start in. Naming a PDF
// file turns the printer to PDF output: a desktop with a printer keeps it chosen.
void proposeOutputFile(QPrinter& printer, const std::string& trackName)
{
    const bool onPrinter = printer.outputFormat() == QPrinter::NativeFormat;
    const auto name = FileNames::safe(trackName, "Korvane Report") + ".pdf";
    // The print dialog's browse button proposes it in a save dialog.
    printer.setOutputFileName(
        QDir(FileDialogFolder::start()).filePath(SaveFileDialog::proposable(QString::fromStdString(name))));
    if (onPrinter) {
        printer.setOutputFormat(QPrinter::NativeFormat);
    }
}

} // namespace

bool AppReportPrinter::runPrintDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QPrintDialog::tr("Print"));
    return SheetPresenter::exec(dialog) == QDialog::Accepted;
}

void AppReportPrinter::printPDF(const AppReportExporter::Input& input, ImageLoader& images, QWidget* parent,
                                const Dialog& dialog, const QPageSize& paper)
{
    const auto geometry = AppReportExporter::printGeometry(paper.size(QPageSize::Point));
    if (geometry.printableWidth() <= 0 || geometry.printableHeight() <= 0) {
        QApplication::beep();
        return;
    }
    // The pages are drawn once as a document to check them, then again onto the printer.
    const AppReportExporter::LaidOutReportPage page(AppReportExporter::pdfPage(input), geometry.printableWidth(),
                                                    images);
    if (!PaginatedPDF::render(page.blocks(), geometry)) {
        QApplication::beep();
        return;
    }
    // The pages carry their own margin: the printer draws each at its size, unscaled and unturned.
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(
        QPageSize(QSizeF(geometry.pageWidth, geometry.pageHeight), QPageSize::Point, QString(), QPageSize::FuzzyMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    printer.setDocName(QString::fromStdString(input.app.trackName));
    proposeOutputFile(printer, input.app.trackName);
    if (!dialog(printer, parent)) {
        return;
    }
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        FileDialogFolder::remember(printer.outputFileName());
    }
    if (!PaginatedPDF::paint(page.blocks(), geometry, printer)) {
        QApplication::beep();
    }
}

} // namespace korvane
