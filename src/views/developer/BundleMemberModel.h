#pragma once

#include "components/ArtworkRequests.h"
#include "components/RecordListModel.h"
#include "models/AppBundleInfo.h"
#include "models/ITunesApp.h"

#include <cstdint>
#include <optional>
#include <set>
#include <unordered_map>

namespace korvane {

/// One app of a bundle as its card lists it.
struct BundleMemberRow
{
    AppBundleInfo::Member member;
    /// The member's store record, when it could be looked up.
    std::optional<ITunesApp> app;
    bool isOwned = false;
    /// The app whose page shows the bundle: marked, and opens nothing.
    bool isCurrent = false;

    std::int64_t id() const { return member.id; }

    /// Every row but the page's own app opens its app.
    bool isLink() const { return !isCurrent; }

    bool operator==(const BundleMemberRow&) const = default;

    /// The rows of a bundle's members in the bundle's order.
    static std::vector<BundleMemberRow> rows(const AppBundleInfo& bundle,
                                             const std::unordered_map<std::int64_t, ITunesApp>& members,
                                             const std::set<std::int64_t>& ownedIds, std::int64_t currentAppId);
};

/// The members of one bundle, with their icons loaded on first request. Main thread.
class BundleMemberModel : public RecordListModel<BundleMemberRow>
{
public:
    enum Role
    {
        RowRole = FirstOwnRole, ///< const BundleMemberRow*, valid until the rows change
    };

    static constexpr double kIconSize = 20;

    /// The loader must outlive the model; by default the shared one.
    explicit BundleMemberModel(ImageLoader& loader, QObject* parent = nullptr);

    /// The icon side's display scale; the icons are asked for at the icon side times it.
    void setScale(double scale) { m_scale = scale; }

    /// The text under the pointer's tooltip: "Open " and the name for a row that opens its app.
    static QString toolTip(const BundleMemberRow& row);

protected:
    bool sameContent(const BundleMemberRow& fresh, const BundleMemberRow& shown) const override
    {
        return fresh == shown;
    }

    QVariant recordData(const BundleMemberRow& row, int index, int role) const override;
    std::optional<std::string> rowArtworkUrl(const BundleMemberRow& row) const override;

private:
    mutable ArtworkRequests m_artwork;
    double m_scale = 1;
};

} // namespace korvane

Q_DECLARE_METATYPE(const korvane::BundleMemberRow*)
