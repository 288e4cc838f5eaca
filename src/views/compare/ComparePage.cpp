/*
 * Shows the staged apps side by side, refreshes them and exports them as a PDF. The selection
 * lives in the application state: removing, clearing and refreshing write to it, and its change
 * signal brings the page back to showState, which redraws everything. Loading is keyed by the
 * entries' ids and runs in two steps, first fresh records per storefront, then purchases per
 * entry. Purchases and failures gathered on the way are kept in the page and feed the table, the
 * failure note and the PDF alike. Leaving the page cancels the load; showing it starts one again.
 */
#include "views/compare/ComparePage.h"

#include "app/AppState.h"
#include "app/Handoff.h"
#include "app/SharedClients.h"
#include "app/ShownText.h"
#include "components/AlertBox.h"
#include "components/ContentUnavailableView.h"
#include "components/FileExporter.h"
#include "components/IconTable.h"
#include "components/KeyboardPlace.h"
#include "components/PaginatedPDF.h"
#include "components/PartialExportPrompt.h"
#include "components/RecordListLayout.h"
#include "components/SaveFileDialog.h"
#include "components/SheetPresenter.h"
#include "components/StoreFailureNote.h"
#include "models/UserLocale.h"
#include "platform/StoreError.h"
#include "views/compare/ComparePrintView.h"
#include "views/compare/CompareTable.h"
#include "views/shell/PageNavigation.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHideEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPageSize>
#include <QPointer>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QStringList>
#include <QVBoxLayout>
#include <map>

namespace korvane {

namespace {

/// What the area scrolls: kept at the size its layout asks for at its own width whenever the table's
/// wrapped rows settle. Sized once, it could hold a table shorter than its rows need, which squeezed
/// the header under them and drew a remove button over a price.
class FittedHolder : public QWidget
{
protected:
    bool event(QEvent* event) override
    {
        // The base class handles the request first, so the layout is up to date when the size is
        // taken from it.
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::LayoutRequest) {
            adjustSize();
        }
        return handled;
    }
};

// Identifies a selection by its ids and their order, such as 42-us,7-de. Details are left out, so
// a refreshed price or rating does not make a new key and start the load over.
QString entryKeys(const std::vector<CompareEntry>& entries)
{
    QStringList keys;
    for (const CompareEntry& entry : entries) {
        keys.append(QString::fromStdString(entry.id()));
    }
    return keys.join(QLatin1Char(','));
}

} // namespace

