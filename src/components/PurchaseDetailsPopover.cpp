/*
 * Shows a popup that is emptied and built again from member state at each change. The first show
 * starts loadPurchases(), which takes the opener's list or runs the context's fetch on a pool and
 * resumes here with the answer. It records the outcome in the purchase list, the two load flags
 * and the error, then calls rebuild(), which derives the header and one lower section from them.
 * Each rebuild ends in fitHeight(), which sizes the popup and places it again at its anchor. These
 * members must therefore be up to date before rebuild() is called.
 */
#include "components/PurchaseDetailsPopover.h"

#include "app/AppState.h"
#include "app/Handoff.h"
#include "app/ShownText.h"
#include "components/Divider.h"
#include "components/ElidedLabel.h"
#include "components/InAppPurchaseList.h"
#include "components/MonetizationBadge.h"
#include "components/Popover.h"
#include "components/StoreFailureNote.h"
#include "components/ViewTints.h"
#include "models/RecordRules.h"
#include "models/Storefront.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QThreadPool>
#include <QVBoxLayout>

namespace korvane {

namespace {

// The text is plain, so markup in it shows as typed. The size is a share of the inherited one: 10
// points become 8.5.
QLabel* captionLabel(const QString& text, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    return label;
}

} // namespace

PurchaseDetailsPopover::PurchaseDetailsPopover(ITunesApp app, MonetizationModel model,
                                               std::vector<InAppPurchase> preloaded, PurchaseDetailsContext context,
                                               QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_app(std::move(app))
    , m_model(model)
    , m_preloaded(std::move(preloaded))
    , m_context(std::move(context))
{
    // close() ends in deletion, so an instance has to be created with new, and whoever keeps a
    // pointer to it needs one that clears itself, such as the QPointer in toggle().
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::NoFrame);
    setFixedWidth(kWidth);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(14, 14, 14, 14);
    m_column->setSpacing(10);
    if (m_context.appState) {
        connect(m_context.appState, &AppState::countryChanged, this, &PurchaseDetailsPopover::rebuild);
    }
    // No load flag is set yet, so this builds just the name, badge and sentence. There is no
    // anchor either, so the popover is sized but not placed.
    rebuild();
}

PurchaseDetailsPopover::~PurchaseDetailsPopover()
{
    // The running read holds a copy of this token; cancelling tells it that its answer is no
    // longer wanted.
    m_cancel.cancel();
}

void PurchaseDetailsPopover::popUp(QWidget* anchor)
{
    popUp(anchor, anchor->rect());
}

void PurchaseDetailsPopover::popUp(QWidget* anchor, const QRect& area)
{
    m_anchor = anchor;
    m_anchorArea = area;
    // The anchor has to be stored first, because fitHeight() places the popover only when it has
    // one. Doing this before show() lets the popover appear at its final size and place.
    fitHeight();
    show();
}

void PurchaseDetailsPopover::toggle(QPointer<PurchaseDetailsPopover>& open, QWidget* anchor, const ITunesApp& app,
                                    MonetizationModel model, const std::vector<InAppPurchase>& preloaded,
                                    const PurchaseDetailsContext& context)
{
    // The QPointer turns null once the closed popover is deleted, so a later call opens a new one.
    if (open) {
        open->close();
        return;
    }
    // The anchor becomes the parent, so a popover still open is destroyed together with it.
    open = new PurchaseDetailsPopover(app, model, preloaded, context, anchor);
    open->popUp(anchor);
}

bool PurchaseDetailsPopover::event(QEvent* event)
{
    const bool handled = QFrame::event(event);
    // Rows added while the popover is open show a moment later; the height follows them then.
    if (event->type() == QEvent::LayoutRequest) {
        fitHeight();
    }
    return handled;
}

void PurchaseDetailsPopover::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    Popover::paintEdge(*this);
}

void PurchaseDetailsPopover::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // A widget can get several show events; the flag keeps the load to the first.
    if (!m_started) {
        m_started = true;
        // The task is not awaited: a QCoro task starts at once and runs by itself, so this returns
        // at the first suspension.
        loadPurchases();
    }
}

MonetizationModel PurchaseDetailsPopover::effectiveModel() const
{
    if (m_purchases.empty()) {
        return m_model;
    }
    // A missing price counts as free, just as a price of 0 does.
    const bool isFree = !m_app.price || *m_app.price == 0;
    return monetizationModel(m_purchases, isFree, m_app.trackName);
}

QString PurchaseDetailsPopover::explanation() const
{
    return MonetizationBadge::presentation(effectiveModel()).explanation;
}

std::string PurchaseDetailsPopover::askedCountry() const
{
    // The storefront the record was answered in wins over the one now selected. With neither known
    // the result is an empty string.
    if (m_context.answeredIn) {
        return m_context.answeredIn->country;
    }
    return m_context.appState ? m_context.appState->country() : std::string();
}

QString PurchaseDetailsPopover::nothingListedText() const
{
    const std::string country = askedCountry();
    const std::string& name = storefrontOrFirst(country).name;
    return tr("Apple didn't list any purchases for this app on the %1 storefront.").arg(QString::fromStdString(name));
}

