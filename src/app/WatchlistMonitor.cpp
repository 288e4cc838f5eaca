/*
 * Drives price checks as coroutines: refresh() reads the watched storefronts, then takes them one
 * after another through checkStorefront() and checkPurchases(), and run() repeats that with a wait
 * in between. The jobs handed to the pool capture the services and copies of their input, not the
 * monitor; their outcome is noted in the members after each await. Events gather in one vector
 * owned by refresh(), while m_unread, m_unsaved and m_unanswered describe the running check and
 * have to be reset at its start. At the end those three decide whether the check's time moves on
 * and what lastError says.
 */
#include "app/WatchlistMonitor.h"

#include "app/AppDefaults.h"
#include "app/Handoff.h"
#include "app/LibraryRead.h"
#include "app/Notifier.h"
#include "app/StoreWorker.h"
#include "app/UnsavedReason.h"
#include "models/Storefront.h"
#include "platform/SettingsKeys.h"
#include "platform/StoreError.h"
#include "services/CatalogClient.h"
#include "services/DataStore.h"
#include "services/ITunesClient.h"

#include <QPointer>
#include <QStringList>
#include <QThreadPool>
#include <algorithm>
#include <limits>
#include <map>

namespace korvane {

namespace {

// Needs a group that is not empty, as it reads front(); collapsePurchaseEvents() passes two or
// more events of one app. A single event that is no drop makes the whole a rise: two drops and one
// rise become a purchaseRise named "3 in-app purchases".
PriceAlertEvent mergedPurchaseEvent(const std::vector<PriceAlertEvent>& group)
{
    const bool allDrops = std::all_of(group.begin(), group.end(), [](const PriceAlertEvent& event) {
        return event.kind == PriceAlertEvent::Kind::purchaseDrop;
    });
    PriceAlertEvent merged;
    merged.trackId = group.front().trackId;
    merged.name = group.front().name;
    merged.kind = allDrops ? PriceAlertEvent::Kind::purchaseDrop : PriceAlertEvent::Kind::purchaseRise;
    merged.purchaseName = std::to_string(group.size()) + " in-app purchases";
    return merged;
}

/// The events a check saved, or why its results could not be saved (the lookup's own failures pass on).
struct CheckedEvents
{
    std::vector<PriceAlertEvent> events;
    std::optional<std::string> unsaved;
};

// Turns a failed save into a value, so the attempt still counts as answered by the store. The
// callers run their lookup before this call, outside the try, which keeps a failed lookup apart
// from a failed save.
template <class Save>
CheckedEvents savedEvents(Save&& save)
{
    try {
        return {std::forward<Save>(save)(), std::nullopt};
    } catch (const StoreError& failure) {
        return {{}, failure.reason()};
    }
}

/// The storefronts' English names, in the order given.
QString checkedStorefrontNames(const std::vector<std::string>& codes)
{
    const auto& all = Storefront::all();
    QStringList names;
    for (const auto& code : codes) {
        const auto found =
            std::find_if(all.begin(), all.end(), [&code](const Storefront& row) { return row.code == code; });
        // A code missing from the table is shown in capitals, "xx" as "XX".
        names << (found != all.end() ? QString::fromStdString(found->name) : QString::fromStdString(code).toUpper());
    }
    return names.join(QStringLiteral(", "));
}

/// The failure's own words, ended as a sentence.
QString failureSentence(const std::string& words)
{
    QString text = QString::fromStdString(words).trimmed();
    // "timed out" becomes "timed out."; words that already end in a full stop, and empty ones,
    // stay as they are.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.'))) {
        text += QLatin1Char('.');
    }
    return text;
}

// Lists a code once even when both purchase groups of a storefront fail. The size of the list can
// then be compared with the number of storefronts asked.
void noteUnansweredStorefront(std::vector<std::string>& codes, const std::string& code)
{
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) {
        codes.push_back(code);
    }
}

} // namespace

WatchlistMonitor::WatchlistMonitor(Collaborators collaborators, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(collaborators))
{}

WatchlistMonitor::~WatchlistMonitor()
{
    // Jobs on the pool were given this token, so cancelling it asks them to stop when the monitor
    // goes away.
    m_cancel.cancel();
}

long long WatchlistMonitor::intervalHours() const
{
    // A missing setting reads as 0 and so takes the fallback, as do 0 and negative numbers; a
    // value above the maximum is cut down to it.
    const auto stored = m_parts.defaults.defaults().integer(SettingsKeys::priceCheckIntervalHours.key).value_or(0);
    return stored >= 1 ? std::min(stored, SettingsKeys::priceCheckIntervalMaxHours)
                       : SettingsKeys::priceCheckIntervalHours.fallback;
}

