#pragma once

#include "components/AppContextMenu.h"
#include "models/AppBundleInfo.h"
#include "models/ITunesApp.h"

#include <QWidget>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class QVBoxLayout;

namespace korvane {

class AppState;
class BundleCard;
class ImageLoader;

/// The store's bundles that contain an app, one card each in the order given, with every member of
/// each bundle: the members the user owns carry a check, the page's own app is marked and opens
/// nothing, the others open their pages. The section loads nothing itself.
class BundleSection : public QWidget
{
    Q_OBJECT

public:
    /// The state and the loader must outlive the section.
    BundleSection(AppState& appState, AppMenuActions actions, ImageLoader& loader, QWidget* parent = nullptr);

    /// Shows the bundles; a card whose bundle stays keeps its open or closed member list.
    void setBundles(const std::vector<AppBundleInfo>& bundles,
                    const std::unordered_map<std::int64_t, ITunesApp>& members, const std::set<std::int64_t>& ownedIds,
                    std::int64_t currentAppId, const std::string& country);

    /// The cards, in order.
    const std::vector<BundleCard*>& cards() const { return m_cards; }

private:
    AppState& m_appState;
    AppMenuActions m_actions;
    ImageLoader& m_loader;
    QVBoxLayout* m_column;
    std::vector<BundleCard*> m_cards;
};

} // namespace korvane
