#pragma once

#include "views/reports/AppReportPdf.h"

#include <functional>

class QPrinter;
class QWidget;

namespace korvane {

class ImageLoader;

/// Prints the app report: the printable report page flowed onto portrait pages of the printer's
/// paper with a 36-point margin, through the print dialog. Main thread.
class AppReportPrinter
{
public:
    /// Shows the print dialog for the printer over `parent`; true when the user chose to print.
    using Dialog = std::function<bool(QPrinter& printer, QWidget* parent)>;

    /// The platform's print dialog, modal over `parent` (or the whole application without one).
    static bool runPrintDialog(QPrinter& printer, QWidget* parent);

    /// Prints the report of `input` on portrait pages of `paper`, the job named after the app. When the
    /// report cannot be drawn or the printer cannot be painted on, the system beep sounds and nothing is
    /// printed; cancelling the dialog prints nothing. Printing to a file replaces the file only with a
    /// whole one, through a file beside it; a failure leaves the file as it was and is told in an alert.
    static void printPDF(const AppReportExporter::Input& input, ImageLoader& images, QWidget* parent,
                         const Dialog& dialog = runPrintDialog,
                         const QPageSize& paper = AppReportExporter::defaultPaperSize());
};

} // namespace korvane
