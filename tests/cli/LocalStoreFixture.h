#pragma once

#include "CLIRunner.h"
#include "models/ITunesApp.h"
#include "platform/AppPaths.h"
#include "platform/Store.h"
#include "support/AppRecord.h"
#include "support/LocaleGuard.h"
#include "support/TempXdg.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace korvane::test {

/// Runs one SQL text on the store file with a plain read-write connection: for rows the
/// persistence layer never writes (NULL columns, foreign values, missing tables).
inline void executeOnStore(const std::string& sql)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(AppPaths::storeFile().c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open the store");
    }
    char* error = nullptr;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (result != SQLITE_OK) {
        throw std::runtime_error(sql + ": " + message);
    }
}

/// An app record with the fields the local commands show.
inline ITunesApp makeApp(std::int64_t trackId, std::string name, std::optional<double> price = 0.0)
{
    ITunesApp app = appRecord(trackId, std::move(name), price);
    app.currency = "USD";
    app.sellerName = "Acme";
    return app;
}

/// Fresh XDG folders, a private temporary folder, a pinned locale and time zone, and a store
/// written through the persistence layer.
class LocalStoreTest : public XdgTest
{
protected:
    LocalStoreTest()
        : tmp(xdg.root() / "tmp")
        , tmpEnv("TMPDIR", (xdg.root() / "tmp").string())
    {
        std::filesystem::create_directories(tmp);
    }

    /// Writes records through a main context of the store and closes it again.
    template <class Write>
    void writeStore(Write write)
    {
        Store store = Store::open();
        write(store.mainContext());
        store.mainContext().save();
    }

    /// How many scratch folders are left in the temporary folder.
    int scratchFolders() const
    {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(tmp)) {
            count += entry.path().filename().string().starts_with("korvane-cli-") ? 1 : 0;
        }
        return count;
    }

    static nlohmann::json parsed(const CLIRun& run) { return nlohmann::json::parse(run.out); }

    LocaleGuard locale;
    std::filesystem::path tmp;
    ScopedEnv tmpEnv;
};

} // namespace korvane::test
