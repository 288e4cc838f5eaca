#include "views/developer/BundleMemberModel.h"

#include "app/ShownText.h"
#include "components/AppArtwork.h"
#include "components/ToolTipText.h"

#include <QCoreApplication>

namespace korvane {

std::vector<BundleMemberRow> BundleMemberRow::rows(const AppBundleInfo& bundle,
                                                   const std::unordered_map<std::int64_t, ITunesApp>& members,
                                                   const std::set<std::int64_t>& ownedIds, std::int64_t currentAppId)
{
    std::vector<BundleMemberRow> rows;
    rows.reserve(bundle.members.size());
    for (const AppBundleInfo::Member& member : bundle.members) {
        BundleMemberRow row;
        row.member = member;
        if (const auto found = members.find(member.id); found != members.end()) {
            row.app = found->second;
        }
        row.isOwned = ownedIds.contains(member.id);
        row.isCurrent = member.id == currentAppId;
        rows.push_back(std::move(row));
    }
    return rows;
}

BundleMemberModel::BundleMemberModel(ImageLoader& loader, QObject* parent)
    : RecordListModel(parent)
    , m_artwork([this](const std::string& url) { artworkArrived(url); }, loader)
{}

QString BundleMemberModel::toolTip(const BundleMemberRow& row)
{
    if (!row.isLink()) {
        return {};
    }
    return toolTipText(
        QCoreApplication::translate("BundleSection", "Open %1").arg(ShownText::lineFrom(row.member.name)));
}

QVariant BundleMemberModel::recordData(const BundleMemberRow& row, int, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return ShownText::lineFrom(row.member.name);
    case Qt::ToolTipRole: {
        const QString tip = toolTip(row);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    case RowRole:
        return QVariant::fromValue(&row);
    case ArtworkRole:
        if (!row.app) {
            return {};
        }
        return m_artwork.image(AppArtwork::sizedUrl(AppArtwork::artworkUrl(*row.app), kIconSize, m_scale));
    default:
        return {};
    }
}

std::optional<std::string> BundleMemberModel::rowArtworkUrl(const BundleMemberRow& row) const
{
    return row.app ? AppArtwork::sizedUrl(AppArtwork::artworkUrl(*row.app), kIconSize, m_scale) : std::nullopt;
}

} // namespace korvane
