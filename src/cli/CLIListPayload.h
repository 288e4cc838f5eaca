#pragma once

#include "cli/CLIJson.h"

#include <cstdint>
#include <vector>

namespace korvane {

/// The JSON answer of the list commands: how many are listed, how many matched before the limit,
/// and the listed items in order.
template <class Item>
struct CLIListPayload
{
    std::int64_t count = 0;
    std::int64_t total = 0;
    std::vector<Item> items;

    nlohmann::json toJson() const
    {
        return {{"count", count}, {"total", total}, {"items", CLICommands::jsonArray(items)}};
    }
};

/// The list payload of the first `limit` items, `total` counting them all.
template <class Item>
CLIListPayload<Item> listPayload(std::vector<Item> items, std::int64_t limit)
{
    CLIListPayload<Item> payload;
    payload.total = static_cast<std::int64_t>(items.size());
    if (payload.total > limit) {
        items.resize(static_cast<std::size_t>(limit));
    }
    payload.count = static_cast<std::int64_t>(items.size());
    payload.items = std::move(items);
    return payload;
}

namespace CLICommands {

/// "3 watching" when all are listed, "25 of 40 watching" when the limit cut the list.
std::string listHeader(const std::string& noun, std::int64_t count, std::int64_t total);

} // namespace CLICommands

} // namespace korvane
