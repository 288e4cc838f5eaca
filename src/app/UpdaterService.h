#pragma once

// moc cannot parse the standard library headers that Date.h brings in.
#ifndef Q_MOC_RUN
#include "models/Date.h"
#endif

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace korvane {

class AppDefaults;
class HttpClient;
class LoopTimer;

/// What one check found.
enum class UpdateCheckOutcome
{
    upToDate,
    updateAvailable,
    /// The feed answered, but not with a readable version and https address.
    brokenFeed,
    /// No answer from the feed's address.
    unreachableFeed,
    /// No feed address is set.
    noFeed,
};

/// The application's updater: reads a small JSON update feed, {"version": "1.3", "url": "https://…"},
/// from KORVANE_UPDATE_FEED_URL and tells the user when a newer version exists and where to get it.
/// It never downloads or runs anything. Main thread; the feed is read on a worker.
class UpdaterService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isAvailable READ isAvailable CONSTANT)
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)
    Q_PROPERTY(std::optional<QString> lastResult READ lastResult NOTIFY lastResultChanged)

public:
    static constexpr const char* kFeedVariable = "KORVANE_UPDATE_FEED_URL";
    /// An automatic check runs when the last one the feed answered readably is at least this old.
    static constexpr std::chrono::seconds kCheckInterval{86'400};
    /// How often the automatic checks look whether one is due: a check that could not reach the feed
    /// is tried again this much later.
    static constexpr std::chrono::seconds kLookInterval{3'600};

    struct Options
    {
        /// Checked when the service is made: only https, or http to a loopback host.
        std::optional<std::string> feedUrl;
        std::function<Date()> now = Date::now;
    };

    /// The feed from the environment, and the clock.
    static Options fromEnvironment();

    /// Keeps its settings in `defaults`, which outlives it.
    UpdaterService(AppDefaults& defaults, Options options, QObject* parent = nullptr);
    ~UpdaterService() override;

    bool isAvailable() const { return true; }

    /// False while a check runs or when no feed address is set.
    bool canCheckForUpdates() const { return m_feedUrl.has_value() && !m_checking; }

    bool automaticallyChecksForUpdates() const;
    /// Stores the setting; automaticallyChecksForUpdatesChanged follows also when it could not be
    /// stored (and was told), so that a control shows the stored value again.
    void setAutomaticallyChecksForUpdates(bool enabled);

    /// Absent before the first check whose answer could be read.
    std::optional<Date> lastUpdateCheckDate() const;
    /// The host the feed is read from; none without a feed.
    std::optional<QString> feedHost() const;

    /// The text of the last check's outcome.
    const std::optional<QString>& lastResult() const { return m_lastResult; }

    std::optional<UpdateCheckOutcome> lastOutcome() const { return m_lastOutcome; }

    /// The address of the newer version the last check found.
    const std::optional<QString>& availableUpdateUrl() const { return m_updateUrl; }

    /// Runs an automatic check when automatic checks are on and one is due.
    void start();

    /// start() now and then every kLookInterval on `timer`, for as long as the timer is not cancelled
    /// and the updater lives; at once without a feed, which no later pass would have.
    QCoro::Task<> runAutomaticChecks(LoopTimer& timer);

    /// Reads the feed now; the outcome goes to lastResult. Does nothing while a check runs. A check
    /// always ends: a date that cannot be stored is told by the defaults and the check still finishes.
    QCoro::Task<> checkForUpdates();

signals:
    void canCheckForUpdatesChanged();
    void automaticallyChecksForUpdatesChanged();
    void lastUpdateCheckDateChanged();
    void lastResultChanged();
    /// A check ended; `userInitiated` tells a check the user started (from the menu or the settings)
    /// from an automatic one.
    void checkFinished(bool userInitiated);

private:
    struct FeedEntry
    {
        std::string version;
        std::string url;
    };

    QCoro::Task<> runCheck(bool userInitiated);
    bool automaticCheckIsDue();
    void report(UpdateCheckOutcome outcome, const std::optional<FeedEntry>& entry, const QString& failure = {});
    void setChecking(bool checking);

    AppDefaults& m_defaults;
    std::optional<std::string> m_feedUrl;
    std::function<Date()> m_now;
    std::shared_ptr<HttpClient> m_http;
    bool m_checking = false;
    std::optional<QString> m_lastResult;
    std::optional<UpdateCheckOutcome> m_lastOutcome;
    std::optional<QString> m_updateUrl;
};

} // namespace korvane
