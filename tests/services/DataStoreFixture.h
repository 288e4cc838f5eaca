#pragma once

#include "models/ITunesApp.h"
#include "platform/SqliteConnection.h"
#include "platform/Store.h"
#include "services/DataStore.h"
#include "support/AppRecord.h"
#include "support/LocaleGuard.h"
#include "support/RefusedWrites.h"
#include "support/TempXdg.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace korvane::test {

/// 2026-03-10 12:00:00 UTC.
inline constexpr Date kNoon = Date::fromUnixTime(1773144000.0);
/// 18:00 UTC the same day.
inline constexpr Date kEvening = kNoon.addingSeconds(6 * 3600);

/// A fresh store in temporary folders, a DataStore over it with a clock the test moves, and the
/// main context for checking what was saved. Locale and time zone are pinned.
class DataStoreTest : public XdgTest
{
protected:
    DataStoreTest()
        : locale("en_US.UTF-8", "UTC")
        , store(Store::open())
        , database(std::make_unique<DataStore>(store, [this] { return now; }))
    {}

    /// What the store holds now, read through another connection.
    template <PersistedModel M>
    std::vector<M> saved(std::optional<Predicate> predicate = std::nullopt)
    {
        return store.mainContext().fetch<M>({std::move(predicate), {}, std::nullopt});
    }

    template <PersistedModel M>
    void put(M record)
    {
        store.mainContext().insert(record);
        store.mainContext().save();
    }

    /// Makes every later write of the model's table fail, as a full disk or a broken file would.
    void refuseWrites(const std::string& table) { test::refuseWrites(store.file(), table); }

    /// Makes every later read of the model's table fail.
    void breakTable(const std::string& table)
    {
        SqliteConnection connection(store.file(), SqliteConnection::Mode::readWrite);
        connection.execute("ALTER TABLE " + table + " RENAME TO " + table + "_GONE");
    }

    /// The reason of the StoreError that `call` throws; the test fails when it throws none.
    template <class Call>
    static std::string failureOf(Call&& call)
    {
        try {
            std::forward<Call>(call)();
        } catch (const StoreError& failure) {
            return failure.reason();
        }
        ADD_FAILURE() << "the call threw no StoreError";
        return {};
    }

    static ITunesApp app(std::int64_t trackId, std::optional<double> price,
                         std::optional<std::string> formattedPrice = std::nullopt, std::string name = "App")
    {
        ITunesApp record = test::appRecord(trackId, std::move(name), price);
        record.formattedPrice = std::move(formattedPrice);
        record.currency = "USD";
        return record;
    }

    LocaleGuard locale;
    Date now = kNoon;
    Store store;
    std::unique_ptr<DataStore> database;
};

} // namespace korvane::test