ComparePage::ComparePage(const PageContext& context, QWidget* parent)
    : Page(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("comparePage"));
    setWindowTitle(title());

    QBoxLayout* titles = RecordListLayout::titleBlock(title(), m_subtitle);
    auto* bar = RecordListLayout::headerBar(titles);
    m_export = new QPushButton(iconForSymbol("square.and.arrow.up"), tr("Export PDF"), this);
    m_export->setObjectName(QStringLiteral("exportComparison"));
    connect(m_export, &QPushButton::clicked, this, &ComparePage::exportPDF);
    bar->addWidget(m_export);
    m_clear = new QPushButton(tr("Clear All"), this);
    m_clear->setObjectName(QStringLiteral("clearComparison"));
    connect(m_clear, &QPushButton::clicked, this, &ComparePage::clearAll);
    KeyboardPlace::passOnWhenSpent(*m_clear);
    KeyboardPlace::neverHandTo(*m_clear);
    bar->addWidget(m_clear);

    auto* body = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    m_failureNote = new StoreFailureNote(body);
    m_failureNote->setObjectName(QStringLiteral("compareFailure"));
    m_failureNote->setContentsMargins(16, 8, 16, 0);
    m_failureNote->setRetryable(true);
    connect(m_failureNote, &StoreFailureNote::retryRequested, this, &ComparePage::tryAgain);
    bodyColumn->addWidget(m_failureNote);
    m_content = new QStackedWidget(body);
    bodyColumn->addWidget(m_content, 1);
    m_unavailable = new ContentUnavailableView(m_content);
    m_unavailable->setObjectName(QStringLiteral("compareUnavailable"));
    m_unavailable->setSymbol(QStringLiteral("square.split.2x1"));
    m_unavailable->setTitle(tr("Nothing to Compare"));
    m_unavailable->setDescription(
        tr("Right-click any app and choose \u201CAdd to Compare\u201D. You can compare up to %1 apps at once.")
            .arg(AppState::kMaxCompared));
    m_content->addWidget(m_unavailable);
    m_scroll = new QScrollArea(m_content);
    m_scroll->setObjectName(QStringLiteral("compareGrid"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The holder keeps its own size instead of being squeezed into the viewport, so a wide
    // comparison scrolls sideways.
    m_scroll->setWidgetResizable(false);
    // The columns' own controls take the keyboard, and the area scrolls to each.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The bands lie on the window's background, as the rest of the page.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content->addWidget(m_scroll);
    // The table's first column name, which the table keeps as it is refreshed and Export waits for the
    // in-app purchases: Try Again leaves the keyboard on it once, as the answers come.
    m_failureNote->setKeyboardHeir(*m_scroll);
    RecordListLayout::pageColumn(*this, bar, body);

    // A hidden page is redrawn but asks for nothing; showEvent starts the load when it is opened.
    connect(&m_context.appState, &AppState::compareSelectionChanged, this, [this] {
        showState();
        if (isVisible()) {
            startLoading();
        }
    });
    // Needs the note, the stack and both buttons, so it comes after they are made.
    showState();
}

ComparePage::~ComparePage()
{
    // Asks the running requests to stop; a load that resumes later finds its guarded pointer null
    // and ends.
    m_task.cancel();
}

QString ComparePage::subtitle() const
{
    const auto count = m_context.appState.compareSelection().size();
    if (count == 0) {
        return {};
    }
    return count == 1 ? tr("1 app") : tr("%1 apps").arg(count);
}

void ComparePage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    startLoading();
}

void ComparePage::hideEvent(QHideEvent* event)
{
    Page::hideEvent(event);
    // A minimised window keeps the page on screen: its loading goes on.
    if (event->spontaneous()) {
        return;
    }
    // The cancelled load shows what it holds once its request comes back; the page may be going with
    // its window, so nothing is built anew here.
    m_task.cancel();
    // Cleared without a redraw. If the page is shown again before the old load returns, the new
    // load sets the flag anew.
    m_isLoadingPurchases = false;
}

void ComparePage::tryAgain()
{
    // What answered stays; what failed is asked again by a load of its own.
    m_task.cancel();
    // Both maps are emptied before the redraw, so the note goes away and the failed cells return
    // to waiting. Purchases already loaded stay and are not asked for again.
    m_refreshFailures.clear();
    m_purchaseFailures.clear();
    showState();
    startLoading();
}

