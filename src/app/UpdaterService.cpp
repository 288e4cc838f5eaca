/*
 * Reads a small JSON feed on a worker thread, compares the version it names with the running one
 * and turns the outcome into a text and signals. Manual and automatic checks both go through
 * runCheck, which m_checking keeps to one at a time; report then stores the outcome, the text and
 * the update address. The date of the last readable answer is kept in the defaults and decides
 * when the next automatic check is due. Without a fetchable feed address nothing is requested: a
 * manual check reports just that, and automatic ones are skipped.
 */
#include "app/UpdaterService.h"

#include "app/AppDefaults.h"
#include "app/Handoff.h"
#include "app/LoopTimer.h"
#include "models/BuildInfo.h"
#include "models/Environment.h"
#include "models/StrictJson.h"
#include "models/VersionCompare.h"
#include "platform/HttpClient.h"
#include "platform/SettingsKeys.h"
#include "platform/UrlPolicy.h"

#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace korvane {

namespace {

// A feed is a few lines; anything longer is not one.
constexpr std::size_t kMaxFeedBytes = 64 * 1024;
constexpr std::size_t kMaxVersionLength = 32;
constexpr std::size_t kMaxUrlLength = 2048;

std::optional<std::string> feedFromEnvironment()
{
    return Environment::nonEmptyValue(UpdaterService::kFeedVariable);
}

// Must start with a digit: "1.3-beta2" passes, "v1.3" does not. The casts are needed because the
// character functions are undefined for negative char values.
bool isVersionText(const std::string& text)
{
    if (text.empty() || text.size() > kMaxVersionLength || !std::isdigit(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-'; });
}

// Refuses spaces and control characters (0x20 and below) as well as anything but https, since the
// address is shown to the user inside a sentence.
bool isPlainAddress(const std::string& url)
{
    return url.size() <= kMaxUrlLength && UrlPolicy::isHttps(url) &&
           std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
}

QString feedText(const std::string& value)
{
    return QString::fromStdString(value);
}

} // namespace

UpdaterService::Options UpdaterService::fromEnvironment()
{
    return Options{feedFromEnvironment(), Date::now};
}

UpdaterService::UpdaterService(AppDefaults& defaults, Options options, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_now(std::move(options.now))
{
    HttpClient::Options http;
    http.maxBodyBytes = kMaxFeedBytes;
    http.idleTimeout = std::chrono::seconds(30);
    m_http = std::make_shared<HttpClient>(http);
    // An address we may not fetch counts as none, so the menu command stays disabled.
    if (options.feedUrl && UrlPolicy::isFetchable(*options.feedUrl)) {
        m_feedUrl = options.feedUrl;
    }
}

UpdaterService::~UpdaterService() = default;

bool UpdaterService::automaticallyChecksForUpdates() const
{
    return m_defaults.boolean(SettingsKeys::automaticallyChecksForUpdates);
}

void UpdaterService::setAutomaticallyChecksForUpdates(bool enabled)
{
    if (enabled != automaticallyChecksForUpdates()) {
        m_defaults.setBoolean(SettingsKeys::automaticallyChecksForUpdates.key, enabled);
        emit automaticallyChecksForUpdatesChanged();
    }
}

std::optional<Date> UpdaterService::lastUpdateCheckDate() const
{
    const auto& setting = SettingsKeys::lastUpdateCheckDate;
    const double seconds = m_defaults.defaults().number(setting.key).value_or(setting.fallback);
    // A number that is not finite reads as no date, whether it was stored or is the setting's
    // fallback.
    if (!std::isfinite(seconds)) {
        return std::nullopt;
    }
    return Date::fromReferenceTime(seconds);
}

void UpdaterService::setChecking(bool checking)
{
    // Compared before and after because m_checking alone does not decide it: without a feed the
    // answer stays false and no signal is due.
    const bool could = canCheckForUpdates();
    m_checking = checking;
    if (could != canCheckForUpdates()) {
        emit canCheckForUpdatesChanged();
    }
}

// Not a pure question: a date in the future is overwritten with the present one here. The
// interval's end is included, so a check made at second 1,000 makes the next one due from second
// 87,400.
bool UpdaterService::automaticCheckIsDue()
{
    if (!m_feedUrl || !automaticallyChecksForUpdates()) {
        return false;
    }
    const auto last = lastUpdateCheckDate();
    const Date now = m_now();
    if (last && *last > now) {
        // Stamped while the clock ran ahead: the check counts as made now, and the interval runs from
        // now rather than to a date to come.
        if (m_defaults.set(SettingsKeys::lastUpdateCheckDate.key, now.referenceTime())) {
            emit lastUpdateCheckDateChanged();
        }
        return false;
    }
    return !last || now.secondsSince(*last) >= static_cast<double>(kCheckInterval.count());
}

void UpdaterService::start()
{
    if (automaticCheckIsDue()) {
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // being awaited.
        runCheck(false);
    }
}

QCoro::Task<> UpdaterService::runAutomaticChecks(LoopTimer& timer)
{
    if (!m_feedUrl) {
        co_return;
    }
    // The updater may be destroyed while this coroutine is suspended, so self is tested after each
    // co_await before any member is used again.
    const QPointer self(this);
    for (;;) {
        // A check that failed told its outcome in lastResult and recorded no time: due again next pass.
        if (automaticCheckIsDue()) {
            co_await runCheck(false);
            if (!self) {
                co_return;
            }
        }
        // The sleep comes after the look, so the first check does not wait an hour.
        const bool waited = co_await timer.sleepFor(kLookInterval);
        if (!self || !waited) {
            co_return;
        }
    }
}

std::optional<QString> UpdaterService::feedHost() const
{
    if (!m_feedUrl) {
        return std::nullopt;
    }
    return QUrl(QString::fromStdString(*m_feedUrl)).host();
}

QCoro::Task<> UpdaterService::checkForUpdates()
{
    return runCheck(true);
}

QCoro::Task<> UpdaterService::runCheck(bool userInitiated)
{
    // A request made during a check ends without a signal of its own; the running check emits
    // checkFinished with the userInitiated value it was started with.
    if (m_checking) {
        co_return;
    }
    if (!m_feedUrl) {
        report(UpdateCheckOutcome::noFeed, std::nullopt);
        emit checkFinished(userInitiated);
        co_return;
    }
    // Set before the first suspension, so that a second call arriving while the worker reads the
    // feed is turned away above.
    setChecking(true);

    struct Answer
    {
        UpdateCheckOutcome outcome;
        std::optional<FeedEntry> entry;
        /// Why the feed gave no answer.
        QString failure;
    };

    // The worker's function holds its own share of the client and a copy of the address, so it
    // reads no member from the other thread.
    auto http = m_http;
    const auto check = [http, url = *m_feedUrl]() -> Answer {
        HttpResponse response;
        // An exception becomes an ordinary answer; let through, it would skip setChecking(false)
        // below and leave later checks blocked.
        try {
            response = http->get(url);
        } catch (const std::exception& error) {
            return {UpdateCheckOutcome::unreachableFeed, std::nullopt,
                    tr("Couldn't reach the update server: %1").arg(QString::fromUtf8(error.what()))};
        }
        if (!response.isSuccess()) {
            return {UpdateCheckOutcome::unreachableFeed, std::nullopt,
                    tr("The update server answered with an error (HTTP %1).").arg(response.status)};
        }
        // Text that does not parse is not an object and fails the first test. The order matters:
        // operator[] on a const JSON object is undefined for a missing key, so contains() comes
        // first.
        const auto feed = StrictJson::parseOrDiscarded(response.body);
        if (!feed.is_object() || !feed.contains("version") || !feed["version"].is_string() || !feed.contains("url") ||
            !feed["url"].is_string()) {
            return {UpdateCheckOutcome::brokenFeed, std::nullopt, {}};
        }
        FeedEntry entry{feed["version"].get<std::string>(), feed["url"].get<std::string>()};
        if (!isVersionText(entry.version) || !isPlainAddress(entry.url)) {
            return {UpdateCheckOutcome::brokenFeed, std::nullopt, {}};
        }
        // A feed that names the running version or an older one counts as up to date.
        const bool newer = compareVersions(entry.version, kAppVersion) > 0;
        return {newer ? UpdateCheckOutcome::updateAvailable : UpdateCheckOutcome::upToDate, entry, {}};
    };
    const auto answer = co_await runOnWorker(this, *QThreadPool::globalInstance(), check);
    // Only an answer that could be read is a check: after any other the failure stays told and the
    // next automatic check is due at once. A date that cannot be stored is told by the defaults.
    const bool answered =
        answer.outcome == UpdateCheckOutcome::upToDate || answer.outcome == UpdateCheckOutcome::updateAvailable;
    if (answered && m_defaults.set(SettingsKeys::lastUpdateCheckDate.key, m_now().referenceTime())) {
        emit lastUpdateCheckDateChanged();
    }
    // Cleared before the outcome is told, so that a slot on the signals below can already start
    // another check.
    setChecking(false);
    report(answer.outcome, answer.entry, answer.failure);
    emit checkFinished(userInitiated);
}

// An updateAvailable outcome must come with an entry, which is dereferenced unchecked. Any other
// outcome clears the address an earlier check found.
void UpdaterService::report(UpdateCheckOutcome outcome, const std::optional<FeedEntry>& entry, const QString& failure)
{
    const QString current = QString::fromLatin1(kAppVersion);
    QString result;
    std::optional<QString> updateUrl;
    switch (outcome) {
    case UpdateCheckOutcome::upToDate:
        result = tr("You're up to date. Korvane %1 is the newest version.").arg(current);
        break;
    case UpdateCheckOutcome::updateAvailable:
        updateUrl = feedText(entry->url);
        // One arg() call with three texts fills the places in a single pass, so a percent sign and
        // digit in the feed's address are not taken for a place.
        result = tr("Korvane %1 is available — you have %2. Get it from %3")
                     .arg(feedText(entry->version), current, *updateUrl);
        break;
    case UpdateCheckOutcome::brokenFeed:
        result = tr("The update information couldn't be read. Try again later.");
        break;
    case UpdateCheckOutcome::unreachableFeed:
        // The failure's own words, so that a server that answered with an error is not taken for one out of reach.
        result = failure.isEmpty() ? tr("Couldn't reach the update server. Check your connection and try again.")
                                   : tr("%1 Try again later.").arg(failure);
        break;
    case UpdateCheckOutcome::noFeed:
        result = tr("No update address is set. Set %1 to the address of the update feed.")
                     .arg(QString::fromLatin1(kFeedVariable));
        break;
    }
    m_lastOutcome = outcome;
    m_updateUrl = updateUrl;
    // The outcome and address are already set when the signal goes out. The same text twice in a
    // row emits nothing; checkFinished is what marks the end of a repeated check.
    if (m_lastResult != result) {
        m_lastResult = result;
        emit lastResultChanged();
    }
}

} // namespace korvane
