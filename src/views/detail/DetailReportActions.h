#pragma once

#include "services/AppReportExporter.h"
#include "views/reports/AppReportPrinter.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QFileDialog;
class QMenu;
class QMessageBox;
class QWidget;

namespace korvane {

class AppDetailState;
class ImageLoader;

/// The detail page's report: the snapshot every report writer receives, the export in each of the four
/// formats through a save dialog, and printing. While the page is shown it publishes its print action
/// for its window, so the menu bar's "Print…" prints the same report as the share menu's. Main thread.
class DetailReportActions : public QObject
{
    Q_OBJECT

public:
    /// Asks where to save: the parent, the proposed file name and the format; the chosen path, or an
    /// empty text when the user cancelled.
    using SaveDialog =
        std::function<QString(QWidget* parent, const QString& proposedName, AppReportExporter::Format format)>;

    /// The page, its state and the loader of the printed icon must outlive the actions; the page is
    /// their parent as a rule.
    DetailReportActions(QWidget& page, const AppDetailState& state, ImageLoader& images, QObject* parent = nullptr);
    ~DetailReportActions() override;

    /// The page's report input: its app (carrying the catalog's rating when there is one), storefront,
    /// enrichment, maintenance verdict (when the user shows it), price history, and the parts that
    /// could not be loaded with the failures' words.
    static AppReportExporter::Input reportInput(const AppDetailState& state);

    /// One export item of the share menu: its label ("Markdown (.md)") and what it does.
    struct ExportItem
    {
        AppReportExporter::Format format;
        QString label;
        std::function<void()> run;
    };

    /// The export items in the order of the formats, for the toolbar's share menu.
    std::vector<ExportItem> exportItems();

    /// Adds the export items, a separator and "Print…" to the menu.
    void addMenuItems(QMenu& menu);

    /// Asks where to save the report in `format` and writes it there; a cancelled dialog writes nothing.
    /// When parts of the page could not be loaded it first asks whether to export what was
    /// (partialReportPromptShown), and goes on only when the user agrees.
    void exportReport(AppReportExporter::Format format);

    /// Prints the report, first asking as exportReport does when parts could not be loaded.
    void printReport();

    /// The file name proposed by the last export.
    const QString& reportFilename() const { return m_reportFilename; }

    void setSaveDialog(SaveDialog dialog) { m_saveDialog = std::move(dialog); }

    void setPrintDialog(AppReportPrinter::Dialog dialog) { m_printDialog = std::move(dialog); }

    /// The save dialog for a report: the proposed name in the documents folder (else the home folder), the format's
    /// type and extension. The caller owns it.
    static QFileDialog* makeSaveDialog(QWidget* parent, const QString& proposedName, AppReportExporter::Format format);

    /// Runs the save dialog modally over `parent`.
    static QString runSaveDialog(QWidget* parent, const QString& proposedName, AppReportExporter::Format format);

signals:
    /// The question whether to export or print a report that lacks parts was opened.
    void partialReportPromptShown(QMessageBox* prompt);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void publish();
    /// Runs `proceed` at once when every part was loaded, else once the user agrees to go without.
    void whenAgreed(bool printing, std::function<void()> proceed);
    void saveReport(AppReportExporter::Format format);

    QWidget& m_page;
    const AppDetailState& m_state;
    ImageLoader& m_images;
    QString m_reportFilename = QStringLiteral("Report");
    QString m_publishedId;
    bool m_published = false;
    SaveDialog m_saveDialog = runSaveDialog;
    AppReportPrinter::Dialog m_printDialog = AppReportPrinter::runPrintDialog;
};

} // namespace korvane
