/*
 * Decides which deals are shown, in which state the page is, and how both are put into words.
 * Deals pass through narrowed first, and its result is then split and sorted by goneFree and
 * priceDrops. The state is chosen from counts and flags the caller supplies, with earlier tests
 * taking precedence over later ones. The functions keep no state of their own between calls, so
 * the caller has to pass current values each time.
 */
#include "views/deals/DealsListing.h"

#include "components/CountryPicker.h"
#include "components/Formatters.h"
#include "models/Storefront.h"
#include "platform/AsciiText.h"
#include "views/search/SearchDelay.h"

#include <QStringList>
#include <algorithm>

namespace korvane {

namespace {

const QString kSeparator = QStringLiteral(" \u00B7 ");

// Codes are compared exactly, case included. The result points into the list of storefronts, and
// is null for a code the list lacks.
const Storefront* findStorefront(const std::string& code)
{
    const auto& all = Storefront::all();
    const auto found =
        std::find_if(all.begin(), all.end(), [&code](const Storefront& row) { return row.code == code; });
    return found != all.end() ? &*found : nullptr;
}

// An app without a kind does not count as a Mac app, so it passes the phone platform.
bool isMacKind(const ITunesApp& app)
{
    return app.kind && *app.kind == "mac-software";
}

QString plural(std::size_t count)
{
    return count == 1 ? QString() : QStringLiteral("s");
}

// Splits on a price of exactly 0, so each shown deal lands in one of the two sections and none in
// both.
std::vector<Deal> section(const std::vector<Deal>& shown, DealSort sort, bool free)
{
    std::vector<Deal> result;
    std::copy_if(shown.begin(), shown.end(), std::back_inserter(result),
                 [free](const Deal& deal) { return (deal.currentPrice == 0) == free; });
    return sortDeals(sort, std::move(result));
}

} // namespace

QString DealsListing::trimmed(const QString& query)
{
    return QString::fromStdString(searchTerm(query.toStdString()));
}

bool DealsListing::passesPlatform(const Deal& deal, const DealsNarrowing& narrowing)
{
    switch (narrowing.platform) {
    case DealPlatform::all:
        return true;
    case DealPlatform::mac:
        // An iPhone app that merely runs on a Mac does not count; only a Mac build does.
        return isMacKind(deal.app) || (narrowing.macNativeKnown && narrowing.macNativeIds != nullptr &&
                                       narrowing.macNativeIds->contains(deal.app.trackId));
    case DealPlatform::phone:
        return !isMacKind(deal.app);
    }
    return true;
}

// Narrows by platform, then filters, then query, and a deal has to pass all three. The order of
// the input is kept, as sorting is left to the sections.
std::vector<Deal> DealsListing::narrowed(const std::vector<Deal>& deals, const DealsNarrowing& narrowing)
{
    std::vector<Deal> result;
    result.reserve(deals.size());
    std::copy_if(deals.begin(), deals.end(), std::back_inserter(result),
                 [&narrowing](const Deal& deal) { return passesPlatform(deal, narrowing); });
    if (narrowing.filters.activeCount() > 0) {
        std::vector<ITunesApp> apps;
        apps.reserve(result.size());
        for (const Deal& deal : result) {
            apps.push_back(deal.app);
        }
        static const std::unordered_set<std::int64_t> none;
        std::unordered_set<std::int64_t> passing;
        // The filters work on apps, so the deals' apps go in and the ids that pass come back.
        // Their order is not used, and deals sharing an id stay or go together.
        for (const ITunesApp& app : narrowing.filters.apply(apps, narrowing.ownedIds ? *narrowing.ownedIds : none)) {
            passing.insert(app.trackId);
        }
        std::erase_if(result, [&passing](const Deal& deal) { return !passing.contains(deal.app.trackId); });
    }
    const QString query = trimmed(narrowing.query);
    // A query that comes out empty from trimmed removes nothing.
    if (!query.isEmpty()) {
        const std::string text = query.toStdString();
        std::erase_if(result, [&text](const Deal& deal) { return !deal.matches(text); });
    }
    return result;
}

std::vector<Deal> DealsListing::goneFree(const std::vector<Deal>& shown, DealSort sort)
{
    return section(shown, sort, true);
}

std::vector<Deal> DealsListing::priceDrops(const std::vector<Deal>& shown, DealSort sort)
{
    return section(shown, sort, false);
}

// Gives nothing when no storefront is published or the country is itself among them. With "de" and
// "us" published, "FR" gets "us"; with "de" and "jp" it gets "de", the first. Just the country is
// lowered, so the published codes must already be in lower case.
std::optional<std::string> DealsListing::suggestedStorefront(const std::vector<std::string>& published,
                                                             const std::string& country)
{
    if (published.empty()) {
        return std::nullopt;
    }
    const std::string lower = AsciiText::lowered(country);
    const auto has = [&published](const std::string& code) {
        return std::find(published.begin(), published.end(), code) != published.end();
    };
    if (has(lower)) {
        return std::nullopt;
    }
    return has("us") ? std::string("us") : published.front();
}

DealsState DealsListing::state(const DealsStateInput& input)
{
    // The query is blamed before the platform when both are set. If neither is, as when the
    // filters alone hide everything, the tests below do not match either and the page stays a
    // list.
    if (input.total > 0 && input.shown == 0) {
        if (!input.query.isEmpty()) {
            return DealsState::noMatches;
        }
        if (input.platform != DealPlatform::all) {
            return DealsState::noneForPlatform;
        }
    }
    // Comes before the cloud check, so an empty page that has not loaded shows as loading even
    // while that check runs.
    if (input.total == 0 && !input.hasLoaded) {
        return DealsState::loading;
    }
    if (input.total == 0) {
        if (input.isCheckingCloud) {
            return DealsState::checking;
        }
        // A borrowed storefront without deals falls through to the list; the empty states below
        // concern the user's own storefront.
        if (!input.isBorrowing) {
            if (input.hasSuggestion) {
                return DealsState::notCollected;
            }
            // A failed check is reported only when there is no other storefront to suggest.
            return input.checkFailed ? DealsState::checkFailed : DealsState::noDealsYet;
        }
    }
    return DealsState::list;
}

QString DealsListing::storefrontName(const std::string& code)
{
    if (const Storefront* row = findStorefront(code)) {
        return QString::fromStdString(row->name);
    }
    // An unknown code stands for itself in capitals: "xx" becomes "XX".
    return QString::fromStdString(code).toUpper();
}

QString DealsListing::currentStorefrontName(const std::string& code)
{
    return QString::fromStdString(CountryPicker::currentStorefront(code).name);
}

QString DealsListing::noMatchesDescription(std::size_t total, const QString& query)
{
    // The suffix and the query go in through one arg call, which fills both places in a single
    // pass, so a "%2" typed into the query stays as typed.
    return tr("None of the %1 deal%2 match \u201C%3\u201D.").arg(total).arg(plural(total), query);
}

QString DealsListing::noneForPlatformTitle(DealPlatform platform)
{
    return tr("No %1 Deals").arg(platformLabel(platform));
}

QString DealsListing::noneForPlatformDescription(DealPlatform platform, std::size_t total)
{
    if (platform == DealPlatform::mac) {
        return tr("%1 deal%2 found, none of them Mac apps. Deals on iPhone apps that merely run on Apple Silicon "
                  "aren't counted here.")
            .arg(total)
            .arg(plural(total));
    }
    return tr("%1 deal%2 found, none for %3.").arg(total).arg(plural(total), platformLabel(platform));
}

QString DealsListing::notCollectedTitle(const QString& current)
{
    return tr("%1 Isn't Collected Yet").arg(current);
}

QString DealsListing::notCollectedDescription(std::size_t published, const QString& current, const QString& suggested)
{
    const QString tracked = published == 1 ? tr("Korvane tracks prices on 1 storefront")
                                           : tr("Korvane tracks prices on %1 storefronts").arg(published);
    return tr("%1, and %2 isn't one of them yet. You can look at %3 deals instead, or scan this storefront yourself "
              "\u2014 that builds history from today onward.")
        .arg(tracked, current, suggested);
}

QString DealsListing::emptyExplanation(std::int64_t knownCount, std::optional<Date> baseline)
{
    QString text = tr("Korvane spots deals by comparing prices it has recorded over time, so drops appear once a "
                      "price actually changes.");
    // With nothing known there is nothing to compare, so the text ends here and a baseline, even
    // if given, goes unmentioned.
    if (knownCount < 1) {
        return text + QStringLiteral("\n\n") + tr("Browse some charts first so there are prices to compare.");
    }
    text +=
        QStringLiteral("\n\n") +
        (knownCount == 1 ? tr("A scan always re-checks your watchlist and collections, then the 1 app it knows on "
                              "this storefront.")
                         : tr("A scan always re-checks your watchlist and collections, then works through the least "
                              "recently checked of the %1 apps it knows on this storefront.")
                               .arg(Formatters::plainInteger(knownCount)));
    if (baseline) {
        text += QStringLiteral("\n\n") +
                tr("It starts from a price baseline recorded %1, so the first scan can already find drops.")
                    .arg(Formatters::mediumDate(*baseline));
    }
    return text;
}

// Progress of a running scan replaces everything else. Otherwise the parts are joined in order:
// with 5 of 12 deals shown and the latest scan failed, "5 of 12", the last answered scan, "latest
// scan failed", then the storefront. The count is left out when no deal is shown.
QString DealsListing::subtitle(const SubtitleInput& input, Date now)
{
    if (input.scanProgress) {
        return QString::fromStdString(*input.scanProgress);
    }
    QStringList parts;
    if (input.shown > 0) {
        parts << (input.shown == input.total ? tr("%1 found").arg(input.total)
                                             : tr("%1 of %2").arg(input.shown).arg(input.total));
    }
    // The summary and its time are worded together, so both must be present.
    const bool answered = input.lastScanSummary && input.lastScan;
    if (answered && input.latestScanFailed) {
        parts << tr("Last answered scan: %1, %2")
                     .arg(QString::fromStdString(*input.lastScanSummary),
                          Formatters::namedRelativeTime(*input.lastScan, now));
    } else if (answered) {
        parts << tr("%1, %2").arg(QString::fromStdString(*input.lastScanSummary),
                                  Formatters::namedRelativeTime(*input.lastScan, now));
    }
    if (input.latestScanFailed) {
        parts << tr("latest scan failed");
    }
    parts << input.storefront;
    return parts.join(kSeparator);
}

QString DealsListing::bannerText(const std::string& borrowed, const std::string& country)
{
    return tr("Showing %1 deals \u2014 %2 isn't collected yet. Prices are in that storefront's currency.")
        .arg(storefrontName(borrowed), currentStorefrontName(country));
}

QString DealsListing::platformLabel(DealPlatform platform)
{
    // The label is also the key for its translation. The string built here lasts until tr returns,
    // which is as long as its characters are needed.
    return tr(std::string(label(platform)).c_str());
}

QString DealsListing::sortTitle(DealSort sort)
{
    return tr(std::string(label(sort)).c_str());
}

QString DealsListing::sortMenuTitle(const std::string& stored)
{
    const auto sort = dealSortFromRaw(stored);
    // The button keeps its plain title for newest and for a stored value that names no sort;
    // another order shows its own name.
    return !sort || *sort == DealSort::newest ? tr("Sort") : sortTitle(*sort);
}

} // namespace korvane