QCoro::Task<> WatchlistMonitor::run()
{
    // The monitor can be destroyed while the coroutine is suspended; the pointer then turns null
    // and is tested before any member is used again.
    const QPointer self(this);
    for (;;) {
        // When another check is already running this returns at once, and the loop goes on to wait
        // a whole interval.
        co_await refresh();
        if (!self) {
            co_return;
        }
        // Read after each check, so a changed setting applies from the next wait on. A cancelled
        // timer ends the loop.
        const bool waited = co_await m_parts.timer.sleepFor(std::chrono::seconds(intervalHours() * 3600));
        if (!self || !waited) {
            co_return;
        }
    }
}

QCoro::Task<> WatchlistMonitor::refresh()
{
    // No await stands between this test and setRefreshing(true), so two callers on the main thread
    // cannot both pass. The flag is also set before its signal goes out, so a slot that calls
    // refresh() returns here.
    if (m_isRefreshing) {
        co_return;
    }
    const QPointer self(this);
    setRefreshing(true);
    // The last check's failure stays shown until this one ends.
    m_unsaved.reset();
    // The note functions keep the first reason they get, so one left from the last check would
    // hide this check's own.
    m_unread.reset();
    m_unanswered = {};
    // Lives in this coroutine's frame for the whole check, which lets the awaited storefront
    // coroutines append to it by reference.
    std::vector<PriceAlertEvent> found;
    auto& store = m_parts.store;
    const auto readStorefronts = [&store] {
        return readLibrary([&store] { return store.watchedStorefronts(); });
    };
    const auto storefronts = co_await runOnWorker(this, m_parts.pool, readStorefronts);
    noteUnread(storefronts.failure);
    // A failed read gives an empty list here and the loop does nothing; m_unread is what tells
    // that apart from an empty watchlist.
    for (const auto& code : storefronts.value.value_or(std::vector<std::string>{})) {
        const auto turn = co_await checkStorefront(code, found);
        // Leaves before lastError or the check's time is touched. The running flag must still be
        // cleared, or every later refresh() would return at once.
        if (turn == Turn::cancelled) {
            // What was stored stays stored; the changes found so far are shown nowhere.
            setRefreshing(false);
            co_return;
        }
    }
    QStringList failures;
    if (m_unread) {
        // What is watched could not all be read: not a check, whatever the store answered.
        failures << tr("Couldn't check prices: %1").arg(libraryReadFailureText(*m_unread));
    }
    if (m_unsaved) {
        // Not checked as far as the store knows: the next check finds the same changes again.
        failures << tr("The prices checked couldn't be saved: %1.").arg(UnsavedReason::text(*m_unsaved));
        m_parts.storeWorker.reportFailure(tr("Record the prices of the price check"), *m_unsaved);
    } else if (m_unread || m_unanswered.storefronts == 0 || m_unanswered.answeredNoPrices()) {
        // No price was checked (nothing was watched, or no storefront answered): the time of the last
        // check that got answers stays.
    } else {
        // Set before the time, whose change the lines that show it follow.
        m_lastRefreshUnchecked = uncheckedPart(m_unanswered);
        // Some answers are enough to move the time on: with three storefronts and two unanswered,
        // answeredNoPrices() compares 2 with 3 and is false, and the two are named in
        // m_lastRefreshUnchecked.
        if (const auto now = m_parts.now(); m_lastRefresh != now) {
            m_lastRefresh = now;
            emit lastRefreshChanged();
        }
    }
    // Added whichever branch was taken above, so a failed save and an unanswered storefront are
    // both told, each on its own line.
    if (const auto unanswered = unansweredText(m_unanswered)) {
        failures << QString::fromStdString(*unanswered);
    }
    // No failures means no error, which clears the one shown since an earlier check.
    setLastError(failures.isEmpty() ? std::nullopt : std::optional(failures.join(QLatin1Char('\n')).toStdString()));
    if (!found.empty()) {
        // The recent list gets every single event, the notifier the collapsed ones. The running
        // flag stays set while the notifier is awaited, so no other check starts until the post is
        // done.
        finishCheck(found);
        co_await m_parts.notifier.post(collapsePurchaseEvents(found));
        if (!self) {
            co_return;
        }
    }
    setRefreshing(false);
}

