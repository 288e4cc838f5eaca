/*
 * Turns a loaded chart plus the current filters, sort, genre and storefront into what the page
 * displays. The functions hold no state, so the page can call them again on each change of the
 * loader or the controls.
 */
#include "views/charts/ChartsListing.h"

#include "components/PlatformPicker.h"
#include "models/Storefront.h"

#include <algorithm>
#include <set>

namespace korvane {

std::vector<ITunesApp> ChartsListing::visibleApps(const std::vector<ITunesApp>& apps, const AppFilters& filters,
                                                  SortOrder sort, const std::unordered_set<std::int64_t>& ownedIds)
{
    // Filtering runs first, so only the apps that pass are sorted.
    return sortApps(sort, filters.apply(apps, ownedIds));
}

bool ChartsListing::showsRank(const AppFilters& filters, SortOrder sort)
{
    return sort == SortOrder::relevance && filters.activeCount() == 0;
}

QStringList ChartsListing::availableGenres(const std::vector<ITunesApp>& apps)
{
    // The ordered set drops duplicates and sorts at once: Games, Books, Games comes out as Books,
    // Games. Apps with no genre, or an empty one, add nothing.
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
    return tr("%1 \u00b7 %2")
        .arg(PlatformPicker::optionText(platform), QString::fromStdString(storefrontOrFirst(country).name));
}

} // namespace korvane