QCoro::Task<> PurchaseDetailsPopover::loadPurchases()
{
    // A list already read is kept, so calling again after a success does nothing. A failed read
    // leaves the list empty and so can be repeated.
    if (!m_purchases.empty()) {
        co_return;
    }
    // The opener's list is shown without asking the catalog, and purchasesRead is not emitted for
    // it.
    if (!m_preloaded.empty()) {
        m_purchases = m_preloaded;
        m_didLoad = true;
        rebuild();
        co_return;
    }
    // The code below dereferences the pool and perhaps the app state, so an incomplete context
    // must not get past here.
    if (!m_context.isComplete()) {
        m_didLoad = true;
        rebuild();
        co_return;
    }
    m_isLoading = true;
    // A retry drops the old reason first, so loadError() is empty while the new read runs.
    m_loadError.reset();
    rebuild();
    const Platform listed = m_context.answeredIn ? m_context.answeredIn->platform : m_context.appState->platform();
    const Platform platform = RecordRules::platformOf(m_app, listed);
    const std::string country = askedCountry();
    const auto fetch = m_context.fetchPurchases;
    const std::int64_t trackId = m_app.trackId;
    const CancelToken cancel = m_cancel;
    // Everything is captured by value: the worker touches no member, since the popover may be
    // deleted while the read is running.
    const auto read = [fetch, trackId, platform, country, cancel] {
        return fetch(trackId, platform, country, cancel);
    };
    // Resumes only while the popover is open: closing it drops the answer. Named, not a temporary in
    // the co_await: GCC 12 destroys such temporaries twice.
    auto handoff = attemptOnWorker(this, *m_context.pool, read);
    auto result = co_await handoff;
    // A failure is no list: it is told, not read as a catalog that lists nothing.
    m_purchases = result.value.value_or(std::vector<InAppPurchase>());
    if (!result.value && !result.cancelled) {
        m_loadError = QString::fromStdString(result.error);
    }
    m_isLoading = false;
    m_didLoad = true;
    rebuild();
    // The country is the one copied before the wait, so the list is reported for the storefront it
    // was asked in even if another was selected meanwhile.
    if (!m_purchases.empty()) {
        emit purchasesRead(m_purchases, country);
    }
}

void PurchaseDetailsPopover::rebuild()
{
    // takeAt() hands the item to the caller, and deleting an item does not delete its widget, so
    // both are deleted. Nested rows are emptied one level deep, which is enough for the header and
    // the loading row.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            delete widget;
        } else if (QLayout* layout = item->layout()) {
            while (QLayoutItem* inner = layout->takeAt(0)) {
                if (inner->widget()) {
                    delete inner->widget();
                }
                delete inner;
            }
        }
        delete item;
    }
    const QPalette colours = palette();

    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    // A long name ends in "…" rather than widening the popover.
    auto* name = new ElidedLabel(this);
    name->setText(ShownText::lineFrom(m_app.trackName));
    name->setObjectName(QStringLiteral("appName"));
    QFont headline = name->font();
    headline.setBold(true);
    name->setFont(headline);
    header->addWidget(name, 1);
    header->addSpacing(12);
    auto* badge = new MonetizationBadge(effectiveModel(), std::nullopt, {}, false, true, {}, this);
    header->addWidget(badge, 0, Qt::AlignVCenter);
    m_column->addLayout(header);

    auto* sentence = captionLabel(explanation(), ViewTints::secondaryText(colours), this);
    sentence->setObjectName(QStringLiteral("explanation"));
    m_column->addWidget(sentence);

    // The order of the tests matters. m_didLoad is also true after a failure, and stays true
    // during a retry, so loading and error are tested before the "nothing listed" message.
    if (!m_purchases.empty()) {
        m_column->addWidget(makeDivider(this));
        m_column->addWidget(new InAppPurchaseList(m_purchases, {}, this));
    } else if (m_isLoading) {
        m_column->addWidget(makeDivider(this));
        auto* row = new QHBoxLayout();
        row->setContentsMargins(0, 6, 0, 6);
        row->setSpacing(8);
        auto* spinner = new QProgressBar(this);
        // A range of 0 to 0 turns the bar into a busy indicator without a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(48, 8);
        spinner->setAccessibleName(tr("Loading purchases…"));
        row->addWidget(spinner);
        auto* loading = captionLabel(tr("Loading purchases…"), ViewTints::secondaryText(colours), this);
        loading->setObjectName(QStringLiteral("loading"));
        row->addWidget(loading, 1);
        m_column->addLayout(row);
    } else if (m_loadError) {
        m_column->addWidget(makeDivider(this));
        auto* failure = new StoreFailureNote(this);
        failure->showFailure(tr("Couldn't load the purchases.") + u' ' + *m_loadError);
        failure->setRetryable(true);
        // Rebuilding deletes the note, so Try Again goes on after control is back in the event loop.
        connect(
            failure, &StoreFailureNote::retryRequested, this, [this] { loadPurchases(); }, Qt::QueuedConnection);
        m_column->addWidget(failure);
    } else if (m_didLoad) {
        m_column->addWidget(makeDivider(this));
        auto* message = captionLabel(nothingListedText(), ViewTints::tertiaryText(colours), this);
        message->setObjectName(QStringLiteral("nothingListed"));
        m_column->addWidget(message);
    }
    fitHeight();
    emit contentChanged();
}

// The popover keeps its width whatever it holds; its height follows the content at that width, and
// its place follows its height, so that a list that came in late still stays on screen.
void PurchaseDetailsPopover::fitHeight()
{
    // Lays out now, so that widgets just added count in the measured height.
    m_column->activate();
    // Wrapped labels grow taller as they get narrower, so the height is asked for kWidth; a plain
    // size hint could assume another width.
    const int height =
        m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(kWidth) : m_column->totalSizeHint().height();
    setFixedHeight(height);
    // The anchor is null before popUp() and again if the anchor widget is destroyed.
    if (m_anchor) {
        Popover::place(*this, *m_anchor, m_anchorArea);
    }
}

} // namespace korvane
