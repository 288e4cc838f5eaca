#include "views/reports/AppReportPrinter.h"

#include "components/FileDialogFolder.h"
#include "components/FileExporter.h"
#include "components/SaveFileDialog.h"
#include "components/SheetPresenter.h"
#include "models/FileNames.h"
#include "platform/WholeFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

namespace korvane {

namespace {

/// The end of a PDF file that holds its trailer.
constexpr qint64 kPdfTailBytes = 64;

// Printing to a file proposes the app's name in the folder the file dialogs start in. Naming a PDF
// file turns the printer to PDF output: a desktop with a printer keeps it chosen.
void proposeOutputFile(QPrinter& printer, const std::string& trackName)
{
    const bool onPrinter = printer.outputFormat() == QPrinter::NativeFormat;
    const auto name = FileNames::safe(trackName, "Korvane Report", ".pdf");
    // The print dialog's browse button proposes it in a save dialog.
    printer.setOutputFileName(
        QDir(FileDialogFolder::start()).filePath(SaveFileDialog::proposable(QString::fromStdString(name))));
    if (onPrinter) {
        printer.setOutputFormat(QPrinter::NativeFormat);
    }
}

/// Whether the file ends as a finished PDF does: with the trailer that points at its table of objects,
/// found at that place. A printer that could not write some of it leaves it shorter.
bool isFinishedPdf(const QString& path)
{
    constexpr QByteArrayView kTableMark = "startxref";
    constexpr QByteArrayView kEndMark = "%%EOF";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < kPdfTailBytes || !file.seek(file.size() - kPdfTailBytes)) {
        return false;
    }
    const QByteArray tail = file.read(kPdfTailBytes).trimmed();
    const qsizetype mark = tail.lastIndexOf(kTableMark);
    if (!tail.endsWith(kEndMark) || mark < 0) {
        return false;
    }
    const qsizetype number = mark + kTableMark.size();
    bool isNumber = false;
    const qint64 table = tail.mid(number, tail.size() - kEndMark.size() - number).trimmed().toLongLong(&isNumber);
    return isNumber && table >= 0 && file.seek(table) && file.read(4) == "xref";
}

/// Prints to the file the dialog chose through a file beside it, which takes the file's name only
/// once the printer has written it whole; a failure leaves the old file as it was and is told.
void printToFile(const std::vector<PaginatedPDF::Block>& blocks, const PaginatedPDF::Geometry& geometry,
                 QPrinter& printer, QWidget* parent)
{
    const QString target = printer.outputFileName();
    try {
        WholeFile file(QFile::encodeName(target).toStdString());
        printer.setOutputFileName(QFile::decodeName(file.pendingPath().c_str()));
        const bool painted = PaginatedPDF::paint(blocks, geometry, printer);
        printer.setOutputFileName(target);
        if (!painted || !isFinishedPdf(QFile::decodeName(file.pendingPath().c_str()))) {
            const auto reason = file.whyItCannotGrow();
            FileExporter::reportFailure(
                parent, target,
                reason ? QString::fromLocal8Bit(*reason)
                       : QCoreApplication::translate("AppReportPrinter", "The printer did not finish the file."));
            return;
        }
        file.commit();
    } catch (const FileWriteError& error) {
        FileExporter::reportFailure(parent, target, QString::fromLocal8Bit(error.what()));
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
        printToFile(page.blocks(), geometry, printer, parent);
    } else if (!PaginatedPDF::paint(page.blocks(), geometry, printer)) {
        QApplication::beep();
    }
}

} // namespace korvane
