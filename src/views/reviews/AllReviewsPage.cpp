/*
 * Shows an app's reviews as a growing list of cards, fetched a page at a time, with a rating
 * filter and an export of what the filter lets through. The first show starts loadMore(), which
 * asks on a worker thread, appends the reviews not yet held and calls showState(). That method
 * derives the whole display from the reviews, the filter, the loading flag and the last error, so
 * code that changes one of these calls it afterwards. The filter only hides cards and never drops
 * reviews, because the number of reviews held is also the offset of the next request.
 */
#include "views/reviews/AllReviewsPage.h"

#include "app/Handoff.h"
#include "app/SharedClients.h"
#include "app/ShownText.h"
#include "components/ContentUnavailableView.h"
#include "components/FileExporter.h"
#include "components/IconTable.h"
#include "components/KeyboardScrollArea.h"
#include "components/PartialExportPrompt.h"
#include "components/RecordListLayout.h"
#include "components/ReviewCard.h"
#include "components/ReviewsSkeleton.h"
#include "components/SheetPresenter.h"
#include "components/StoreFailureNote.h"
#include "components/Theme.h"
#include "models/FileNames.h"
#include "services/ReviewExporter.h"

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <unordered_set>

namespace korvane {

namespace {

QToolButton* menuButton(const QString& text, const char* symbol, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setIcon(iconForSymbol(symbol));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    // The menu is a child of the button, since setMenu() does not take ownership.
    button->setMenu(new QMenu(button));
    return button;
}

} // namespace

AllReviewsPage::AllReviewsPage(ReviewsRef ref, const PageContext& context, QWidget* parent)
    : Page(parent)
    , m_ref(std::move(ref))
    , m_context(context)
{
    setObjectName(QStringLiteral("allReviewsPage"));
    setWindowTitle(title());
    // One thread is enough, as loadMore() lets just one request run at a time.
    m_pool.setMaxThreadCount(1);

    QBoxLayout* titles = RecordListLayout::titleBlock(title(), m_subtitle);
    auto* bar = RecordListLayout::headerBar(titles);
    m_filter = menuButton(tr("All ratings"), "line.3.horizontal.decrease.circle", this);
    m_filter->setObjectName(QStringLiteral("ratingFilter"));
    m_filter->setAccessibleName(tr("Rating filter"));
    // The entries carry counts of the loaded reviews, so they are rebuilt each time the menu opens
    // rather than after each page.
    connect(m_filter->menu(), &QMenu::aboutToShow, this, &AllReviewsPage::fillFilterMenu);
    fillFilterMenu();
    bar->addWidget(m_filter);
    m_export = menuButton(tr("Export"), "square.and.arrow.up", this);
    m_export->setObjectName(QStringLiteral("exportReviews"));
    const std::pair<QString, ExportFormat> items[] = {
        {tr("Markdown…"), ExportFormat::markdown}, {tr("CSV…"), ExportFormat::csv}, {tr("JSON…"), ExportFormat::json}};
    for (const auto& [label, format] : items) {
        // The format is copied into the lambda, because `items` is gone by the time an entry is
        // chosen.
        m_export->menu()->addAction(label, this, [this, format = format] { exportReviews(format); });
    }
    bar->addWidget(m_export);

    m_content = new QStackedWidget(this);
    auto* skeletonScroll = new QScrollArea(m_content);
    skeletonScroll->setFrameShape(QFrame::NoFrame);
    skeletonScroll->setWidgetResizable(true);
    // Keeps Tab from stopping on a placeholder that holds nothing to read or operate.
    skeletonScroll->setFocusPolicy(Qt::NoFocus);
    auto* skeletonHolder = new QWidget;
    auto* skeletonColumn = new QVBoxLayout(skeletonHolder);
    skeletonColumn->setContentsMargins(16, 16, 16, 16);
    m_skeleton = new ReviewsSkeleton(4, skeletonHolder);
    skeletonColumn->addWidget(m_skeleton);
    skeletonColumn->addStretch(1);
    skeletonScroll->setWidget(skeletonHolder);
    // The skeleton has to be added first: showState() selects it by index 0, while the other two
    // are selected by pointer.
    m_content->addWidget(skeletonScroll);

    m_unavailable = new ContentUnavailableView(m_content);
    m_unavailable->setObjectName(QStringLiteral("reviewsUnavailable"));
    m_unavailable->setSymbol(QStringLiteral("text.bubble"));
    m_unavailable->setTitle(tr("No Reviews"));
    m_retryFirst = new QPushButton(tr("Try Again"), m_unavailable);
    m_retryFirst->setObjectName(QStringLiteral("retryReviews"));
    connect(m_retryFirst, &QPushButton::clicked, this, [this] { loadMore(); });
    m_unavailable->addAction(m_retryFirst);
    m_content->addWidget(m_unavailable);

    m_listArea = new QWidget(m_content);
    auto* column = new QVBoxLayout(m_listArea);
    column->setContentsMargins(16, 16, 16, 0);
    column->setSpacing(0);
    // The cards have no control to take the keyboard: the list takes it, to scroll them.
    m_scroll = new KeyboardScrollArea(m_listArea);
    m_scroll->setObjectName(QStringLiteral("allReviewsList"));
    m_scroll->setAccessibleName(tr("Reviews"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // The cards stand on the window's background, as the rest of the page does.
    m_scroll->viewport()->setBackgroundRole(QPalette::Window);
    auto* cardsHolder = new QWidget;
    m_cards = new QVBoxLayout(cardsHolder);
    m_cards->setContentsMargins(16, 0, 16, 8);
    m_cards->setSpacing(12);
    // This stretch must remain the last item. It keeps a few cards at the top, and showCards()
    // inserts new ones just before it.
    m_cards->addStretch(1);
    m_scroll->setWidget(cardsHolder);
    column->addWidget(m_scroll, 1);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, 10, 0, 10);
    footer->addStretch(1);
    m_loadMore = new QPushButton(tr("Load %1 More").arg(kPageSize), m_listArea);
    m_loadMore->setObjectName(QStringLiteral("loadMoreReviews"));
    connect(m_loadMore, &QPushButton::clicked, this, [this] { loadMore(); });
    footer->addWidget(m_loadMore);
    m_spinner = new QProgressBar(m_listArea);
    m_spinner->setAccessibleName(tr("Loading reviews"));
    // An empty range makes the bar a busy indicator, as the length of a request is not known.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(80, 6);
    footer->addWidget(m_spinner);
    // A page that failed leaves the list partial: the note says so where Load More stood.
    m_partial = new StoreFailureNote(m_listArea);
    m_partial->setObjectName(QStringLiteral("reviewsPartial"));
    m_partial->setContentsMargins(16, 10, 16, 0);
    m_partial->setRetryable(true);
    connect(m_partial, &StoreFailureNote::retryRequested, this, [this] { loadMore(); });
    m_partial->setKeyboardHeir(*m_scroll, m_filter);
    column->addWidget(m_partial);
    m_end = new QLabel(tr("That's every review Apple will serve."), m_listArea);
    m_end->setObjectName(QStringLiteral("reviewsEnd"));
    m_end->setTextFormat(Qt::PlainText);
    m_end->setFont(Theme::font(Theme::TextStyle::caption));
    QPalette tertiary = m_end->palette();
    tertiary.setColor(QPalette::WindowText, Theme::tertiary(palette()));
    m_end->setPalette(tertiary);
    footer->addWidget(m_end);
    footer->addStretch(1);
    column->addLayout(footer);
    m_content->addWidget(m_listArea);

    RecordListLayout::pageColumn(*this, bar, m_content);
    // Comes last because it writes to nearly all the widgets created above. Nothing is loading
    // yet, so it picks the empty view; loadMore() switches to the skeleton when the page is first
    // shown.
    showState();
}

AllReviewsPage::~AllReviewsPage()
{
    // Cancelling before the wait lets a running request end early. The wait then holds the members
    // in place until the worker is done with them.
    m_cancel.cancel();
    m_pool.waitForDone();
}

void AllReviewsPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // A page can be shown many times, but only the first show loads by itself. After a failure the
    // user asks again with a retry button.
    if (!m_started && m_reviews.empty()) {
        m_started = true;
        loadMore();
    }
}

std::vector<AppReview> AllReviewsPage::visibleReviews() const
{
    if (!m_ratingFilter) {
        return m_reviews;
    }
    std::vector<AppReview> shown;
    std::copy_if(m_reviews.begin(), m_reviews.end(), std::back_inserter(shown),
                 [this](const AppReview& review) { return review.rating == *m_ratingFilter; });
    return shown;
}

void AllReviewsPage::setRatingFilter(std::optional<int> rating)
{
    // Changes what is shown without a request; reviews loaded later pass through the same filter.
    m_ratingFilter = rating;
    showState();
}

QString AllReviewsPage::subtitle() const
{
    const QString name = ShownText::lineFrom(m_ref.appName);
    const auto loaded = static_cast<qsizetype>(m_reviews.size());
    QString count;
    if (m_ratingFilter) {
        // With a filter set the line counts matches against loaded reviews, such as 12 of 100, and
        // leaves out whether the list is partial or complete.
        count = tr("%1 of %2 loaded").arg(visibleReviews().size()).arg(loaded);
    } else if (m_errorMessage && loaded > 0) {
        count = tr("%1 loaded · partial").arg(loaded);
    } else {
        count = (m_hasMore ? tr("%1 loaded") : tr("%1 loaded · all")).arg(loaded);
    }
    // Both values go in with one arg() call, so an app name that contains "%2" is not taken for a
    // place to fill.
    return tr("%1 · %2").arg(name, count);
}

QCoro::Task<> AllReviewsPage::loadMore()
{
    // A second click, or a retry during a request, would ask for the same offset twice. The flag
    // is set before the first suspension, so no other call can slip in between.
    if (m_isLoading) {
        co_return;
    }
    m_isLoading = true;
    showState();
    CatalogClient& catalog = m_context.clients.catalog;
    // The offset, the reference and the cancel token are copied, because the lambda runs on the
    // worker while the page lives on the main thread. The catalog is held by reference and must
    // outlive the request.
    const auto ask = [&catalog, ref = m_ref, offset = static_cast<int>(m_reviews.size()), cancel = m_cancel] {
        return catalog.reviews(ref.trackId, ref.platform, ref.country, offset, kPageSize, cancel);
    };
    auto page = co_await attemptOnWorker(this, m_pool, ask);
    m_isLoading = false;
    // Cancelling is not a failure: it sets no message and leaves the reviews as they were.
    if (page.cancelled) {
        showState();
        co_return;
    }
    // A failed page ends nothing: more reviews may be there, and the list says it is partial.
    if (!page.value) {
        // The reviews and m_hasMore stay untouched, so a retry continues from the same offset.
        m_errorMessage = QString::fromStdString(page.error);
        showState();
        co_return;
    }
    m_errorMessage.reset();
    // Pages can overlap when the store's list shifts between two requests. If 50 reviews are held
    // and 3 of the next 50 are among them, 47 are appended and the next offset is 97.
    std::unordered_set<std::string> held;
    for (const AppReview& review : m_reviews) {
        held.insert(review.id);
    }
    std::size_t kept = 0;
    for (AppReview& review : page.value->reviews) {
        if (!held.contains(review.id)) {
            m_reviews.push_back(std::move(review));
            ++kept;
        }
    }
    // A page that adds nothing would be asked for again at the same offset, for ever.
    m_hasMore = page.value->hasMore && kept > 0;
    showState();
}

void AllReviewsPage::showState()
{
    m_subtitle->setText(subtitle());
    m_filter->setText(m_ratingFilter ? QString::number(*m_ratingFilter) + QStringLiteral("★") : tr("All ratings"));
    m_export->setEnabled(!m_reviews.empty());
    if (m_reviews.empty()) {
        // The error of an earlier try is still set during a retry, so loading is tested first;
        // otherwise the failure would stay on screen.
        if (m_isLoading) {
            m_content->setCurrentIndex(0);
        } else {
            m_unavailable->setSymbol(m_errorMessage ? QStringLiteral("wifi.exclamationmark")
                                                    : QStringLiteral("text.bubble"));
            m_unavailable->setTitle(m_errorMessage ? tr("Couldn't Load Reviews") : tr("No Reviews"));
            m_unavailable->setDescription(
                m_errorMessage.value_or(tr("Apple returned no reviews for this app on this storefront.")));
            // Trying again is offered after a failure, not when the store answered with an empty
            // list.
            m_retryFirst->setVisible(m_errorMessage.has_value());
            m_content->setCurrentWidget(m_unavailable);
        }
        emit shownChanged();
        return;
    }
    // Cards come before the switch to the list area, so it is up to date when it appears.
    showCards();
    showFooter();
    m_content->setCurrentWidget(m_listArea);
    emit shownChanged();
}

std::vector<ReviewCard*> AllReviewsPage::shownCards() const
{
    std::vector<ReviewCard*> shown;
    std::copy_if(m_cardList.begin(), m_cardList.end(), std::back_inserter(shown),
                 [](ReviewCard* card) { return !card->isHidden(); });
    return shown;
}

// Reviews are only ever appended, so card i shows review i; a filter hides the cards of other ratings.
void AllReviewsPage::showCards()
{
    QWidget* holder = m_scroll->widget();
    // Starts at the first review without a card, so existing cards, and with them the scroll
    // position, survive a new page.
    for (std::size_t i = m_cardList.size(); i < m_reviews.size(); ++i) {
        auto* card = new ReviewCard(m_reviews[i], holder);
        m_cards->insertWidget(m_cards->count() - 1, card);
        m_cardList.push_back(card);
    }
    for (std::size_t i = 0; i < m_cardList.size(); ++i) {
        // Runs over all cards, old and new, since the filter may have changed since the last call.
        m_cardList[i]->setVisible(!m_ratingFilter || m_reviews[i].rating == *m_ratingFilter);
    }
}

void AllReviewsPage::showFooter()
{
    // Loading more is not offered under a filter, where a new page might add no visible card.
    const bool offersMore = m_hasMore && !m_ratingFilter;
    // During a retry the old message is still held, but the note gives way until the request ends.
    const bool failed = m_errorMessage && !m_isLoading;
    m_loadMore->setVisible(offersMore && !m_isLoading && !failed);
    m_loadMore->setEnabled(!m_isLoading);
    m_spinner->setVisible(offersMore && m_isLoading);
    // Depends on m_hasMore alone, so the closing line also stands under a filtered list.
    m_end->setVisible(!m_hasMore);
    if (failed) {
        m_partial->showFailure(partialText());
    } else {
        m_partial->clearFailure();
    }
}

QString AllReviewsPage::partialText() const
{
    const auto loaded = static_cast<int>(m_reviews.size());
    const QString start =
        loaded == 1 ? tr("The list is partial: 1 review is loaded, and more couldn't be loaded.")
                    : tr("The list is partial: %1 reviews are loaded, and more couldn't be loaded.").arg(loaded);
    // Adds the store's own message after the count, as the reason the rest is absent.
    return start + QLatin1Char(' ') + m_errorMessage.value_or(QString());
}

void AllReviewsPage::fillFilterMenu()
{
    QMenu& menu = *m_filter->menu();
    menu.clear();
    menu.addAction(tr("All ratings"), this, [this] { setRatingFilter(std::nullopt); });
    menu.addSeparator();
    for (int rating = 5; rating >= 1; --rating) {
        // Counts all loaded reviews, not the filtered ones, so each entry tells what choosing it
        // would show.
        const auto count = std::count_if(m_reviews.begin(), m_reviews.end(),
                                         [rating](const AppReview& review) { return review.rating == rating; });
        const QString label = rating == 1 ? tr("1 star (%1)").arg(count) : tr("%1 stars (%2)").arg(rating).arg(count);
        menu.addAction(label, this, [this, rating] { setRatingFilter(rating); });
    }
}

std::string AllReviewsPage::exportText(ExportFormat format) const
{
    // The export follows the filter: with 4 stars chosen, the text holds just the loaded 4-star
    // reviews.
    const std::vector<AppReview> shown = visibleReviews();
    switch (format) {
    case ExportFormat::markdown:
        return ReviewExporter::markdown(shown, m_ref.appName, 2);
    case ExportFormat::csv:
        return ReviewExporter::csv(shown);
    case ExportFormat::json:
        // JSON leaves the switch for the final return, which also gives the function a result on
        // every path.
        break;
    }
    return ReviewExporter::json(shown);
}

QString AllReviewsPage::exportFileName(ExportFormat format) const
{
    const char* extension = format == ExportFormat::markdown ? ".md" : format == ExportFormat::csv ? ".csv" : ".json";
    return QString::fromStdString(FileNames::safe(m_ref.appName + " Reviews", "Reviews", extension));
}

QFileDialog* AllReviewsPage::exportReviews(ExportFormat format)
{
    // The export button is disabled while the list is empty; this guards calls that do not come
    // from it.
    if (m_reviews.empty()) {
        return nullptr;
    }
    if (m_errorMessage) {
        confirmPartialExport(format);
        // No file dialog exists yet at this point, so the caller gets null and learns of the
        // prompt through partialExportPromptShown.
        return nullptr;
    }
    return saveExport(format);
}

QFileDialog* AllReviewsPage::saveExport(ExportFormat format)
{
    const ContentType type = format == ExportFormat::markdown ? ContentType::markdown
                             : format == ExportFormat::csv    ? ContentType::commaSeparatedText
                                                              : ContentType::json;
    // The text is built before the save call starts, so reviews that load while its dialog is open
    // are not in the file.
    return FileExporter::save(*this, exportText(format), type, exportFileName(format));
}

// The file holds what is loaded, in its format unchanged: the user learns before it is written that
// it is not every review, and may load the rest first.
void AllReviewsPage::confirmPartialExport(ExportFormat format)
{
    // Two counts meet in the prompt: with 200 reviews loaded and 30 matching the filter,
    // partialText() speaks of 200 and the lines about the file of 30.
    const auto shown = static_cast<int>(visibleReviews().size());
    const PartialExportPrompt::Texts texts{tr("Export a Partial List?"), partialText(),
                                           shown == 1 ? tr("The file will hold only the 1 review shown.")
                                                      : tr("The file will hold only the %1 reviews shown.").arg(shown),
                                           shown == 1 ? tr("Export 1 Review") : tr("Export %1 Reviews").arg(shown)};
    emit partialExportPromptShown(
        PartialExportPrompt::open(*this, texts, this, [this, format] { saveExport(format); }));
}

} // namespace korvane
