#include "views/detail/AppDetailPage.h"

#include "app/LiveQuery.h"
#include "app/Services.h"
#include "app/ShownText.h"
#include "app/StoreWorker.h"
#include "app/WatchlistActions.h"
#include "components/AddToCollectionMenu.h"
#include "components/ItemPainting.h"
#include "platform/ModelContext.h"
#include "views/detail/DetailReportActions.h"
#include "views/detail/DetailToolbar.h"
#include "views/detail/loaders/DetailComparison.h"
#include "views/detail/loaders/DetailLoaders.h"
#include "views/detail/loaders/DetailLookupLoaders.h"
#include "views/detail/loaders/DetailRelatedLoaders.h"
#include "views/detail/loaders/DetailTaskRunner.h"
#include "views/detail/sections/DetailSections.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

namespace {

constexpr int kColumnWidth = 900;
// The widest a window shows a title: 4K pixels.
constexpr double kWidestTitle = 3840;

} // namespace

AppDetailPage::AppDetailPage(ITunesApp app, std::optional<std::string> country, std::optional<Platform> platform,
                             const PageContext& context, QWidget* parent)
    : Page(parent)
    , m_context(context)
    , m_state(new AppDetailState(std::move(app), std::move(country), platform, context.appState, this))
    , m_tasks(new DetailTaskRunner(*m_state, this))
    , m_report(new DetailReportActions(*this, *m_state, context.images, this))
{
    setObjectName(QStringLiteral("appDetailPage"));
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("detailScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);

    // The column is at most 900 wide and centred in the scroll view.
    auto* canvas = new QWidget(scroll);
    auto* centring = new QHBoxLayout(canvas);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(canvas);
    column->setObjectName(QStringLiteral("detailColumn"));
    column->setMaximumWidth(kColumnWidth);
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(24, 24, 24, 24);
    m_column->setSpacing(28);
    m_column->addStretch(1);
    centring->addStretch(0);
    centring->addWidget(column, 1);
    centring->addStretch(0);
    scroll->setWidget(canvas);

    m_toolbar = new DetailToolbar(*m_state, *new WatchedKeys(context.storeWorker, this), this);
    m_toolbar->setCollectionControl(AddToCollectionMenu::makeToolButton([this](QMenu& menu) {
        const RecordStorefront& answered = m_state->recordStorefront();
        AddToCollectionMenu::fill(menu, m_state->app(), answered.platform, answered.country, m_context.collections,
                                  m_context.appState);
    }));
    for (DetailReportActions::ExportItem& item : m_report->exportItems()) {
        m_toolbar->addReportExport(item.label, std::move(item.run));
    }
    m_toolbar->setPrintReport([report = m_report] { report->printReport(); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_toolbar);
    outer->addWidget(scroll, 1);

    setWindowTitle(title());
    connect(m_state, &AppDetailState::changed, this, [this] {
        setWindowTitle(title());
        layOutSections();
    });
    const DetailSources sources = DetailSources::from(context.clients, context.pool);
    (new DetailLoaders(*m_state, sources, this))->attach(*m_tasks);
    (new DetailRelatedLoaders(*m_state, sources, this))->attach(*m_tasks);
    (new DetailLookupLoaders(*m_state, sources, this))->attach(*m_tasks);
    new DetailComparison(*m_state, context.comparisons, this);
    followStore();
    followChartRecording();
    layOutSections();
}

AppDetailPage::~AppDetailPage()
{
    m_tasks->stop();
}

QString AppDetailPage::title() const
{
    // The bar beside Back and the window's title: one line, cut as far as the widest window shows it.
    return ItemPainting::shownStart(ShownText::lineFrom(m_state->app().trackName), kWidestTitle);
}

std::vector<DetailSection> AppDetailPage::drawnSections() const
{
    return m_order;
}

// The daily chart recording runs by itself; the rank history tells when it failed for the page's storefront.
void AppDetailPage::followChartRecording()
{
    const auto follow = [this] {
        m_state->setChartRecordingFailure(m_context.services.chartRecordingFailure());
    };
    connect(&m_context.services, &Services::chartRecordingFailureChanged, this, follow);
    follow();
}

// My Apps and the watchlist mark the page as they change elsewhere.
void AppDetailPage::followStore()
{
    auto* owned = new LiveQuery<std::vector<OwnedApp>>(
        m_context.storeWorker, modelNames<OwnedApp>(), [](ModelContext& store) { return store.fetch<OwnedApp>(); },
        this);
    auto* watched = new LiveQuery<std::vector<WatchedApp>>(
        m_context.storeWorker, modelNames<WatchedApp>(), [](ModelContext& store) { return store.fetch<WatchedApp>(); },
        this);
    // A read that failed leaves the marks unknown, with the reason.
    connect(owned, &LiveQueryBase::changed, this, [this, owned] {
        m_state->setOwnedApps(owned->rows(), owned->failureText(tr("Couldn't read My Apps: %1")));
    });
    connect(watched, &LiveQueryBase::changed, this, [this, watched] {
        m_state->setWatchedApps(watched->rows(), watched->failureText(tr("Couldn't read the watchlist: %1")));
    });
}

// The header first, then a view per shown section that has one, in the layout's order. Views are
// kept while their section stays shown, so a change of order moves them without building anew.
void AppDetailPage::layOutSections()
{
    if (!m_header) {
        if (const DetailSectionBuilder header = detailHeaderBuilder()) {
            m_header = header(*m_state, m_context, m_column->parentWidget());
            m_column->insertWidget(0, m_header);
        }
    }
    std::vector<DetailSection> order;
    for (DetailSection section : m_state->shownSections()) {
        if (m_sections.contains(section)) {
            order.push_back(section);
            continue;
        }
        if (const DetailSectionBuilder builder = detailSectionBuilder(section)) {
            QWidget* view = builder(*m_state, m_context, m_column->parentWidget());
            view->setObjectName(QStringLiteral("section-") + QString::fromUtf8(rawValue(section)));
            m_sections.emplace(section, view);
            order.push_back(section);
        }
    }
    if (order == m_order) {
        return;
    }
    for (auto it = m_sections.begin(); it != m_sections.end();) {
        if (std::find(order.begin(), order.end(), it->first) == order.end()) {
            // Deleted later, with the page at the latest: the section may be leaving from inside its
            // own click (Try Again).
            QWidget* leaving = it->second;
            m_column->removeWidget(leaving);
            leaving->hide();
            leaving->deleteLater();
            it = m_sections.erase(it);
        } else {
            m_column->removeWidget(it->second);
            ++it;
        }
    }
    const int first = m_header ? 1 : 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        m_column->insertWidget(first + static_cast<int>(i), m_sections.at(order[i]));
    }
    m_order = std::move(order);
}

void AppDetailPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (!event->spontaneous()) {
        m_state->appeared();
        m_tasks->start();
    }
}

void AppDetailPage::hideEvent(QHideEvent* event)
{
    Page::hideEvent(event);
    if (!event->spontaneous()) {
        m_tasks->stop();
        m_state->disappeared();
    }
}

} // namespace korvane
