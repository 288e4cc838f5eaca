#include "views/charts/ChartsListing.h"

#include "components/PlatformPicker.h"
#include "models/Storefront.h"

#include <algorithm>
#include <set>

namespace korvane {

std::vector<ITunesApp> ChartsListing::visibleApps(const std::vector<ITunesApp>& apps, const AppFilters& filters,
                                                  SortOrder sort, const std::unordered_set<std::int64_t>& ownedIds)
{
    return sortApps(sort, filters.apply(apps, ownedIds));
}

bool ChartsListing::showsRank(const AppFilters& filters, SortOrder sort)
{
    return sort == SortOrder::relevance && filters.activeCount() == 0;
}

QStringList ChartsListing::availableGenres(const std::vector<ITunesApp>& apps)
{
    std::set<std::string> names;
    for (const ITunesApp& app : apps) {
        if (app.primaryGenreName && !app.primaryGenreName->empty()) {
            names.insert(*app.primaryGenreName);
        }
    }
    QStringList result;
    for (const std::string& name : names) {
        result << QString::fromStdString(name);
    }
    return result;
}

QString ChartsListing::title(const std::optional<AppGenre>& genre)
{
    if (!genre) {
        return tr("Top Charts");
    }
    return tr("Top Charts \u2014 %1").arg(QString::fromStdString(genre->name));
}

QString ChartsListing::subtitle(Platform platform, const std::string& country)
{
    const auto& all = Storefront::all();
    const auto found =
        std::find_if(all.begin(), all.end(), [&country](const Storefront& row) { return row.code == country; });
    const Storefront& storefront = found != all.end() ? *found : all.front();
    return PlatformPicker::optionText(platform) + QStringLiteral(" \u00b7 ") + QString::fromStdString(storefront.name);
}

} // namespace korvane
