#pragma once

#include "app/StoreWorker.h"
#include "platform/ModelContext.h"
#include "platform/Predicate.h"

#include <QObject>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace korvane {

template <class Rows>
class LiveQuery;

/// The (track id, storefront) pairs of one kind of record as the store has them, read on the
/// store's worker now and after every save of such a record, for menus built on the main thread.
class RecordKeys : public QObject
{
    Q_OBJECT

public:
    using Keys = std::set<std::pair<std::int64_t, std::string>>;

    RecordKeys(StoreWorker& worker, const QStringList& models, std::function<Keys(ModelContext&)> read,
               QObject* parent = nullptr);

    bool contains(std::int64_t trackId, const std::string& country) const;
    const Keys& keys() const;
    bool isLoaded() const;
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

/// The first record of the model for the app in the storefront; a failed read counts as none.
template <class Model>
std::optional<Model> firstForApp(ModelContext& context, std::int64_t trackId, const std::string& country)
{
    try {
        FetchDescriptor descriptor;
        descriptor.predicate = Predicate::equal("trackId", trackId) && Predicate::equal("country", country);
        auto found = context.fetch<Model>(descriptor);
        if (!found.empty()) {
            return found.front();
        }
    } catch (const std::exception&) {
        // Counts as none.
    }
    return std::nullopt;
}

} // namespace korvane
