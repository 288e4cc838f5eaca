#pragma once

#include "models/PersistedModel.h"
#include "platform/BusyWaits.h"
#include "platform/ModelContext.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace korvane::detail {

/// The SQL of one model's table, made once from its schema.
struct TableStatements
{
    std::string select;
    std::string insert;
    std::string update;
    std::string remove;
};

struct StoreState
{
    std::filesystem::path file;
    std::vector<const EntityInfo*> entities;
    std::vector<TableStatements> statements;

    /// How long a new connection waits for another connection's write before its statement fails.
    std::chrono::milliseconds busyTimeout{10000};
    BusyWaits busyWaits;

    mutable std::mutex mutex;
    std::map<int, std::function<void(const SaveNotice&)>> observers;
    int nextToken = 0;
};

/// The bookkeeping table that hands out row identities across connections.
inline constexpr const char* kKeysTable = "Z_KEYS";

} // namespace korvane::detail
