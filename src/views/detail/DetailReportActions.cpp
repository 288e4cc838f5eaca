#include "views/detail/DetailReportActions.h"

#include "components/FileExporter.h"
#include "components/PartialExportPrompt.h"
#include "components/SaveFileDialog.h"
#include "components/SheetPresenter.h"
#include "views/detail/AppDetailState.h"
#include "views/reports/AppReportPdf.h"
#include "views/reports/PrintReportAction.h"

#include <QEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QStringList>
#include <memory>

namespace korvane {

namespace {

using AppReportExporter::Format;

ContentType contentType(Format format)
{
    switch (format) {
    case Format::markdown:
        return ContentType::markdown;
    case Format::html:
        return ContentType::html;
    case Format::json:
        return ContentType::json;
    case Format::pdf:
        break;
    }
    return ContentType::pdf;
}

std::string reportText(Format format, const AppReportExporter::Input& input)
{
    switch (format) {
    case Format::markdown:
        return AppReportExporter::markdown(input);
    case Format::html:
        return AppReportExporter::html(input);
    case Format::json:
    case Format::pdf:
        break;
    }
    return AppReportExporter::json(input);
}

/// The parts the page could not load, in the report's order: a section whose request failed, and the
/// rating only when no rating stands, as the page shows it.
std::vector<AppReportExporter::PartFailure> failedParts(const AppDetailState& state)
{
    using AppReportExporter::Part;
    std::vector<AppReportExporter::PartFailure> failures;
    const auto add = [&failures](Part part, const std::optional<QString>& reason) {
        if (reason) {
            failures.push_back({part, reason->toStdString()});
        }
    };
    const std::optional<QString> catalog = state.failure(DetailTask::enrichment);
    if (!state.effectiveRating()) {
        add(Part::rating, catalog);
    }
    const auto& description = state.app().description;
    if (!description || description->empty()) {
        add(Part::details, state.failure(DetailTask::lookup));
    }
    add(Part::inAppPurchases, catalog);
    add(Part::priceHistory, state.failure(DetailTask::history));
    add(Part::versionHistory, catalog);
    add(Part::reviews, catalog);
    return failures;
}

/// "Some parts of the report couldn't be loaded: Ratings, Reviews." and each failure's words once.
QString partialReportText(const std::vector<AppReportExporter::PartFailure>& failures)
{
    QStringList names;
    QStringList reasons;
    for (const auto& failure : failures) {
        names << QString::fromStdString(AppReportExporter::partName(failure.part));
        const QString reason = QString::fromStdString(failure.message);
        if (!reason.isEmpty() && !reasons.contains(reason)) {
            reasons << reason;
        }
    }
    QString text = DetailReportActions::tr("Some parts of the report couldn't be loaded: %1.")
                       .arg(names.join(QStringLiteral(", ")));
    if (!reasons.isEmpty()) {
        text += u' ' + reasons.join(u' ');
    }
    return text;
}

} // namespace

DetailReportActions::DetailReportActions(QWidget& page, const AppDetailState& state, ImageLoader& images,
                                         QObject* parent)
    : QObject(parent)
    , m_page(page)
    , m_state(state)
    , m_images(images)
{
    page.installEventFilter(this);
    // Another app or storefront on the page is another action.
    connect(&state, &AppDetailState::changed, this, [this] {
        if (m_page.isVisible() && m_publishedId != m_state.printActionId()) {
            publish();
        }
    });
    if (page.isVisible()) {
        publish();
    }
}

DetailReportActions::~DetailReportActions()
{
    PrintReportActions::shared().withdraw(m_page);
}

AppReportExporter::Input DetailReportActions::reportInput(const AppDetailState& state)
{
    ITunesApp app = state.app();
    if (const auto rating = state.effectiveRating()) {
        app.averageUserRating = rating->value;
        app.userRatingCount = rating->count;
        app.ratingHistogram = rating->histogram;
    }
    std::optional<MaintenanceHealth> health;
    if (state.showsMaintenanceRating()) {
        health = state.maintenanceHealth();
    }
    return {std::move(app),    state.recordStorefront().country, state.enrichment(), health, state.priceHistory(),
            failedParts(state)};
}

std::vector<DetailReportActions::ExportItem> DetailReportActions::exportItems()
{
    std::vector<ExportItem> items;
    for (const Format format : AppReportExporter::kAllFormats) {
        items.push_back({format, QString::fromStdString(AppReportExporter::menuLabel(format)), [this, format] {
                             exportReport(format);
                         }});
    }
    return items;
}

void DetailReportActions::addMenuItems(QMenu& menu)
{
    for (ExportItem& item : exportItems()) {
        QAction* action = menu.addAction(item.label);
        action->setObjectName(QStringLiteral("export-") +
                              QString::fromStdString(AppReportExporter::rawValue(item.format)));
        connect(action, &QAction::triggered, this, std::move(item.run));
    }
    menu.addSeparator();
    QAction* print = menu.addAction(tr("Print\u2026"));
    print->setObjectName(QStringLiteral("printReport"));
    connect(print, &QAction::triggered, this, &DetailReportActions::printReport);
}

void DetailReportActions::exportReport(Format format)
{
    // A record of another storefront than the page's is not reported under the page's.
    if (!m_state.isRecordOfPage()) {
        return;
    }
    whenAgreed(false, [this, format] { saveReport(format); });
}

void DetailReportActions::whenAgreed(bool printing, std::function<void()> proceed)
{
    const auto failures = failedParts(m_state);
    if (failures.empty()) {
        proceed();
        return;
    }
    // The file says which parts are missing; the user learns it before it is written, and may try
    // them again first.
    const PartialExportPrompt::Texts texts =
        printing
            ? PartialExportPrompt::Texts{tr("Print a Partial Report?"), partialReportText(failures),
                                         tr("The printed report will say which parts couldn't be loaded."),
                                         tr("Print Report")}
            : PartialExportPrompt::Texts{tr("Export a Partial Report?"), partialReportText(failures),
                                         tr("The file will say which parts couldn't be loaded."), tr("Export Report")};
    emit partialReportPromptShown(PartialExportPrompt::open(m_page, texts, this, std::move(proceed)));
}

void DetailReportActions::saveReport(Format format)
{
    m_reportFilename = SaveFileDialog::proposable(
        QString::fromStdString(AppReportExporter::fileName(m_state.app().trackName, format)));
    const QString path = m_saveDialog(m_page.window(), m_reportFilename, format);
    if (path.isEmpty()) {
        return;
    }
    const auto input = reportInput(m_state);
    if (format != Format::pdf) {
        FileExporter::writeOrReport(m_page.window(), path, reportText(format, input));
    } else if (const auto pdf = AppReportExporter::pdf(input)) {
        FileExporter::writeOrReport(m_page.window(), path, *pdf);
    } else {
        FileExporter::reportFailure(m_page.window(), path, tr("The report could not be laid out on the paper."));
    }
}

void DetailReportActions::printReport()
{
    if (!m_state.isRecordOfPage()) {
        return;
    }
    whenAgreed(true,
               [this] { AppReportPrinter::printPDF(reportInput(m_state), m_images, m_page.window(), m_printDialog); });
}

QFileDialog* DetailReportActions::makeSaveDialog(QWidget* parent, const QString& proposedName, Format format)
{
    return SaveFileDialog::make(parent, tr("Export Report"), contentType(format), proposedName);
}

QString DetailReportActions::runSaveDialog(QWidget* parent, const QString& proposedName, Format format)
{
    const std::unique_ptr<QFileDialog> dialog(makeSaveDialog(parent, proposedName, format));
    if (SheetPresenter::exec(*dialog) != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return {};
    }
    return dialog->selectedFiles().constFirst();
}

bool DetailReportActions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_page) {
        if (event->type() == QEvent::Show) {
            publish();
        } else if (event->type() == QEvent::Hide) {
            PrintReportActions::shared().withdraw(m_page);
        }
    }
    return QObject::eventFilter(watched, event);
}

void DetailReportActions::publish()
{
    m_publishedId = m_state.printActionId();
    PrintReportActions::shared().publish(m_page, {m_publishedId, [this] {
                                                      printReport();
                                                  }});
}

} // namespace korvane
