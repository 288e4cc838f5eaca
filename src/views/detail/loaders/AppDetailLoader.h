#pragma once

#include "app/KeyedTask.h"
#include "models/AppRef.h"
#include "models/ITunesApp.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <optional>
#include <vector>

namespace korvane {

struct SharedClients;

/// Turns an app reference into an app record: the record cached for that storefront, or else the
/// store's lookup, which is then recorded. The view shows a progress indicator while it works and a
/// failure with Try Again when the app cannot be found or the store could not be asked. Main thread.
class AppDetailLoader : public QObject
{
    Q_OBJECT

public:
    enum class Status
    {
        loading,
        loaded,
        failed,
    };

    /// Where the loader reads; every call runs on `pool`, never on the main thread.
    struct Sources
    {
        std::function<std::optional<ITunesApp>(std::int64_t trackId, const std::string& country)> cachedApp;
        std::function<std::vector<ITunesApp>(const std::vector<std::int64_t>& ids, const std::string& country,
                                             const CancelToken& cancel)>
            lookup;
        std::function<void(const std::vector<ITunesApp>& apps, const std::string& country)> recordApps;
        QThreadPool* pool = nullptr;

        /// The database and the search service of the application.
        static Sources from(SharedClients& clients, QThreadPool& pool);
    };

    AppDetailLoader(AppRef ref, Sources sources, QObject* parent = nullptr);

    const AppRef& ref() const { return m_ref; }

    /// Names another app: the previous record is no longer shown and a running load is dropped.
    /// Loads again when the loader is started.
    void setRef(AppRef ref);

    /// Starts the load for the current reference unless it already runs or ended.
    void start();

    /// Cancels a load under way (the page left the screen); the next start() loads again.
    void stop();

    /// Shows the progress indicator again and loads anew.
    void tryAgain();

    Status status() const;

    const std::optional<ITunesApp>& app() const { return m_app; }

    /// Why the last load failed, in the failure's own words; none when the store's answer named no
    /// such app (or no load failed).
    const std::optional<QString>& loadError() const { return m_loadError; }

    /// The failure view's description for the reference's name, when the store named no such app.
    static QString failureDescription(const QString& name);

signals:
    void statusChanged();

private:
    /// What one load came to.
    struct Outcome
    {
        std::optional<ITunesApp> app;
        bool cancelled = false;
        /// The store or the database could not be asked; no app for that reason, not the store's.
        std::optional<QString> error{};
    };

    static QString keyOf(const AppRef& ref);
    QCoro::Task<Outcome> load(CancelToken cancel);
    void apply(Outcome outcome);

    AppRef m_ref;
    Sources m_sources;
    KeyedTask m_task;
    std::optional<ITunesApp> m_app;
    bool m_loadFailed = false;
    std::optional<QString> m_loadError;
    bool m_done = false;
};

} // namespace korvane