// Walks the staged entries and looks each one up in the two maps, so a failure kept for an app
// that has since been removed is not mentioned. An empty result means nothing failed. The page's
// note, the export prompt and the PDF all use this text.
QString ComparePage::failureText(const std::vector<CompareEntry>& entries,
                                 const std::map<std::string, QString>& refreshFailures,
                                 const ComparePurchaseFailures& purchaseFailures)
{
    // One sentence per kind of request and failure, naming the apps it left out.
    std::vector<std::pair<QString, QStringList>> sentences;
    // Groups by opening and reason together. Two apps that failed alike share a sentence and are
    // listed with a comma, while another reason starts a sentence of its own. A vector keeps them
    // in the order first met.
    const auto add = [&sentences](const QString& opening, const QString& reason, const QString& name) {
        const QString key = opening + u'\n' + reason;
        const auto same = std::find_if(sentences.begin(), sentences.end(),
                                       [&key](const auto& sentence) { return sentence.first == key; });
        if (same == sentences.end()) {
            sentences.push_back({key, {name}});
        } else if (!same->second.contains(name)) {
            // A title already listed is not repeated, even if another entry has the same one.
            same->second << name;
        }
    };
    // An app compared in two storefronts is named with each one's storefront, as its columns are.
    QStringList appNames;
    for (const CompareEntry& entry : entries) {
        appNames << ShownText::lineFrom(entry.app.trackName);
    }
    // One repeated name is enough to give all the names their storefront.
    const bool alike = QSet<QString>(appNames.begin(), appNames.end()).size() < appNames.size();
    const QStringList titles = CompareExporter::columnTitles(appNames, entries, alike);
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const CompareEntry& entry = entries[index];
        const QString& name = titles[static_cast<qsizetype>(index)];
        // Refresh failures are kept per storefront because one request covers all its apps; each
        // of them is named here.
        if (const auto refresh = refreshFailures.find(entry.country); refresh != refreshFailures.end()) {
            add(tr("Couldn't refresh %1 from the App Store; the details shown may not be current."), refresh->second,
                name);
        }
        if (const auto purchases = purchaseFailures.find(entry.id()); purchases != purchaseFailures.end()) {
            add(tr("Couldn't load the in-app purchases of %1."), purchases->second, name);
        }
    }
    QStringList lines;
    for (const auto& [key, names] : sentences) {
        // The opening still holds its %1, which is filled only now that all the names are
        // gathered.
        const QString opening = key.section(u'\n', 0, 0);
        // Takes everything after the first line break, so a reason of several lines stays whole.
        // The openings themselves must therefore hold no line break.
        const QString reason = key.section(u'\n', 1);
        // The reason is appended after the names are filled in, so a percent sign in it is not
        // taken for a place marker.
        lines << opening.arg(names.join(QStringLiteral(", "))) + u' ' + reason;
    }
    return lines.join(u'\n');
}

void ComparePage::showFailures()
{
    const QString text = failureText(m_context.appState.compareSelection(), m_refreshFailures, m_purchaseFailures);
    if (text.isEmpty()) {
        m_failureNote->clearFailure();
    } else if (text != m_failureNote->text()) {
        // The redraws during a load come often; an unchanged text is left standing instead of
        // being announced anew.
        m_failureNote->showFailure(text);
    }
}

// Brings the whole page in line with the selection and the load's progress. It may be called at
// any time and ends with shownChanged on each path. With the keyboard in a table of the same
// columns, that table is updated; otherwise a new one is built.
void ComparePage::showState()
{
    const auto& entries = m_context.appState.compareSelection();
    showFailures();
    m_subtitle->setText(subtitle());
    m_export->setVisible(!entries.empty());
    m_clear->setVisible(!entries.empty());
    // Export waits for the load, since a PDF written earlier would have gaps that no failure
    // explains.
    m_export->setEnabled(!m_isLoadingPurchases);
    m_export->setToolTip(m_isLoadingPurchases ? tr("Waiting for the apps and their in-app purchases to finish loading")
                                              : tr("Export this comparison as a PDF"));
    if (entries.empty()) {
        m_content->setCurrentWidget(m_unavailable);
        emit shownChanged();
        return;
    }
    const CompareTable::Content content{entries, m_purchases, m_isLoadingPurchases, m_purchaseFailures};
    if (m_table != nullptr && m_table->showsColumns(entries) && KeyboardPlace::isIn(*m_table)) {
        // The same columns with the keyboard on one: the table keeps its controls, and the keyboard,
        // where they are.
        m_table->setContent(content);
        // The scroll area does not resize its widget, so the holder has to take the table's new
        // height itself.
        m_table->parentWidget()->adjustSize();
        m_content->setCurrentWidget(m_scroll);
        emit shownChanged();
        return;
    }
    // Read before the old holder goes, because a new widget starts at the top left and the page
    // would jump with each answer.
    const QPoint scrolled(m_scroll->horizontalScrollBar() ? m_scroll->horizontalScrollBar()->value() : 0,
                          m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0);
    auto* holder = new FittedHolder;
    holder->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(16, 16, 16, 16);
    m_table = new CompareTable(CompareTable::Medium::screen, content, m_context.images, holder);
    connect(m_table, &CompareTable::removeRequested, this, &ComparePage::removeEntry);
    // In the storefront and platform the entry was staged in.
    connect(m_table, &CompareTable::openRequested, this, [this](const CompareEntry& entry) {
        openListedApp(*this, m_context.appState, entry.app, {entry.country, entry.platform});
    });
    column->addWidget(m_table);
    column->addStretch(1);
    // Sized before it enters the area, so the scroll ranges already fit when the old position is
    // put back.
    holder->adjustSize();
    delete m_scroll->takeWidget();
    m_scroll->setWidget(holder);
    // Set only after the new widget is in place; a position beyond its range is cut to the range's
    // end.
    m_scroll->horizontalScrollBar()->setValue(scrolled.x());
    m_scroll->verticalScrollBar()->setValue(scrolled.y());
    m_content->setCurrentWidget(m_scroll);
    emit shownChanged();
}

