#pragma once

#include "app/StoreWorker.h"
#include "platform/ModelContext.h"
#include "platform/Predicate.h"

#include <QObject>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace korvane {

class LiveQueryBase;
template <class Rows>
class LiveQuery;

/// The (track id, storefront) pairs of one kind of record as the store has them, read on the
/// store's worker now and after every save of such a record, for menus built on the main thread.
/// The keys come only with their outcome: none while the first read is out or the last one failed.
class RecordKeys : public QObject
{
    Q_OBJECT

public:
    using Keys = std::set<std::pair<std::int64_t, std::string>>;

    RecordKeys(StoreWorker& worker, const QStringList& models, std::function<Keys(ModelContext&)> read,
               QObject* parent = nullptr);

    /// Whether the app in the storefront has a record; none while that is not known.
    std::optional<bool> contains(std::int64_t trackId, const std::string& country) const;
    /// The keys as last read; none while the first read is out or the last one failed.
    const std::optional<Keys>& keys() const;
    /// True while the last read succeeded.
    bool isLoaded() const;
    /// True while the last read failed; lastError() says why.
    bool failed() const;
    const std::string& lastError() const;
    /// The read behind the keys, for a view that tells its failure.
    LiveQueryBase& reads() const;
    /// Reads the store again; changed() follows.
    void refresh();

    StoreWorker& worker() const { return m_worker; }

signals:
    void changed();

protected:
    StoreWorker& m_worker;

private:
    LiveQuery<Keys>* m_query;
};

/// The first record of the model for the app in the storefront, if any. Throws StoreError when the
/// store cannot be read.
template <class Model>
std::optional<Model> firstForApp(ModelContext& context, std::int64_t trackId, const std::string& country)
{
    FetchDescriptor descriptor;
    descriptor.predicate = Predicate::equal("trackId", trackId) && Predicate::equal("country", country);
    auto found = context.fetch<Model>(descriptor);
    if (found.empty()) {
        return std::nullopt;
    }
    return found.front();
}

} // namespace korvane
