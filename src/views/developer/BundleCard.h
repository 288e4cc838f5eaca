#pragma once

#include "components/AppContextMenu.h"
#include "models/AppBundleInfo.h"
#include "models/ITunesApp.h"

#include <QWidget>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QToolButton;

namespace korvane {

class AppState;
class BundleMemberModel;
class CachedAsyncImage;
class ImageLoader;

/// One bundle of the store on a rounded panel: its artwork, name, seller and category, its price
/// with what the apps cost separately and the saving, the list of its apps (open at first), and a
/// button to its store page.
class BundleCard : public QWidget
{
    Q_OBJECT

public:
    /// What the card marks and links besides the bundle itself.
    struct Context
    {
        std::unordered_map<std::int64_t, ITunesApp> members;
        std::set<std::int64_t> ownedIds;
        std::int64_t currentAppId = 0;
        std::string country;
    };

    /// The state and the loader must outlive the card.
    BundleCard(AppState& appState, AppMenuActions actions, AppBundleInfo bundle, ImageLoader& loader,
               QWidget* parent = nullptr);

    const AppBundleInfo& bundle() const { return m_bundle; }

    void setContext(Context context);

    bool isExpanded() const;
    void setExpanded(bool expanded);

    /// "N apps in this bundle", the same words for one app.
    static QString memberCountText(std::size_t count);
    /// The seller and the category that are present, joined by " · ".
    static QString subtitle(const AppBundleInfo& bundle);

    BundleMemberModel& members() { return *m_memberModel; }

    QListView* memberList() const { return m_memberList; }

    QToolButton* disclosure() const { return m_disclosure; }

    QPushButton* storeButton() const { return m_storeButton; }

    QLabel* priceLabel() const { return m_price; }

    /// The struck-through total with " separately"; hidden unless there is a saving.
    QLabel* separatelyLabel() const { return m_separately; }

    QLabel* savingLabel() const { return m_saving; }

    /// The store's own figure for the apps bought separately, with " per Apple".
    QLabel* perAppleLabel() const { return m_perApple; }

    /// Opens the app of a member row; the page's own app opens nothing.
    void activate(int row);
    void fillContextMenu(QMenu& menu, int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeHeader(ImageLoader& loader);
    void showPrices();
    void fitMemberList();

    AppState& m_appState;
    AppMenuActions m_actions;
    AppBundleInfo m_bundle;
    Context m_context;
    BundleMemberModel* m_memberModel;
    CachedAsyncImage* m_artwork = nullptr;
    QLabel* m_price = nullptr;
    QLabel* m_separately = nullptr;
    QLabel* m_saving = nullptr;
    QLabel* m_perApple = nullptr;
    QToolButton* m_disclosure = nullptr;
    QListView* m_memberList = nullptr;
    QPushButton* m_storeButton = nullptr;
};

} // namespace korvane
