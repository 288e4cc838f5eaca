/*
 * Turns the state of a detail page into a report that is saved to a file or printed. Both ways
 * begin with a check that the page holds its own record, then list the parts still missing and ask
 * the user if there are some; the report input is read from the state only at the end, right
 * before it is written or printed. Beside this, the page's show and hide events and the state's
 * changed signal keep the shared print action in step with the page. The last published id and
 * flag are kept so that a change is published only when one of them differs.
 */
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
#include <algorithm>
#include <memory>

namespace korvane {

namespace {

using AppReportExporter::Format;

// The switch has no default label, so a compiler that checks enum switches can point at a format
// added later. PDF leaves the switch and takes the final return, which gives every path a value.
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

// Serves the text formats only. saveReport sends PDF down its own branch, because laying out a PDF
// can yield nothing; a PDF format passed here would come back as JSON.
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

/// Why the part a task fills is missing: the task's failure, or its request still under way; none
/// when it was answered.
std::optional<AppReportExporter::PartFailure> missingPart(const AppDetailState& state, AppReportExporter::Part part,
                                                          DetailTask task)
{
    // The failure is asked for first, so a task that has a recorded failure and is also loading
    // counts as failed, with its words.
    if (const std::optional<QString> reason = state.failure(task)) {
        return AppReportExporter::PartFailure{part, reason->toStdString()};
    }
    if (state.isLoading(task)) {
        // The message stays empty because nothing has failed yet; partialReportText skips empty
        // messages and names just the part.
        return AppReportExporter::PartFailure{part, {}, true};
    }
    return std::nullopt;
}

/// The parts the page has not loaded, in the report's order: a section whose request failed or is
/// still under way, the rating only when no rating stands and the purchase facts only when none
/// stand, as the page shows them.
std::vector<AppReportExporter::PartFailure> failedParts(const AppDetailState& state)
{
    using AppReportExporter::Part;
    std::vector<AppReportExporter::PartFailure> failures;
    // Appends nothing when the task neither failed nor is loading. A part that was answered with
    // no data is therefore not reported as missing.
    const auto add = [&failures, &state](Part part, DetailTask task) {
        if (auto missing = missingPart(state, part, task)) {
            failures.push_back(std::move(*missing));
        }
    };
    // One failed enrichment can show up several times. With no rating standing it yields four
    // entries (rating, in-app purchases, version history, reviews), all with the same message;
    // with a rating it yields three.
    if (!state.effectiveRating()) {
        add(Part::rating, DetailTask::enrichment);
    }
    const auto& description = state.app().description;
    // An absent description and an empty one count alike as details not loaded.
    if (!description || description->empty()) {
        add(Part::details, DetailTask::lookup);
    }
    if (!state.app().hasInAppPurchases) {
        add(Part::purchaseDetails, DetailTask::flags);
    }
    // From here on the state's data is not looked at: a failed or running task lists its parts
    // whatever the state already holds.
    add(Part::inAppPurchases, DetailTask::enrichment);
    add(Part::priceHistory, DetailTask::history);
    add(Part::versionHistory, DetailTask::enrichment);
    add(Part::reviews, DetailTask::enrichment);
    return failures;
}

/// "Some parts of the report couldn't be loaded: Ratings, Reviews." and each failure's words once;
/// "Some parts of the report are still loading: Reviews." for the parts whose requests are under way.
QString partialReportText(const std::vector<AppReportExporter::PartFailure>& failures)
{
    QStringList failed;
    QStringList loading;
    QStringList reasons;
    for (const auto& failure : failures) {
        (failure.stillLoading ? loading : failed) << QString::fromStdString(AppReportExporter::partName(failure.part));
        // Parts filled by the same task carry the same message, so a reason already in the list is
        // skipped and the user reads it once.
        const QString reason = QString::fromStdString(failure.message);
        if (!reason.isEmpty() && !reasons.contains(reason)) {
            reasons << reason;
        }
    }
    QStringList sentences;
    if (!failed.isEmpty()) {
        sentences << DetailReportActions::tr("Some parts of the report couldn't be loaded: %1.")
                         .arg(failed.join(QStringLiteral(", ")));
    }
    // The reasons follow the sentence about failed parts and come before the one about loading
    // parts. They are joined by a space alone, with no punctuation added.
    sentences << reasons;
    if (!loading.isEmpty()) {
        sentences << DetailReportActions::tr("Some parts of the report are still loading: %1.")
                         .arg(loading.join(QStringLiteral(", ")));
    }
    return sentences.join(u' ');
}

/// Whether any part is missing only because its request is still under way.
bool anyStillLoading(const std::vector<AppReportExporter::PartFailure>& failures)
{
    return std::any_of(failures.begin(), failures.end(), [](const auto& failure) { return failure.stillLoading; });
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
        // Changes on a hidden page are passed over, since the Show event publishes afresh. The
        // comparison keeps the many other changes of the state from publishing the same action
        // again.
        if (m_page.isVisible() &&
            (m_publishedId != m_state.printActionId() || m_published != m_state.isRecordOfPage())) {
            publish();
        }
    });
    // A page already on screen sends no Show event for the filter to catch, so it is published
    // here.
    if (page.isVisible()) {
        publish();
    }
}