void ComparePage::startLoading()
{
    const auto& entries = m_context.appState.compareSelection();
    // Asked on each show and each selection change, but a load starts only when the key counts as
    // new. This is what stops the load's own writes to the selection from starting another.
    if (m_task.setKey(entryKeys(entries))) {
        load(m_task.ticket());
    }
}

QCoro::Task<> ComparePage::load(KeyedTask::Ticket ticket)
{
    // The page can be destroyed while a request is out. The pointer turns null then, and no member
    // may be touched after a wait until it has been tested.
    QPointer<ComparePage> self(this);
    // From the refresh on: the purchases are asked for only after it, and Export waits for both.
    m_isLoadingPurchases = true;
    // Remembers which load was started last. A cancelled load still matches it while no newer one
    // has begun, and so can tidy up after itself.
    m_loadingGeneration = ticket.generation;
    showState();
    co_await refreshEntries(ticket);
    if (!self) {
        co_return;
    }
    // When the selection has changed or the page was left during the refresh, the purchases are
    // left to the next load.
    if (m_task.isCurrent(ticket)) {
        co_await loadPurchases(ticket);
        if (!self) {
            co_return;
        }
    }
    // A newer load may have started meanwhile: the flag is its own. What was cut short shows as it is.
    if (m_loadingGeneration == ticket.generation) {
        m_isLoadingPurchases = false;
        showState();
    }
}

// Fetches the current records in one request per storefront and merges them into the selection. A
// storefront that fails does not stop the others.
QCoro::Task<> ComparePage::refreshEntries(KeyedTask::Ticket ticket)
{
    AppState& state = m_context.appState;
    std::map<std::string, std::vector<std::int64_t>> groups;
    for (const CompareEntry& entry : state.compareSelection()) {
        // Apps 42 and 7 from us and 42 from de make two requests: de with 42, then us with 42 and
        // 7.
        groups[entry.country].push_back(entry.app.trackId);
    }
    ITunesClient& client = m_context.clients.itunes;
    DataStore& store = *m_context.clients.dataStore;
    for (const auto& [country, ids] : groups) {
        if (ticket.cancel.isCancelled()) {
            co_return;
        }
        // Runs on a worker thread, so it takes its own copies of the ids, the country and the
        // cancel token and does not touch the page.
        const auto lookUp = [&client, &store, ids = ids, country = country, cancel = ticket.cancel] {
            auto apps = client.lookup(ids, country, cancel);
            // The fresh records are compared whether or not the library could keep them.
            try {
                store.recordApps(apps, country);
            } catch (const StoreError& failure) {
                qWarning("Korvane: the compared apps could not be recorded: %s", failure.what());
            }
            return apps;
        };
        auto fetched = co_await attemptOnWorker(this, m_context.pool, lookUp);
        if (fetched.cancelled) {
            co_return;
        }
        if (!fetched.value) {
            // The staged records stay as they were, and the note says that they may not be current.
            m_refreshFailures[country] = QString::fromStdString(fetched.error);
            showFailures();
            continue;
        }
        // An answer ends an earlier failure for this storefront; the note is rewritten only if
        // there was one.
        if (m_refreshFailures.erase(country) > 0) {
            showFailures();
        }
        // The selection is read again after the wait, since it may have changed meanwhile. Fresh
        // records are merged into what is staged now, so an app removed in between does not come
        // back.
        std::vector<CompareEntry> entries = state.compareSelection();
        bool changed = false;
        for (const ITunesApp& fresh : *fetched.value) {
            for (CompareEntry& entry : entries) {
                // The same app staged from another storefront has its own price and record, so the
                // id alone is not enough. The search goes on after a match.
                if (entry.country == country && entry.app.trackId == fresh.trackId) {
                    entry.app = entry.app.updated(fresh);
                    changed = true;
                }
            }
        }
        if (changed) {
            // Written once per storefront after all its records are merged, not once per app.
            state.setCompareSelection(std::move(entries));
        }
    }
}

