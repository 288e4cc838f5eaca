/*
 * Fills the library with sample records built from fetched charts, and empties it again. A load
 * runs the price seed, checks the sample mark, fetches the charts, drops duplicates, records
 * prices and reads the deals, then writes the sample records and the mark in one commit. Removal
 * is one commit as well. Chart and DataStore calls run on the thread pool, library writes through
 * StoreWorker. The working flag admits one load or removal at a time, and finish() lowers it
 * together with telling the result.
 */
#include "app/DemoDataService.h"

#include "app/Handoff.h"
#include "app/LibraryRead.h"
#include "app/PendingChange.h"
#include "app/SampleLibrary.h"
#include "app/StoreWorker.h"
#include "models/AlertRecord.h"
#include "platform/ModelContext.h"
#include "services/ChartsService.h"
#include "services/DataStore.h"
#include "services/ITunesError.h"

#include <QPointer>
#include <QThreadPool>
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

namespace korvane {

namespace {

constexpr std::size_t kDealsForAlerts = 6;

// An app without a price counts as not paid, so finishLoad() puts it with the free ones.
bool isPaid(const ITunesApp& app)
{
    return app.price && *app.price != 0;
}

std::string upper(std::string text)
{
    for (char& c : text) {
        // std::toupper is undefined for negative values other than EOF, which a plain char can
        // hold, hence the cast to unsigned char first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// The chart's apps; none for a chart the store does not publish, which is its answer and no failure.
std::vector<ITunesApp> publishedChart(const ChartsService& charts, ChartType chart, Platform platform,
                                      const std::string& country, const CancelToken& cancel)
{
    try {
        return charts.topChart(chart, platform, country, std::nullopt, cancel);
    } catch (const ITunesError& error) {
        // Other kinds are rethrown and reach fetchCharts() as a failed attempt with a reason to
        // tell; an empty list reaches it as a chart without apps and without a reason.
        if (error.kind() == ITunesError::Kind::emptyFeed) {
            return {};
        }
        throw;
    }
}

// The failure's own words as a sentence.
QString chartFailureSentence(const std::string& reason)
{
    QString text = QString::fromStdString(reason).trimmed();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.'))) {
        text += QLatin1Char('.');
    }
    return text;
}

// The load's change as the user would name it among changes not saved.
QString loadDescription()
{
    return DemoDataService::tr("Load the sample library");
}

} // namespace

DemoDataService::DemoDataService(const ChartsService& charts, DataStore& store, StoreWorker& library, QThreadPool* pool,
                                 QObject* parent)
    : QObject(parent)
    , m_charts(charts)
    , m_store(store)
    , m_library(library)
    , m_pool(pool != nullptr ? pool : QThreadPool::globalInstance())
{}

DemoDataService::~DemoDataService() = default;

void DemoDataService::setWorking(bool working)
{
    if (m_isWorking != working) {
        m_isWorking = working;
        emit isWorkingChanged();
    }
}

void DemoDataService::setProgress(std::optional<QString> progress)
{
    if (m_progress != progress) {
        m_progress = std::move(progress);
        emit progressChanged();
    }
}

void DemoDataService::setLastResult(std::optional<QString> result)
{
    if (m_lastResult != result) {
        m_lastResult = std::move(result);
        emit lastResultChanged();
    }
}

void DemoDataService::setComparePicks(std::vector<ITunesApp> picks)
{
    if (m_comparePicks != picks) {
        m_comparePicks = std::move(picks);
        emit comparePicksChanged();
    }
}

void DemoDataService::finish(const QString& result)
{
    // The result is set before the flag falls, so a listener on isWorkingChanged already finds it.
    setLastResult(result);
    setWorking(false);
    setProgress(std::nullopt);
}

QCoro::Task<LibraryRead<bool>> DemoDataService::readSampleMark()
{
    DataStore* store = &m_store;
    const auto read = [store] {
        // A failed read stays apart from `false`: the load must stop on an unread mark as well as
        // on one that is set.
        return readLibrary([store] { return store->importRecord(kSampleMarkerKey).has_value(); });
    };
    co_return co_await runOnWorker(this, *m_pool, read);
}

void DemoDataService::failUnread(const std::string& reason, const PendingChange& pending)
{
    const QString unread = tr("Couldn't load the sample data: %1").arg(libraryReadFailureText(reason));
    finish(unread);
    pending.notDone(unread);
}

QCoro::Task<DemoDataService::ChartPull> DemoDataService::fetchCharts(Platform platform, std::string country,
                                                                     std::vector<ChartType> charts)
{
    const auto available = availableChartTypes(platform);
    ChartPull pull;
    for (const auto chart : charts) {
        if (std::find(available.begin(), available.end(), chart) == available.end()) {
            // A chart the platform does not have is not counted as unanswered, so it does not make
            // the set look short.
            continue;
        }
        const ChartsService* service = &m_charts;
        const auto read = [service, chart, platform, country, cancel = m_cancel] {
            return publishedChart(*service, chart, platform, country, cancel);
        };
        auto part = co_await attemptOnWorker(this, *m_pool, read);
        if (!part.value && !part.cancelled) {
            // One failure is kept, the latest. A cancelled or empty chart is unanswered too, but
            // leaves no reason behind.
            pull.failure = ChartFailure{chart, chartFailureSentence(part.error)};
        }
        if (!part.value || part.value->empty()) {
            pull.unanswered.insert(chart);
            continue;
        }
        pull.apps.insert(pull.apps.end(), std::make_move_iterator(part.value->begin()),
                         std::make_move_iterator(part.value->end()));
    }
    co_return pull;
}

QCoro::Task<bool> DemoDataService::loadSampleData(std::string country, Platform platform)
{
    if (m_isWorking) {
        co_return false;
    }
    // The price seed's tasks may resume after this service is gone. `self` is null then, and is
    // tested before a member is touched again.
    const QPointer self(this);
    setWorking(true);
    // From here until its last write is on the worker's queue, Quit waits for the load too.
    const PendingChange pending(m_library, loadDescription());
    setProgress(tr("Fetching published price data…"));
    if (m_priceSeed.importBundledIfNeeded) {
        co_await m_priceSeed.importBundledIfNeeded();
    }
    if (self && m_priceSeed.refreshPublishedIfDue) {
        co_await m_priceSeed.refreshPublishedIfDue(country, true);
    }
    if (!self) {
        co_return false;
    }
    // A mark that could not be read is no "not loaded": the sample would be stored over itself.
    const auto marked = co_await readSampleMark();
    if (!marked.succeeded()) {
        failUnread(marked.failure, pending);
        co_return false;
    }
    if (*marked.value) {
        const QString loadedAlready = tr("Sample data is already loaded. Remove it first to load a fresh set.");
        finish(loadedAlready);
        pending.notDone(loadedAlready);
        co_return false;
    }
    setProgress(tr("Fetching the charts…"));
    std::vector<ChartType> charts{ChartType::topPaid, ChartType::topFree};
    ChartPull pull = co_await fetchCharts(platform, country, std::move(charts));
    // The test is on the apps, not on the chart's answer: a paid chart that failed or came back
    // empty leads here, and so does one without a priced app.
    if (std::none_of(pull.apps.begin(), pull.apps.end(), isPaid)) {
        setProgress(tr("Retrying the paid chart…"));
        std::vector<ChartType> paidChart{ChartType::topPaid};
        ChartPull retry = co_await fetchCharts(platform, country, std::move(paidChart));
        // A retry that brings apps takes back only what concerned the paid chart; a failure of the
        // free chart stays to be told. A retry that fails replaces the reason, and one that is
        // merely empty keeps the earlier one.
        if (!retry.unanswered.contains(ChartType::topPaid)) {
            pull.unanswered.erase(ChartType::topPaid);
            if (pull.failure && pull.failure->chart == ChartType::topPaid) {
                pull.failure.reset();
            }
        } else if (retry.failure) {
            pull.failure = retry.failure;
        }
        pull.apps.insert(pull.apps.end(), std::make_move_iterator(retry.apps.begin()),
                         std::make_move_iterator(retry.apps.end()));
    }
    std::vector<ITunesApp> sample;
    std::set<std::int64_t> seen;
    for (auto& app : pull.apps) {
        // An app listed in more than one chart is kept once, as its first copy, in the order
        // fetched.
        if (seen.insert(app.trackId).second) {
            sample.push_back(std::move(app));
        }
    }
    if (sample.empty()) {
        // The reason stands between the two sentences when a chart could not be had.
        const QString unreached =
            pull.failure ? tr("Couldn't reach the App Store. %1 Sample data needs the network to fetch real apps.")
                               .arg(pull.failure->reason)
                         : tr("Couldn't reach the App Store. Sample data needs the network to fetch real apps.");
        finish(unreached);
        pending.notDone(unreached);
        co_return false;
    }
    LoadRequest request{std::move(country), platform, !pull.unanswered.empty(), pull.failure};
    co_return co_await finishLoad(std::move(request), std::move(sample), pending);
}

// `pending` lives in the frame of loadSampleData(), which waits for this coroutine, so the
// reference holds throughout.
QCoro::Task<bool> DemoDataService::finishLoad(LoadRequest request, std::vector<ITunesApp> sample,
                                              const PendingChange& pending)
{
    const std::string& country = request.country;
    const Platform platform = request.platform;
    DataStore* store = &m_store;
    const auto record = [store, &sample, &country] {
        store->recordApps(sample, country);
    };
    // The sample's own records carry what it shows: a price not recorded only leaves a deal out.
    if (const auto recorded = co_await attemptOnWorker(this, *m_pool, record); !recorded.succeeded()) {
        qWarning("Korvane: the sample apps' prices could not be recorded: %s", recorded.error.c_str());
    }
    const auto readDeals = [store, &country] {
        return readLibrary([store, &country] { return store->deals(country); });
    };
    // Read after recordApps(), so that a price drop the charts just brought in can already yield
    // an alert.
    const auto deals = co_await runOnWorker(this, *m_pool, readDeals);
    if (!deals.succeeded()) {
        failUnread(deals.failure, pending);
        co_return false;
    }
    std::vector<ITunesApp> paid;
    std::vector<ITunesApp> free;
    for (const auto& app : sample) {
        (isPaid(app) ? paid : free).push_back(app);
    }
    setProgress(tr("Building the library…"));
    // Set ahead of the save, as the tally counts them; a failed save takes them back below.
    setComparePicks(pickCompareApps(sample, 3));
    SampleTally tally;
    tally.compare = static_cast<int>(m_comparePicks.size());
    // The mark goes with the library it marks: a library saved without it would be loaded again
    // over itself, and a mark without the library would refuse a load. The alerts go with them, read
    // against those stored in the same unit, so that none is stored twice.
    auto build = [&, worker = &m_library, stamp = Date::now()](ModelContext& context) {
        return worker->commit(context, loadDescription(), [&](ModelContext& library) {
            SampleLibrary::addWatchlist(paid, free, library, country, platform, tally);
            SampleLibrary::addCollections(sample, library, country, platform, tally);
            SampleLibrary::addSavedSearches(library, country, platform, tally);
            SampleLibrary::addMyApps(sample, library, country, platform, tally);
            tally.alerts = addAlerts(library, *deals.value, country, platform);
            SampleLibrary::markLoaded(library, stamp);
        });
    };
    auto building = m_library.handOff(this, build);
    if (!co_await building) {
        // The worker tells the window why; nothing of the sample was stored.
        setComparePicks({});
        finish(tr("The sample library could not be saved."));
        co_return false;
    }
    QString result = QString::fromStdString(summaryText(tally));
    if (request.chartsShort) {
        result += QLatin1Char(' ') + tr("Some charts didn't respond, so this set is smaller than usual — remove and "
                                        "load again for a fuller one.");
        if (request.chartFailure) {
            result += QLatin1Char(' ') + (request.chartFailure->chart == ChartType::topPaid
                                              ? tr("The top paid chart couldn't be loaded: %1")
                                              : tr("The top free chart couldn't be loaded: %1"))
                                             .arg(request.chartFailure->reason);
        }
    }
    finish(result);
    co_return true;
}

int DemoDataService::addAlerts(ModelContext& library, const std::vector<Deal>& deals, const std::string& country,
                               Platform platform)
{
    // Throws when the alerts cannot be read, and so fails the unit: an unread alert is not "none".
    std::set<std::int64_t> alerted;
    for (const auto& record : library.fetch<AlertRecord>()) {
        alerted.insert(record.trackId);
    }
    int added = 0;
    // The limit is on deals looked at, not on alerts added: if two of the first six apps have
    // alerts already, four are added and the seventh deal is not tried.
    for (std::size_t i = 0; i < deals.size() && i < kDealsForAlerts; ++i) {
        const Deal& deal = deals[i];
        if (alerted.contains(deal.app.trackId)) {
            continue;
        }
        PriceAlertEvent event;
        event.trackId = deal.app.trackId;
        event.name = deal.app.trackName;
        // A fall from 4.99 to 0 gives wentFree with "Free" as the new price; a fall to 1.99 gives
        // priceDrop with both prices formatted.
        const bool wentFree = deal.currentPrice == 0;
        event.kind = wentFree ? PriceAlertEvent::Kind::wentFree : PriceAlertEvent::Kind::priceDrop;
        event.oldPriceText = priceText(deal.previousPrice, deal.currency, country);
        event.newPriceText = wentFree ? "Free" : priceText(deal.currentPrice, deal.currency, country);
        event.version = deal.app.version;
        AlertRecord record(event, country, platform,
                           deal.app.artworkUrl512 ? deal.app.artworkUrl512 : deal.app.artworkUrl100);
        // The alert is dated by the price change, not by the load.
        record.date = deal.changedAt;
        library.insert(record);
        ++added;
    }
    return added;
}

QCoro::Task<bool> DemoDataService::removeSampleData()
{
    if (m_isWorking) {
        co_return false;
    }
    setWorking(true);
    setProgress(tr("Clearing the library…"));
    const QString description = tr("Remove all library data");
    auto clear = [worker = &m_library, description](ModelContext& context) -> std::optional<int> {
        int deleted = 0;
        const bool saved = worker->commit(context, description, [&deleted](ModelContext& library) {
            // The mark goes with the records: left behind, it would make loadSampleData() refuse
            // to fill the emptied library.
            deleted = SampleLibrary::deleteAll(library);
            SampleLibrary::forgetLoaded(library);
        });
        // An empty library gives 0 and a failed save gives none, so that "Removed 0 items" is not
        // mistaken for a change that was not stored.
        return saved ? std::optional<int>(deleted) : std::nullopt;
    };
    auto clearing = m_library.handOff(this, description, clear);
    const std::optional<int> total = co_await clearing;
    if (!total) {
        // The worker tells the window why; the library is as it was.
        finish(tr("Nothing was removed from the library."));
        co_return false;
    }
    // The picks are held by this service and not by the commit, so they are cleared separately,
    // and only once the removal is saved.
    setComparePicks({});
    finish(*total == 1 ? tr("Removed 1 item from the library.") : tr("Removed %1 items from the library.").arg(*total));
    co_return true;
}

// Formats in English with the storefront's regional rules: 4.99 in "usd" for "us" becomes USD
// under en_US, giving "$4.99". A missing currency is taken as USD.
std::string DemoDataService::priceText(double amount, const std::optional<std::string>& currency,
                                       const std::string& country)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::CurrencyUnit unit(icu::StringPiece(upper(currency.value_or("USD"))), status);
    // A malformed currency code sets `status`. That, an amount that is infinite or not a number,
    // and a formatting failure further down all end in the plain form below.
    if (U_SUCCESS(status) && std::isfinite(amount)) {
        const auto locale = icu::Locale::createFromName(("en_" + upper(country)).c_str());
        const auto formatted = icu::number::NumberFormatter::withLocale(locale).unit(unit).formatDouble(amount, status);
        const auto text = formatted.toString(status);
        if (U_SUCCESS(status) && !text.isEmpty()) {
            std::string out;
            return text.toUTF8String(out);
        }
    }
    char buffer[64];
    // Two decimals without a currency sign, such as "4.99"; snprintf cuts what would overrun the
    // buffer and still terminates it.
    std::snprintf(buffer, sizeof buffer, "%.2f", amount);
    return buffer;
}

std::string DemoDataService::summaryText(const SampleTally& tally)
{
    const std::pair<int, const char*> parts[] = {
        {tally.watched, " watched"},   {tally.collections, " collections"}, {tally.savedSearches, " saved searches"},
        {tally.myApps, " in My Apps"}, {tally.alerts, " alerts"},           {tally.compare, " staged to compare"}};
    std::string text;
    for (const auto& [count, word] : parts) {
        // Kinds with nothing added are left out: 5 watched, 0 collections and 2 alerts give "Added
        // 5 watched, 2 alerts."
        if (count > 0) {
            text += (text.empty() ? "" : ", ") + std::to_string(count) + word;
        }
    }
    return "Added " + text + ".";
}

// Prefers n apps of one genre, so that they compare well: with n = 3 and paid apps split 4 in
// Games and 2 in Utilities, the first three Games are picked. Without a genre that large, the
// first apps of the pool are taken.
std::vector<ITunesApp> DemoDataService::pickCompareApps(const std::vector<ITunesApp>& apps, std::size_t n)
{
    std::vector<ITunesApp> pool;
    std::copy_if(apps.begin(), apps.end(), std::back_inserter(pool), isPaid);
    // Unpaid apps count only when there is no paid one: two paid apps among fifty leave a pool of
    // two, and so at most two picks.
    if (pool.empty()) {
        pool = apps;
    }
    std::map<std::string, std::vector<const ITunesApp*>> groups;
    for (const auto& app : pool) {
        // These pointers reach into `pool`, which must not change size while they are in use; the
        // resize at the end comes after their last use.
        groups[app.primaryGenreName.value_or("")].push_back(&app);
    }
    const std::vector<const ITunesApp*>* largest = nullptr;
    for (const auto& [genre, members] : groups) {
        // The strict comparison keeps the first of equally large genres, and the map is walked in
        // name order, so ties fall the same way for the same apps. Apps without a genre are
        // grouped, but that group is passed over.
        if (!genre.empty() && members.size() >= n && (!largest || members.size() > largest->size())) {
            largest = &members;
        }
    }
    std::vector<ITunesApp> picks;
    if (largest) {
        for (std::size_t i = 0; i < n; ++i) {
            picks.push_back(*(*largest)[i]);
        }
        return picks;
    }
    pool.resize(std::min(pool.size(), n));
    return pool;
}

} // namespace korvane
