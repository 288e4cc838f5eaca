#pragma once

#include "models/PersistedModel.h"
#include "platform/ModelContext.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace korvane {

namespace detail {

/// What every context of one store shares.
struct StoreState;

} // namespace detail

/// The local database: one SQLite file in write-ahead-log mode with one table per model. Opening
/// creates the file and any missing table; contexts each get their own connection to it.
class Store
{
public:
    /// Opens the store at the file over the thirteen models. Throws StoreError on failure.
    static Store open(const std::filesystem::path& file);
    /// Opens the store in the data folder ("default.store").
    static Store open();
    /// Opens the store over the given models, in that order.
    static Store open(const std::filesystem::path& file, std::vector<const EntityInfo*> models);

    Store(Store&&) noexcept;
    Store& operator=(Store&&) noexcept;
    ~Store();

    const std::filesystem::path& file() const;

    /// The context of the main thread.
    ModelContext& mainContext() const { return *m_mainContext; }

    /// A further context with its own connection, for use on one other thread.
    std::unique_ptr<ModelContext> newContext() const;

    /// How long contexts made from now on wait for another connection's write unit before a
    /// statement fails with StoreError; 10 seconds unless set.
    void setBusyTimeout(std::chrono::milliseconds timeout);

    /// From now on no context waits for another connection's write unit, and those that wait give
    /// up at once: their statements fail as busy. For the application that ends.
    void abandonWaits() const;

    using SaveObserver = std::function<void(const SaveNotice&)>;
    /// Called on the saving thread after any context of this store saved. Returns a token for removal.
    int addSaveObserver(SaveObserver observer) const;
    void removeSaveObserver(int token) const;

    const std::shared_ptr<detail::StoreState>& state() const { return m_state; }

private:
    explicit Store(std::shared_ptr<detail::StoreState> state);

    std::shared_ptr<detail::StoreState> m_state;
    std::unique_ptr<ModelContext> m_mainContext;
};

} // namespace korvane
