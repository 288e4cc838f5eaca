#include "cli/CLIOwnedApp.h"

#include "cli/CLIFormat.h"
#include "cli/CLIJson.h"
#include "cli/CLIListPayload.h"
#include "cli/CLILocalStore.h"
#include "cli/CLIOptions.h"
#include "models/ByteCountFormatter.h"
#include "models/VersionCompare.h"

#include <algorithm>

namespace korvane {

namespace {

constexpr std::string_view kMyAppsQuery =
    "SELECT ZTRACKID, ZNAME, ZSELLERNAME, ZBUNDLEID, ZPLATFORMRAW, ZSOURCERAW,\n"
    "       ZINSTALLEDVERSION, ZSTOREVERSION, ZINSTALLEDPATH, ZPRIMARYGENRENAME,\n"
    "       ZINSTALLEDSIZEBYTES, ZPRICEWHENADDED, ZCURRENCY, ZADDEDAT\n"
    "FROM ZOWNEDAPP ORDER BY ZNAME COLLATE NOCASE";

std::optional<CLIOwnedApp> readOwnedApp(const CLILocalStore::Statement& row)
{
    const auto trackId = row.integer(0);
    auto name = row.text(1);
    if (!trackId || !name) {
        return std::nullopt;
    }
    CLIOwnedApp entry;
    entry.trackId = *trackId;
    entry.name = std::move(*name);
    entry.seller = row.text(2);
    entry.bundleId = row.text(3);
    entry.platform = row.text(4);
    entry.source = row.text(5);
    entry.installedVersion = row.text(6);
    entry.storeVersion = row.text(7);
    entry.installedPath = row.text(8);
    entry.genre = row.text(9);
    entry.installedSizeBytes = row.integer(10);
    entry.pricePaid = row.real(11);
    entry.currency = row.text(12);
    if (const auto added = row.date(13)) {
        entry.addedAt = CLICommands::timestampText(*added);
    }
    return entry;
}

std::vector<CLIOwnedApp> readOwnedApps(const CLILocalStore& store)
{
    auto statement = store.prepare(kMyAppsQuery);
    std::vector<CLIOwnedApp> entries;
    while (statement.step()) {
        if (auto entry = readOwnedApp(statement)) {
            entries.push_back(std::move(*entry));
        }
    }
    return entries;
}

void applyFilters(std::vector<CLIOwnedApp>& entries, const CLICommands::Options& options)
{
    const auto dropped = [&](const CLIOwnedApp& entry) {
        if (options.platform && entry.platform != std::string(rawValue(*options.platform))) {
            return true;
        }
        return options.outdatedOnly && !entry.updateAvailable().value_or(false);
    };
    entries.erase(std::remove_if(entries.begin(), entries.end(), dropped), entries.end());
}

// The count of a list the options narrowed is told against all of My Apps, which it would
// otherwise seem to be.
std::string myAppsHeader(std::int64_t listed, std::int64_t matched, std::int64_t stored)
{
    if (matched == stored) {
        return CLICommands::listHeader("in My Apps", listed, matched);
    }
    std::string header = std::to_string(matched) + " of the " + std::to_string(stored) + " apps in My Apps " +
                         (matched == 1 ? "matches" : "match") + " these options";
    if (listed < matched) {
        header += ", " + std::to_string(listed) + " listed";
    }
    return header;
}

} // namespace

std::optional<bool> CLIOwnedApp::updateAvailable() const
{
    if (!installedVersion || !storeVersion) {
        return std::nullopt;
    }
    return compareVersions(*storeVersion, *installedVersion) > 0;
}

nlohmann::json CLIOwnedApp::toJson() const
{
    nlohmann::json object = {{"trackId", trackId}, {"name", name}};
    using CLICommands::setIfPresent;
    setIfPresent(object, "seller", seller);
    setIfPresent(object, "bundleId", bundleId);
    setIfPresent(object, "platform", platform);
    setIfPresent(object, "source", source);
    setIfPresent(object, "installedVersion", installedVersion);
    setIfPresent(object, "storeVersion", storeVersion);
    setIfPresent(object, "installedPath", installedPath);
    setIfPresent(object, "genre", genre);
    setIfPresent(object, "installedSizeBytes", installedSizeBytes);
    setIfPresent(object, "pricePaid", pricePaid);
    setIfPresent(object, "currency", currency);
    setIfPresent(object, "addedAt", addedAt);
    setIfPresent(object, "updateAvailable", updateAvailable());
    return object;
}

std::string CLIOwnedApp::textLine() const
{
    using namespace CLICommands;
    std::string line = padCell(truncatedLine(name, 34, 33), 35);
    line += padCell(installedVersion ? terminalLine(*installedVersion) : "\xE2\x80\x94", 12);
    if (updateAvailable().value_or(false)) {
        line += "update to " + terminalLine(*storeVersion);
    } else if (installedSizeBytes) {
        line += fileByteCountText(*installedSizeBytes);
    }
    return line;
}

namespace CLICommands {

std::string myAppsText(const std::vector<CLIOwnedApp>& entries, std::int64_t total, std::int64_t stored)
{
    if (entries.empty() && stored > 0) {
        return "None of the " + std::to_string(stored) + " apps in My Apps match these options.";
    }
    if (entries.empty()) {
        return "My Apps is empty. Scan your Applications folder in the app.";
    }
    std::vector<std::string> lines = {myAppsHeader(static_cast<std::int64_t>(entries.size()), total, stored), ""};
    for (const auto& entry : entries) {
        lines.push_back(entry.textLine());
    }
    return joined(lines);
}

CLIResult myApps(CLIContext&, const std::vector<std::string>& arguments)
{
    const auto parsed = Options::parse(arguments);
    rejectArguments(parsed.positional, "my-apps");
    CLILocalStore store = CLILocalStore::open();
    auto entries = readOwnedApps(store);
    store.close();
    const auto stored = static_cast<std::int64_t>(entries.size());
    applyFilters(entries, parsed.options);
    const auto payload = listPayload(std::move(entries), parsed.options.limit);
    const std::string text =
        parsed.options.json ? jsonOutput(payload) : myAppsText(payload.items, payload.total, stored);
    return {text, payload.count == 0 ? 1 : 0};
}

} // namespace CLICommands

} // namespace korvane