DetailReportActions::~DetailReportActions()
{
    // The published action captures this object, so it must be gone from the registry before the
    // object is.
    PrintReportActions::shared().withdraw(m_page);
}

AppReportExporter::Input DetailReportActions::reportInput(const AppDetailState& state)
{
    // A copy, so that laying the rating over it leaves the state untouched. Average, count and
    // histogram are replaced together, which keeps the three from one source.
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
    // The missing parts are worked out again here, so the report can name fewer than the prompt
    // did when a request was answered in the meantime.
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
        // This object is the connection's context, so a menu that outlives it no longer calls into
        // it.
        connect(action, &QAction::triggered, this, std::move(item.run));
    }
    menu.addSeparator();
    QAction* print = menu.addAction(tr("Print\u2026"));
    // The label is translated while the object name is the same in every language.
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

// `printing` chooses only the wording. With nothing missing, `proceed` has already run when this
// returns; otherwise it is handed to the prompt.
void DetailReportActions::whenAgreed(bool printing, std::function<void()> proceed)
{
    const auto failures = failedParts(m_state);
    if (failures.empty()) {
        proceed();
        return;
    }
    // The file says which parts are missing; the user learns it before it is written, and may try
    // them again first.
    const bool loading = anyStillLoading(failures);
    // One part still loading is enough for the wording "are missing", even beside failed ones,
    // because "couldn't be loaded" would be untrue of it.
    const PartialExportPrompt::Texts texts =
        printing ? PartialExportPrompt::Texts{tr("Print a Partial Report?"), partialReportText(failures),
                                              loading ? tr("The printed report will say which parts are missing.")
                                                      : tr("The printed report will say which parts couldn't be "
                                                           "loaded."),
                                              tr("Print Report")}
                 : PartialExportPrompt::Texts{tr("Export a Partial Report?"), partialReportText(failures),
                                              loading ? tr("The file will say which parts are missing.")
                                                      : tr("The file will say which parts couldn't be loaded."),
                                              tr("Export Report")};
    emit partialReportPromptShown(PartialExportPrompt::open(m_page, texts, this, std::move(proceed)));
}

void DetailReportActions::saveReport(Format format)
{
    // Stored before the dialog opens, so the proposed name is kept even when the user cancels.
    m_reportFilename = SaveFileDialog::proposable(
        QString::fromStdString(AppReportExporter::fileName(m_state.app().trackName, format)));
    const QString path = m_saveDialog(m_page.window(), m_reportFilename, format);
    if (path.isEmpty()) {
        return;
    }
    // Read after the dialog has closed, so data that arrived while the user chose a path is in the
    // file.
    const auto input = reportInput(m_state);
    if (format != Format::pdf) {
        FileExporter::writeOrReport(m_page.window(), path, reportText(format, input));
    } else if (const auto pdf = AppReportExporter::pdf(input)) {
        FileExporter::writeOrReport(m_page.window(), path, *pdf);
    } else {
        // Reached when the layout gave no PDF: nothing is written to the path and the user is told
        // why.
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
    // The dialog is deleted on every return path. Deleting it also removes it from its parent, so
    // the parent does not delete it a second time.
    const std::unique_ptr<QFileDialog> dialog(makeSaveDialog(parent, proposedName, format));
    // An accepted dialog without a selected file is treated like a cancelled one, which also keeps
    // constFirst off an empty list.
    if (SheetPresenter::exec(*dialog) != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return {};
    }
    return dialog->selectedFiles().constFirst();
}

// Only watches: the event goes on to the base class, so the page still handles its own show and
// hide.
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
    // Id and flag are recorded before the branch, also when the action is withdrawn. Otherwise the
    // changed handler would see a difference each time and call this again.
    m_publishedId = m_state.printActionId();
    // A page holding another storefront's record offers no Print in any menu until its own record comes.
    m_published = m_state.isRecordOfPage();
    if (!m_published) {
        PrintReportActions::shared().withdraw(m_page);
        return;
    }
    PrintReportActions::shared().publish(m_page, {m_publishedId, [this] {
                                                      printReport();
                                                  }});
}

} // namespace korvane