// Asks for one entry at a time and shows each answer as it arrives. Answers are kept by entry id,
// so adding a fourth app to three loaded ones costs a single request.
QCoro::Task<> ComparePage::loadPurchases(KeyedTask::Ticket ticket)
{
    AppState& state = m_context.appState;
    // A copy, because the selection is written inside the loop and may also change during a wait;
    // a reference would follow those changes.
    const std::vector<CompareEntry> entries = state.compareSelection();
    CatalogClient& catalog = m_context.clients.catalog;
    for (const CompareEntry& entry : entries) {
        if (ticket.cancel.isCancelled()) {
            break;
        }
        const std::string key = entry.id();
        // An empty list is stored like any other, so an app without purchases is not asked for
        // again.
        if (m_purchases.contains(key)) {
            continue;
        }
        // A Mac app is asked for as such even if it was staged under another platform.
        const Platform platform = entry.app.kind == "mac-software" ? Platform::mac : entry.platform;
        const auto ask = [&catalog, id = entry.app.trackId, platform, country = entry.country, cancel = ticket.cancel] {
            return catalog.enrichment(id, platform, country, cancel);
        };
        auto answer = co_await attemptOnWorker(this, m_context.pool, ask);
        // A request cut short by leaving the page is no answer: the key is asked again next time.
        if (answer.cancelled) {
            break;
        }
        // Nor is a request that failed: it is said so, and asked again by the next load.
        if (!answer.value) {
            m_purchaseFailures[key] = QString::fromStdString(answer.error);
            showState();
            continue;
        }
        m_purchaseFailures.erase(key);
        // Stored before the selection is written below, because that write can redraw the page and
        // the new purchases should be in it.
        m_purchases[key] = answer.value->inAppPurchases;
        if (answer.value->rating) {
            // Read anew after the wait: the copy made at the start would undo changes to the
            // selection since then.
            std::vector<CompareEntry> current = state.compareSelection();
            const auto found = std::find_if(current.begin(), current.end(),
                                            [&key](const CompareEntry& staged) { return staged.id() == key; });
            if (found != current.end()) {
                const AppRating& rating = *answer.value->rating;
                found->app.averageUserRating = rating.value;
                found->app.userRatingCount = rating.count;
                found->app.ratingHistogram = rating.histogram;
                // The handler of the selection's change does the redraw here, so the call at the
                // end of the loop is skipped.
                state.setCompareSelection(std::move(current));
                continue;
            }
        }
        showState();
    }
}

// Returns the save dialog when it opens at once. After a failure it returns null, because the
// dialog comes only once the user agrees in the prompt.
QFileDialog* ComparePage::exportPDF()
{
    const QString failures = failureText(m_context.appState.compareSelection(), m_refreshFailures, m_purchaseFailures);
    if (failures.isEmpty()) {
        return askWhereToSave();
    }
    // The PDF says what failed; the user learns it before it is written, and may try again first.
    const PartialExportPrompt::Texts texts{tr("Export a Partial Comparison?"), failures,
                                           tr("The PDF will say which details couldn't be loaded."), tr("Export PDF")};
    emit partialExportPromptShown(PartialExportPrompt::open(*this, texts, this, [this] { askWhereToSave(); }));
    return nullptr;
}

