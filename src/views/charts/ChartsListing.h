#pragma once

#include "models/AppFilters.h"
#include "models/AppGenre.h"
#include "models/ITunesApp.h"
#include "models/Platform.h"
#include "models/SortOrder.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace korvane {

/// What the top charts page shows of its chart: the visible list, whether ranks show, the genres the
/// filters offer, the title and the subtitle.
class ChartsListing
{
    Q_DECLARE_TR_FUNCTIONS(ChartsListing)

public:
    /// The chart narrowed by the filters (owned apps by track id alone) and put in the chosen order;
    /// relevance keeps chart order.
    static std::vector<ITunesApp> visibleApps(const std::vector<ITunesApp>& apps, const AppFilters& filters,
                                              SortOrder sort, const std::unordered_set<std::int64_t>& ownedIds);
    /// Ranks are shown only for the whole chart in chart order.
    static bool showsRank(const AppFilters& filters, SortOrder sort);
    /// Each primary genre of the whole chart once, in plain ascending order.
    static QStringList availableGenres(const std::vector<ITunesApp>& apps);
    /// "Top Charts", or "Top Charts — Games" with a category.
    static QString title(const std::optional<AppGenre>& genre);
    /// "Mac · United States"; a storefront the table lacks shows the table's first name.
    static QString subtitle(Platform platform, const std::string& country);
};

} // namespace korvane
