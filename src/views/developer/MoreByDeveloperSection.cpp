/*
 * Lays out app tiles in a horizontal strip of fixed height, with a list model for the apps, a
 * delegate that draws them and a hover animation keyed by track id. setApps() takes the apps
 * together with their storefront, and activating a tile or opening its menu uses both. Viewport
 * events pass through eventFilter() to the hover animation, whose changed signal repaints the one
 * tile concerned.
 */
#include "views/developer/MoreByDeveloperSection.h"

#include "components/HorizontalStrip.h"
#include "views/developer/DeveloperAppTileDelegate.h"
#include "views/shell/PageNavigation.h"

#include <QMenu>
#include <QVBoxLayout>

namespace korvane {

MoreByDeveloperSection::MoreByDeveloperSection(AppState& appState, AppMenuActions actions, ImageLoader& loader,
                                               QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_actions(std::move(actions))
    , m_model(loader)
    , m_list(new HorizontalStrip(this))
    , m_delegate(new DeveloperAppTileDelegate(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);

    m_list->setModel(&m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setAccessibleName(tr("More by the developer"));
    m_list->setUniformItemSizes(true);
    // The view puts the spacing around each item, so two neighbours add up to the gap: 12 / 2 = 6
    // on each side gives 12 between tiles. The same 6 above and 6 below make up the kTileGap in
    // the fixed height.
    m_list->setSpacing(kTileGap / 2);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse events over the tiles arrive at the viewport and not at the list itself, so the filter
    // has to sit there.
    m_list->viewport()->installEventFilter(this);

    m_delegate->setItemWidth(DeveloperAppTileDelegate::tileWidth());
    m_delegate->setHoverProgress([this](std::int64_t trackId) { return m_hover.progress(trackId); });
    m_model.setArtworkSize(DeveloperAppTileDelegate::kArtworkSize, devicePixelRatioF());
    // The tiles, the gap around them and the space below the row.
    m_list->setFixedHeight(m_delegate->itemHeight(0) + kTileGap + kBottomSpace);

    connect(m_list, &HorizontalStrip::rowActivated, this, &MoreByDeveloperSection::activate);
    connect(m_list, &QListView::customContextMenuRequested, this, &MoreByDeveloperSection::showContextMenu);
    connect(&m_hover, &HoverAnimation::changed, this, [this](qint64 trackId) {
        // An animation can still be running for an app that setApps() has since removed; it then
        // has no row and nothing is repainted.
        if (const auto row = m_model.rowOf(trackId)) {
            m_list->update(m_model.index(*row));
        }
    });
}

void MoreByDeveloperSection::setApps(std::vector<ITunesApp> apps, RecordStorefront storefront)
{
    m_storefront = std::move(storefront);
    m_model.setApps(std::move(apps));
}

void MoreByDeveloperSection::activate(int row)
{
    if (row >= 0 && row < m_model.rowCount()) {
        openListedApp(*this, m_appState, m_model.record(row), m_storefront);
    }
}

void MoreByDeveloperSection::fillContextMenu(QMenu& menu, int row)
{
    // The row has to be one the model holds, as activate() checks for itself but this method does
    // not.
    AppContextMenu::addItems(menu, m_model.record(row), m_appState, m_actions, m_storefront);
}

void MoreByDeveloperSection::showContextMenu(const QPoint& position)
{
    AppContextMenu::execForRow(*m_list, position, [this](QMenu& menu, int row) { fillContextMenu(menu, row); });
}

bool MoreByDeveloperSection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport()) {
        m_hover.followPointer(*event, [this](const QPoint& position) -> std::optional<std::int64_t> {
            const QModelIndex index = m_list->indexAt(position);
            // A pointer between tiles or past the last one gives no id, which tells the animation
            // that no tile is under it.
            return index.isValid() ? std::optional<std::int64_t>(m_model.record(index.row()).trackId) : std::nullopt;
        });
    }
    // The event is only observed here and goes on to the viewport, so clicks and scrolling still
    // work.
    return QWidget::eventFilter(watched, event);
}

} // namespace korvane