// The code is taken by value so that the coroutine's frame owns it across each suspension.
QCoro::Task<WatchlistMonitor::Turn> WatchlistMonitor::checkStorefront(std::string code,
                                                                      std::vector<PriceAlertEvent>& found)
{
    auto& store = m_parts.store;
    auto& client = m_parts.client;
    const auto readIds = [&store, code] {
        return readLibrary([&store, &code] { return store.watchedTrackIds(code); });
    };
    const auto read = co_await runOnWorker(this, m_parts.pool, readIds);
    // A storefront whose ids cannot be read is not counted as looked up, and its purchases are
    // skipped too.
    if (!read.succeeded()) {
        noteUnread(read.failure);
        co_return Turn::goOn;
    }
    const std::vector<std::int64_t>& ids = *read.value;
    if (ids.empty()) {
        co_return Turn::goOn;
    }
    // Counted before the lookup, because answeredNoPrices() compares this number with the
    // storefronts that failed.
    ++m_unanswered.storefronts;
    // The lookup, then its store steps as one write unit: all of the results are saved or none.
    const auto check = [&store, &client, ids, code, cancel = m_cancel] {
        const auto apps = client.lookup(ids, code, cancel);
        return savedEvents([&] { return store.savePriceCheck(apps, ids, code); });
    };
    const auto checked = co_await attemptOnWorker(this, m_parts.pool, check);
    if (checked.cancelled) {
        co_return Turn::cancelled;
    }
    // Also true when only the save failed: there are no events then, and the reason goes to
    // noteUnsaved().
    if (checked.succeeded()) {
        found.insert(found.end(), checked.value->events.begin(), checked.value->events.end());
        noteUnsaved(checked.value->unsaved);
    } else {
        // The purchases of the storefront are still asked for, and the next storefront follows.
        noteUnansweredStorefront(m_unanswered.prices, code);
        // A later failure replaces the reason of an earlier one, so the message names all the
        // failed storefronts but gives the last reason.
        m_unanswered.pricesReason = checked.error;
    }
    co_return co_await checkPurchases(code, found);
}

// Asks for the purchases in up to two groups, Mac apps first and then all other platforms, as the
// catalog takes one isMac flag for a whole list of ids. A group that fails does not stop the
// other, and what the other found is kept.
QCoro::Task<WatchlistMonitor::Turn> WatchlistMonitor::checkPurchases(std::string code,
                                                                     std::vector<PriceAlertEvent>& found)
{
    auto& store = m_parts.store;
    auto& catalog = m_parts.catalog;
    const auto readPlatforms = [&store, code] {
        return readLibrary([&store, &code] { return store.watchedPlatforms(code); });
    };
    const auto read = co_await runOnWorker(this, m_parts.pool, readPlatforms);
    if (!read.succeeded()) {
        noteUnread(read.failure);
        co_return Turn::goOn;
    }
    const std::map<std::int64_t, Platform>& platforms = *read.value;
    bool asked = false;
    for (const bool isMac : {true, false}) {
        std::vector<std::int64_t> group;
        for (const auto& [trackId, platform] : platforms) {
            // Compares two truth values: the first pass takes the Mac apps, the second everything
            // that is not Mac.
            if ((platform == Platform::mac) == isMac) {
                group.push_back(trackId);
            }
        }
        if (group.empty()) {
            continue;
        }
        // Counts the storefront once, though both groups may be asked, and not at all when neither
        // holds an app.
        if (!asked) {
            asked = true;
            ++m_unanswered.purchaseStorefronts;
        }
        // The group is copied into the job, which runs on another thread and must not depend on
        // this loop's variables.
        const auto check = [&store, &catalog, group, isMac, code, cancel = m_cancel] {
            const auto purchases = catalog.inAppPurchases(group, isMac, code, cancel);
            return savedEvents([&] { return store.savePurchaseCheck(purchases, code); });
        };
        const auto checked = co_await attemptOnWorker(this, m_parts.pool, check);
        if (checked.cancelled) {
            co_return Turn::cancelled;
        }
        if (checked.succeeded()) {
            found.insert(found.end(), checked.value->events.begin(), checked.value->events.end());
            noteUnsaved(checked.value->unsaved);
        } else {
            noteUnansweredStorefront(m_unanswered.purchases, code);
            m_unanswered.purchasesReason = checked.error;
        }
    }
    co_return Turn::goOn;
}

