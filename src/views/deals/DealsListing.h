#pragma once

// moc cannot read the concepts beneath these headers.
#ifndef Q_MOC_RUN
#include "models/AppFilters.h"
#include "models/Date.h"
#include "models/Deal.h"
#include "models/DealPlatform.h"
#include "models/DealSort.h"
#endif

#include <QCoreApplication>
#include <QString>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace korvane {

/// What the deals page narrows its deals by.
struct DealsNarrowing
{
    DealPlatform platform = DealPlatform::all;
    AppFilters filters;
    /// Read only while a criterion is active.
    const std::unordered_set<std::int64_t>* ownedIds = nullptr;
    QString query;
    /// The deals' apps known to have a Mac build, once the catalog answered.
    const std::set<std::int64_t>* macNativeIds = nullptr;
    bool macNativeKnown = false;
};

/// What the deals page shows in place of its list, in the order the conditions are tried.
enum class DealsState
{
    /// The first read of the stored deals is not back yet.
    loading,
    noMatches,
    noneForPlatform,
    checking,
    notCollected,
    /// No deals, and the last check could not ask the store for all it needed: not "No Deals Yet".
    checkFailed,
    noDealsYet,
    list,
};

/// Everything the page's state is chosen from.
struct DealsStateInput
{
    std::size_t total = 0;
    std::size_t shown = 0;
    /// The search text, trimmed.
    QString query;
    DealPlatform platform = DealPlatform::all;
    bool hasLoaded = false;
    bool isCheckingCloud = false;
    bool hasSuggestion = false;
    bool isBorrowing = false;
    /// The last check of the list could not ask the store for all it needed.
    bool checkFailed = false;
};

/// What the deals page derives from its deals and its state: the narrowed list, the two sections,
/// the page state with its texts, the subtitle and the storefront names. No widget.
class DealsListing
{
    Q_DECLARE_TR_FUNCTIONS(DealsListing)

public:
    /// Horizontal white space off both ends, as a search term is trimmed; line breaks stay.
    static QString trimmed(const QString& query);

    /// The platform rule, then the criteria (only when one is active), then the search text; order kept.
    static std::vector<Deal> narrowed(const std::vector<Deal>& deals, const DealsNarrowing& narrowing);
    static bool passesPlatform(const Deal& deal, const DealsNarrowing& narrowing);

    /// The deals now free, and the others, each in the chosen order.
    static std::vector<Deal> goneFree(const std::vector<Deal>& shown, DealSort sort);
    static std::vector<Deal> priceDrops(const std::vector<Deal>& shown, DealSort sort);

    /// A published storefront to offer when the current one is not published: "us" when it is, else
    /// the first; none when the list is empty or holds the current storefront.
    static std::optional<std::string> suggestedStorefront(const std::vector<std::string>& published,
                                                          const std::string& country);

    static DealsState state(const DealsStateInput& input);

    /// The storefront table's name for the code, else the code in capitals.
    static QString storefrontName(const std::string& code);
    /// The table's name for the current storefront, else the table's first name.
    static QString currentStorefrontName(const std::string& code);

    static QString noMatchesDescription(std::size_t total, const QString& query);
    static QString noneForPlatformTitle(DealPlatform platform);
    static QString noneForPlatformDescription(DealPlatform platform, std::size_t total);
    static QString notCollectedTitle(const QString& current);
    static QString notCollectedDescription(std::size_t published, const QString& current, const QString& suggested);
    /// The "No Deals Yet" explanation; the baseline date only counts with known apps.
    static QString emptyExplanation(std::int64_t knownCount, std::optional<Date> baseline);

    struct SubtitleInput
    {
        std::optional<std::string> scanProgress;
        std::size_t total = 0;
        std::size_t shown = 0;
        std::optional<std::string> lastScanSummary;
        std::optional<Date> lastScan;
        /// The latest scan of the storefront shown failed; lastScan is then the last answered one.
        bool latestScanFailed = false;
        /// The borrowed storefront's name, or the current one's.
        QString storefront;
    };

    /// "5 of 12 · Germany"; the scan's progress alone while it runs.
    static QString subtitle(const SubtitleInput& input, Date now = Date::now());

    /// "Showing United States deals — France isn't collected yet. …"
    static QString bannerText(const std::string& borrowed, const std::string& country);

    static QString platformLabel(DealPlatform platform);
    static QString sortTitle(DealSort sort);
    /// "Sort" for newest or an unknown stored value, else the chosen order's title.
    static QString sortMenuTitle(const std::string& stored);
};

} // namespace korvane