QFileDialog* ComparePage::askWhereToSave()
{
    QFileDialog* dialog = SaveFileDialog::make(this, tr("Export PDF"), ContentType::pdf,
                                               CompareExporter::pdfFileName(m_context.appState.compareSelection()));
    dialog->setObjectName(QStringLiteral("exportPdfDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The document is built after a path is chosen, from what the page holds at that moment;
    // cancelling the dialog draws nothing.
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) { writePDF(path); });
    SheetPresenter::open(*dialog);
    return dialog;
}

bool ComparePage::writePDF(const QString& path)
{
    const auto document =
        pdfDocument(m_context.appState.compareSelection(), m_purchases, m_purchaseFailures,
                    m_paper.value_or(defaultPaperSize()), Date::now(), m_context.images, m_refreshFailures);
    // An empty text stands for success. A missing document gets its own message, and no file is
    // written.
    const QString error = document ? FileExporter::write(path, *document) : tr("Nothing could be drawn on the page.");
    if (!error.isEmpty()) {
        showExportError(path, error);
        return false;
    }
    return true;
}

void ComparePage::showExportError(const QString& path, const QString& reason)
{
    auto* alert = AlertBox::make(
        QMessageBox::Warning, tr("Couldn't Export PDF"),
        tr("Korvane couldn't write the PDF to \u201C%1\u201D.").arg(QFileInfo(path).fileName()), QMessageBox::Ok, this);
    alert->setObjectName(QStringLiteral("exportPdfAlert"));
    AlertBox::setInformativeText(*alert, reason);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    SheetPresenter::open(*alert);
}

void ComparePage::removeEntry(const CompareEntry& entry)
{
    std::vector<CompareEntry> kept;
    for (const CompareEntry& staged : m_context.appState.compareSelection()) {
        // Compares by id, so the entry is found even if its details were refreshed since its
        // column was drawn. An id that is no longer staged leaves the list as it was.
        if (staged.id() != entry.id()) {
            kept.push_back(staged);
        }
    }
    m_context.appState.setCompareSelection(std::move(kept));
}

void ComparePage::clearAll()
{
    m_context.appState.setCompareSelection({});
}

// In points, as the PDF's geometry is. The default printer's paper comes first; without a printer,
// or with no valid size from it, the user's locale chooses between Letter and A4.
QSizeF ComparePage::defaultPaperSize()
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull() && printer.defaultPageSize().isValid()) {
        return printer.defaultPageSize().size(QPageSize::Point);
    }
    return QPageSize(UserLocale::usesLetterPaper() ? QPageSize::Letter : QPageSize::A4).size(QPageSize::Point);
}

// Orders the sides first, so the paper may come in either orientation. A4 of 595 by 842 stays
// upright for two apps and becomes 842 by 595 from three on, where more columns need the width.
QSizeF ComparePage::pageSize(std::size_t entryCount, QSizeF paper)
{
    const double shorter = std::min(paper.width(), paper.height());
    const double longer = std::max(paper.width(), paper.height());
    return entryCount >= 3 ? QSizeF(longer, shorter) : QSizeF(shorter, longer);
}

// Works from its arguments alone, without the page's state. An empty result means that no pages
// could be made, which writePDF reports.
std::optional<QByteArray> ComparePage::pdfDocument(const std::vector<CompareEntry>& entries,
                                                   const ComparePurchases& purchases,
                                                   const ComparePurchaseFailures& failures, QSizeF paper,
                                                   Date exportedAt, ImageLoader& images,
                                                   const std::map<std::string, QString>& refreshFailures)
{
    // Drawn as not loading, so the print view shows a finished state; what failed is spelled out
    // in the text passed last.
    ComparePrintView page({entries, purchases, false, failures}, exportedAt, images,
                          failureText(entries, refreshFailures, failures));
    const QSizeF pageSize = ComparePage::pageSize(entries.size(), paper);
    const PaginatedPDF::Geometry geometry{pageSize.width(), pageSize.height(), kMargin};
    return PaginatedPDF::writeViewPages(page, geometry, kShrinkFraction);
}

} // namespace korvane
