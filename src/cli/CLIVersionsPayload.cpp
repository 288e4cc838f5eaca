#include "cli/CLIVersionsPayload.h"

#include "cli/CLIFormat.h"
#include "cli/CLIHelp.h"
#include "cli/CLIJson.h"
#include "models/CalendarDays.h"
#include "models/UnicodeText.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace korvane {

namespace {

constexpr std::size_t kVersionsLabelWidth = 14;
constexpr int kNotesWidth = 76;
constexpr std::size_t kNotesLines = 8;

std::string statusWord(MaintenanceHealth::Kind kind)
{
    switch (kind) {
    case MaintenanceHealth::Kind::active:
        return "active";
    case MaintenanceHealth::Kind::slowing:
        return "slowing";
    case MaintenanceHealth::Kind::stale:
        return "stale";
    case MaintenanceHealth::Kind::abandoned:
        return "abandoned";
    case MaintenanceHealth::Kind::unknown:
        break;
    }
    return "unknown";
}

std::string versionsLine(std::string_view label, const std::string& value)
{
    return CLICommands::padCell(label, kVersionsLabelWidth) + value;
}

} // namespace

CLIVersionsPayload::Maintenance::Maintenance(const MaintenanceHealth& health)
    : status(statusWord(health.kind()))
    , summary(health.summary())
{
    switch (health.kind()) {
    case MaintenanceHealth::Kind::active:
        updatesLastYear = health.updatesLastYear();
        break;
    case MaintenanceHealth::Kind::slowing:
    case MaintenanceHealth::Kind::stale:
    case MaintenanceHealth::Kind::abandoned:
        monthsSinceUpdate = health.monthsSinceUpdate();
        break;
    case MaintenanceHealth::Kind::unknown:
        break;
    }
}

nlohmann::json CLIVersionsPayload::Maintenance::toJson() const
{
    nlohmann::json object = {{"status", status}, {"summary", summary}};
    CLICommands::setIfPresent(object, "updatesLastYear", updatesLastYear);
    CLICommands::setIfPresent(object, "monthsSinceUpdate", monthsSinceUpdate);
    return object;
}

CLIVersionsPayload::CLIVersionsPayload(const ITunesApp& app, std::string platformWord, std::string storefront,
                                       const std::vector<VersionEntry>& releases, const MaintenanceHealth& health,
                                       std::int64_t limit, Date now)
    : trackId(app.trackId)
    , name(app.trackName)
    , platform(std::move(platformWord))
    , country(std::move(storefront))
    , total(static_cast<std::int64_t>(releases.size()))
    , capped(total >= kReleaseCap)
    , maintenance(health)
    , medianDaysBetweenReleases(medianGapDays(releases))
    , count(std::min(total, limit))
{
    if (!releases.empty()) {
        // Days of the user's calendar from the release day to today; a release dated after now (the
        // clock went back) was released today.
        daysSinceLastRelease = std::max<std::int64_t>(0, calendarDaysBetween(releases.front().releaseDate, now));
    }
    for (std::int64_t i = 0; i < count; ++i) {
        versions.emplace_back(releases[static_cast<std::size_t>(i)]);
    }
}

std::optional<std::int64_t> CLIVersionsPayload::medianGapDays(const std::vector<VersionEntry>& releases)
{
    if (releases.size() < 2) {
        return std::nullopt;
    }
    std::vector<double> gaps;
    for (std::size_t i = 0; i + 1 < releases.size(); ++i) {
        gaps.push_back(releases[i].releaseDate.secondsSince(releases[i + 1].releaseDate) / kSecondsPerDay);
    }
    std::sort(gaps.begin(), gaps.end());
    const std::size_t middle = gaps.size() / 2;
    const double median = gaps.size() % 2 == 1 ? gaps[middle] : (gaps[middle - 1] + gaps[middle]) / 2.0;
    return static_cast<std::int64_t>(std::round(median));
}

nlohmann::json CLIVersionsPayload::toJson() const
{
    nlohmann::json object = {{"trackId", trackId},
                             {"name", name},
                             {"platform", platform},
                             {"country", country},
                             {"total", total},
                             {"capped", capped},
                             {"maintenance", maintenance.toJson()},
                             {"count", count},
                             {"versions", CLICommands::jsonArray(versions)}};
    CLICommands::setIfPresent(object, "daysSinceLastRelease", daysSinceLastRelease);
    CLICommands::setIfPresent(object, "medianDaysBetweenReleases", medianDaysBetweenReleases);
    return object;
}

std::string CLIVersionsPayload::text(const CLIVersionsPayload& payload, const std::vector<VersionEntry>& listed)
{
    std::vector<std::string> lines = {CLICommands::terminalLine(payload.name),
                                      payload.platform + ", " + payload.country, "",
                                      versionsLine("Maintenance", payload.maintenance.summary)};
    if (const auto days = payload.daysSinceLastRelease) {
        lines.push_back(versionsLine("Last release", std::to_string(*days) + (*days == 1 ? " day" : " days") + " ago"));
    }
    if (const auto gap = payload.medianDaysBetweenReleases) {
        lines.push_back(versionsLine("Usual gap", std::to_string(*gap) + " days between releases"));
    }
    lines.push_back(
        versionsLine("Releases", std::to_string(payload.total) +
                                     (payload.capped ? " returned (Apple's limit; older ones exist)" : "")));
    for (const auto& release : listed) {
        lines.emplace_back();
        lines.push_back(CLICommands::terminalLine(release.version) + "  " +
                        CLIAppDetail::dateText(release.releaseDate));
        if (!release.releaseNotes) {
            continue;
        }
        const auto notes =
            CLICommands::wrap(CLICommands::terminalSafe(UnicodeText::trimmed(*release.releaseNotes)), kNotesWidth);
        for (std::size_t i = 0; i < notes.size() && i < kNotesLines; ++i) {
            lines.push_back("  " + notes[i]);
        }
    }
    return CLICommands::joined(lines);
}

} // namespace korvane
