#pragma once

#include "models/StorefrontComparison.h"
#include "platform/CancelToken.h"

#include <QCoroTask>
#include <QObject>
#include <QThreadPool>
#include <cstdint>
#include <optional>
#include <string>

namespace korvane {

class StorefrontComparisonService;

/// The application's comparisons of one app across storefronts, for the detail pages: runs the one
/// comparison service off the main thread and tells its activity and its finished comparisons on the
/// main thread. A comparison is not tied to the page that asked for it: its result is kept by the
/// service and shown by every page of the app.
class StorefrontComparisons : public QObject
{
    Q_OBJECT

public:
    /// The service must outlive this object, and the pool's work must end before the service goes.
    StorefrontComparisons(StorefrontComparisonService& service, QThreadPool& pool, QObject* parent = nullptr);

    bool isComparing() const;
    std::optional<std::string> progress() const;

    /// The finished comparison of the app made while the application runs, whatever its storefront.
    std::optional<StorefrontComparison> cached(std::int64_t trackId) const;

    /// Compares the app, with `country` first when it is not among the compared storefronts; the
    /// result comes through finished(), or failed() when no storefront answered. While another
    /// comparison runs the result has no prices. A kept comparison with failed storefronts asks them
    /// again.
    void compare(std::int64_t trackId, std::string country);

    /// Ends a comparison under way at its next storefront.
    void cancel() { m_cancel.cancel(); }

signals:
    /// isComparing() or progress() changed.
    void activityChanged();
    void finished(std::int64_t trackId, const korvane::StorefrontComparison& comparison);
    /// No storefront answered, for `reason` (the first failure's own words); nothing was kept, so the
    /// app can be compared again.
    void failed(std::int64_t trackId, const QString& reason);

private:
    QCoro::Task<> run(std::int64_t trackId, std::string country);

    StorefrontComparisonService& m_service;
    QThreadPool& m_pool;
    CancelToken m_cancel;
};

} // namespace korvane
