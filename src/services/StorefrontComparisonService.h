#pragma once

#include "models/Storefront.h"
#include "models/StorefrontComparison.h"
#include "platform/CancelToken.h"
#include "services/AppDatabase.h"
#include "services/ITunesClient.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvane {

/// Looks one app up in a fixed set of storefronts, one after another, and keeps the finished comparison
/// of every app for the life of the service. A storefront whose lookup failed is kept as a failed row,
/// and a kept comparison with failed rows asks those storefronts again when it is asked for. One
/// comparison runs at a time in the whole service.
class StorefrontComparisonService
{
public:
    /// Called on the comparing thread, outside the service's lock, only when a value changes. Set it
    /// before the first comparison.
    struct Observer
    {
        std::function<void(bool isComparing)> comparingChanged;
        std::function<void(const std::optional<std::string>& progress)> progressChanged;
        std::function<void(std::int64_t trackId)> cacheChanged;
    };

    /// Thrown when no storefront answered: nothing is kept, so that the comparison can be asked again.
    class ComparisonFailed : public std::runtime_error
    {
    public:
        ComparisonFailed();
        /// With the failure of the first storefront, in its own words.
        explicit ComparisonFailed(std::string reason);

        /// Why the storefronts could not be asked; empty when not told.
        const std::string& reason() const { return m_reason; }

    private:
        std::string m_reason;
    };

    /// "us", "gb", "de", "fr", "ca", "au", "jp", "in", "br", "tr", "ch", "kr".
    static const std::vector<std::string>& comparedStorefronts();

    /// "Checking n of m…"
    static std::string progressText(std::size_t n, std::size_t m);

    /// The table's storefront of the code, else one named by the code in upper case with a white flag.
    static Storefront storefront(const std::string& code);

    /// The client must outlive the service, and so must the store when given.
    StorefrontComparisonService(ITunesClient& client, AppDatabase* store);

    void setObserver(Observer observer);

    /// The stored comparison of the app (whatever the country), or a new one over the compared
    /// storefronts, with the country in front when it is not among them. A call while another
    /// comparison runs gets an empty comparison. A storefront whose lookup fails is a row with its
    /// failure (StorefrontPrice::failure), asked again by the next call, which keeps the rows that
    /// answered; when no storefront of a new comparison answers, ComparisonFailed. A cancelled
    /// comparison keeps what it had.
    StorefrontComparison compare(std::int64_t trackId, const std::string& country, const CancelToken& cancel = {});

    bool isComparing() const;
    std::optional<std::string> progress() const;
    std::map<std::int64_t, StorefrontComparison> cache() const;

private:
    /// False when the comparison must stop.
    bool compareIn(const std::string& code, std::int64_t trackId, const CancelToken& cancel,
                   std::vector<StorefrontPrice>& prices);
    /// The storefronts to ask: the failed rows of an earlier comparison, else the compared ones.
    static std::vector<std::string> codesToAsk(const std::optional<StorefrontComparison>& earlier,
                                               const std::string& country);
    void setComparing(bool comparing);
    void setProgress(std::optional<std::string> progress);

    ITunesClient* m_client;
    AppDatabase* m_store;
    Observer m_observer;
    mutable std::mutex m_mutex;
    bool m_isComparing = false;
    std::optional<std::string> m_progress;
    std::map<std::int64_t, StorefrontComparison> m_cache;
};

} // namespace korvane