std::optional<QString> WatchlistMonitor::uncheckedPart(const Unanswered& unanswered)
{
    QStringList parts;
    if (!unanswered.prices.empty()) {
        parts << tr("prices in %1").arg(checkedStorefrontNames(unanswered.prices));
    }
    if (!unanswered.purchases.empty()) {
        parts << tr("in-app purchases in %1").arg(checkedStorefrontNames(unanswered.purchases));
    }
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    // Prices missing in Germany and purchases in Germany and France give "prices in Germany and
    // in-app purchases in Germany, France not checked".
    return tr("%1 not checked").arg(parts.join(tr(" and ")));
}

std::optional<std::string> WatchlistMonitor::unansweredText(const Unanswered& unanswered)
{
    if (unanswered.answeredNoPrices()) {
        // The purchases are not worth a word of their own when no price was checked.
        return tr("Couldn't check prices: %1").arg(failureSentence(unanswered.pricesReason)).toStdString();
    }
    QStringList parts;
    if (!unanswered.prices.empty()) {
        // Both values go into one arg() call, so a "%2" within the first text is not taken for a
        // placeholder.
        parts << tr("Prices in %1 couldn't be checked: %2")
                     .arg(checkedStorefrontNames(unanswered.prices), failureSentence(unanswered.pricesReason));
    }
    if (!unanswered.purchases.empty()) {
        // The storefronts are named only when some of those asked did answer: one failed out of
        // two is named, two out of two are not.
        parts << (unanswered.purchases.size() == unanswered.purchaseStorefronts
                      ? tr("In-app purchase prices couldn't be checked: %1")
                            .arg(failureSentence(unanswered.purchasesReason))
                      : tr("In-app purchase prices in %1 couldn't be checked: %2")
                            .arg(checkedStorefrontNames(unanswered.purchases),
                                 failureSentence(unanswered.purchasesReason)));
    }
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    return parts.join(QLatin1Char('\n')).toStdString();
}

void WatchlistMonitor::noteUnread(const std::string& reason)
{
    if (!reason.empty() && !m_unread) {
        m_unread = reason;
    }
}

void WatchlistMonitor::noteUnsaved(const std::optional<std::string>& reason)
{
    if (reason && !m_unsaved) {
        m_unsaved = reason;
    }
}

void WatchlistMonitor::finishCheck(std::vector<PriceAlertEvent>& found)
{
    // Works on a copy, since refresh() still hands the events to the notifier. The new ones go in
    // front, so the cut removes the oldest: 5 new and 18 kept make 23, and the last 3 are dropped.
    std::vector<PriceAlertEvent> recent = found;
    recent.insert(recent.end(), m_recentEvents.begin(), m_recentEvents.end());
    if (recent.size() > kRecentEventLimit) {
        recent.resize(kRecentEventLimit);
    }
    m_recentEvents = std::move(recent);
    emit recentEventsChanged();
}

std::vector<PriceAlertEvent> WatchlistMonitor::collapsePurchaseEvents(const std::vector<PriceAlertEvent>& events)
{
    std::vector<PriceAlertEvent> result;
    std::map<std::int64_t, std::vector<PriceAlertEvent>> purchases;
    // The map sorts by track id; this list keeps the order in which the apps first appeared.
    // Purchase events for apps 9, 3 and 9 give a merged event for 9, then the single one for 3.
    std::vector<std::int64_t> appOrder;
    for (const auto& event : events) {
        if (!isPurchaseKind(event.kind)) {
            result.push_back(event);
            continue;
        }
        auto& group = purchases[event.trackId];
        // The lookup above creates a missing group, so an empty one means the app's first purchase
        // event.
        if (group.empty()) {
            appOrder.push_back(event.trackId);
        }
        group.push_back(event);
    }
    for (const auto trackId : appOrder) {
        const auto& group = purchases[trackId];
        result.push_back(group.size() == 1 ? group.front() : mergedPurchaseEvent(group));
    }
    return result;
}

QDateTime WatchlistMonitor::lastRefreshTime() const
{
    // Before the first counted check this gives an invalid QDateTime, which the property's readers
    // have to expect.
    if (!m_lastRefresh) {
        return {};
    }
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(m_lastRefresh->unixTime() * 1000), Qt::UTC);
}

QString WatchlistMonitor::lastErrorText() const
{
    return m_lastError ? QString::fromStdString(*m_lastError) : QString();
}

void WatchlistMonitor::setRefreshing(bool refreshing)
{
    if (m_isRefreshing != refreshing) {
        m_isRefreshing = refreshing;
        emit isRefreshingChanged();
    }
}

void WatchlistMonitor::setLastError(std::optional<std::string> error)
{
    // The same failure in two checks running gives one signal, not two.
    if (m_lastError != error) {
        m_lastError = std::move(error);
        emit lastErrorChanged();
    }
}

} // namespace korvane
