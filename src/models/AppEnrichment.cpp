/*
 * Words the extra facts about an app for display: the processors and features it supports, its
 * chart rank, and an identity for each version. Facts that are not known are left out of the texts
 * rather than reported as missing.
 */
#include "models/AppEnrichment.h"

#include <cctype>
#include <charconv>

namespace korvane {

std::optional<std::string> PlatformInfo::architectureText() const
{
    // Comparing with true makes an unset flag count as a no, so neither processor is claimed
    // without being told.
    const bool silicon = runsOnAppleSilicon == true;
    const bool intel = runsOnIntel == true;
    const bool rosetta = requiresRosetta == true;
    if (silicon && intel) {
        return rosetta ? "Apple silicon (via Rosetta) and Intel" : "Apple silicon and Intel";
    }
    // Rosetta is not mentioned here: the flag changes the text only where Intel is supported.
    if (silicon) {
        return "Apple silicon only";
    }
    if (intel) {
        return rosetta ? "Intel only — needs Rosetta" : "Intel only";
    }
    return std::nullopt;
}

std::vector<std::string> PlatformInfo::featureList() const
{
    // Pointers to the members avoid copying them, and the order here is the order of the names
    // returned.
    const std::pair<const std::optional<bool>*, const char*> features[] = {
        {&isGameCenterEnabled, "Game Center"},     {&supportsGameController, "Game controller"},
        {&hasSafariExtension, "Safari extension"}, {&isSiriSupported, "Siri"},
        {&isAppleWatchSupported, "Apple Watch"},   {&isXROSCompatible, "Apple Vision Pro"},
    };
    std::vector<std::string> out;
    for (const auto& [flag, name] : features) {
        if (*flag == true) {
            out.emplace_back(name);
        }
    }
    return out;
}

std::string ChartPosition::rankText() const
{
    std::string text = "#" + std::to_string(position);
    if (genreName && !genreName->empty()) {
        text += " in " + *genreName;
    }
    return text;
}

std::string ChartPosition::chartName() const
{
    std::string title;
    if (chart == "top-free") {
        title = "Top Free";
    } else if (chart == "top-paid") {
        title = "Top Paid";
    } else if (chart == "top-grossing") {
        title = "Top Grossing";
    } else {
        // A chart without a title of its own gets one from its key: "top-new-apps" becomes "Top
        // New Apps".
        bool wordStart = true;
        for (const char c : chart) {
            const char letter = c == '-' ? ' ' : c;
            // `toupper` and `tolower` are undefined for negative values, which a plain char may
            // hold.
            const auto u = static_cast<unsigned char>(letter);
            title += static_cast<char>(wordStart ? std::toupper(u) : std::tolower(u));
            wordStart = letter == ' ';
        }
    }
    if (genreName && !genreName->empty()) {
        title += " in " + *genreName;
    }
    return title + " — position " + std::to_string(position);
}

std::string VersionEntry::id() const
{
    // The shortest text that reads back as the same double; whole numbers keep a ".0".
    char buffer[400];
    // Fixed notation can take over three hundred characters for extreme doubles; the buffer has
    // room for them.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, releaseDate.unixTime(), std::chars_format::fixed);
    std::string seconds(buffer, result.ptr);
    // 1700000000 becomes "1700000000.0", so version "2.1" gives "2.1-1700000000.0". The "n" keeps
    // "inf" and "nan" as they are.
    if (seconds.find_first_of(".eEn") == std::string::npos) {
        seconds += ".0";
    }
    return version + "-" + seconds;
}

} // namespace korvane
