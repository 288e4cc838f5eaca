#pragma once

#include "components/AppContextMenu.h"
#include "components/AppListModel.h"
#include "components/HoverAnimation.h"

#include <QWidget>
#include <vector>

class QMenu;

namespace korvane {

class AppState;
class DeveloperAppTileDelegate;
class HorizontalStrip;
class ImageLoader;

/// Other apps of a developer as a row of tiles that scrolls sideways, in the order and number given.
/// Activating a tile (click, Enter, Space) pushes the app onto the navigation stack the strip is shown in;
/// each tile carries the app context menu.
class MoreByDeveloperSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTileGap = 12;
    static constexpr int kBottomSpace = 4;

    /// The state and the loader must outlive the strip.
    MoreByDeveloperSection(AppState& appState, AppMenuActions actions, ImageLoader& loader, QWidget* parent = nullptr);

    /// The apps and where they were answered: their menu and their pages use that storefront.
    void setApps(std::vector<ITunesApp> apps, RecordStorefront storefront);

    AppListModel& model() { return m_model; }

    HorizontalStrip* listView() const { return m_list; }

    /// Builds the context menu of the tile at a row: the app context menu without a platform or storefront.
    void fillContextMenu(QMenu& menu, int row);

    /// Opens the app of a row.
    void activate(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showContextMenu(const QPoint& position);

    AppState& m_appState;
    AppMenuActions m_actions;
    RecordStorefront m_storefront;
    AppListModel m_model;
    HorizontalStrip* m_list;
    DeveloperAppTileDelegate* m_delegate;
    HoverAnimation m_hover;
};

} // namespace korvane
