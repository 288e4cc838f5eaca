#include "cli/CLIScreenshotsPayload.h"

#include "cli/CLIFormat.h"
#include "cli/CLIJson.h"
#include "cli/CLISearchCommandLine.h"
#include "services/ArtworkAddress.h"

#include <nlohmann/json.hpp>

namespace korvane {

namespace {

constexpr std::size_t kStemLength = 40;

// Always single quotes, so that a shell reads the address back unchanged whatever it holds.
std::string singleQuoted(std::string_view value)
{
    std::string out = "'";
    for (const char c : value) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

bool isAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::string noneText(const CLIScreenshotsPayload& payload)
{
    const std::string display = CLIScreenshotsPayload::displayName(payload.platform);
    const std::string name = CLICommands::terminalLine(payload.name);
    std::string text = "No " + display + " screenshots for " + name + " in the " + payload.country + " storefront.";
    if (payload.otherPlatforms) {
        std::vector<std::string> pointers;
        for (const auto& platform : *payload.otherPlatforms) {
            pointers.push_back("--platform " + platform);
        }
        text += "\nIt has some for: " + CLICommands::joined(pointers, ", ");
    }
    if (payload.macApp && payload.platform != "mac") {
        text += "\nThis ID is the Mac app. An " + display +
                " version, if there is one, has its own ID: korvane search " + CLICommands::quotedWord(name) +
                " --platform " + payload.platform;
    }
    return text;
}

} // namespace

nlohmann::json CLIScreenshotsPayload::Shot::toJson() const
{
    return {{"index", index}, {"url", url}, {"filename", filename}};
}

nlohmann::json CLIScreenshotsPayload::toJson() const
{
    nlohmann::json object = {{"trackId", trackId},   {"name", name},
                             {"platform", platform}, {"country", country},
                             {"source", source},     {"macApp", macApp},
                             {"count", count},       {"screenshots", CLICommands::jsonArray(screenshots)}};
    CLICommands::setIfPresent(object, "otherPlatforms", otherPlatforms);
    return object;
}

std::string CLIScreenshotsPayload::text(const CLIScreenshotsPayload& payload)
{
    if (payload.screenshots.empty()) {
        return noneText(payload);
    }
    std::vector<std::string> lines = {std::to_string(payload.count) + " " + displayName(payload.platform) +
                                      " screenshot" + (payload.count == 1 ? "" : "s") + " for " +
                                      CLICommands::terminalLine(payload.name) + " (" + payload.country + ")"};
    if (payload.source == "store-page") {
        lines.emplace_back("Read from the App Store page: Apple's search API listed none for this app.");
    }
    lines.emplace_back();
    for (const auto& shot : payload.screenshots) {
        lines.push_back("curl -sL -o " + shot.filename + " " + singleQuoted(CLICommands::terminalLine(shot.url)));
    }
    return CLICommands::joined(lines);
}

std::string CLIScreenshotsPayload::fullSizeURL(const std::string& url)
{
    // The size-and-format tail holds no "/" after its first character, so only the last one can start it.
    const auto slash = url.rfind('/');
    const auto segment = slash == std::string::npos ? std::nullopt : sizeSegmentAt(url, slash);
    if (!segment) {
        return url;
    }
    const auto extension = std::string_view(url).substr(segment->start + segment->length);
    const bool lettersOnly = !extension.empty() && std::all_of(extension.begin(), extension.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    return lettersOnly ? url.substr(0, slash) + "/9999x9999bb.jpg" : url;
}

std::string CLIScreenshotsPayload::fileStem(std::string_view name, std::int64_t trackId)
{
    std::string stem;
    bool inRun = false;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (isAsciiAlnum(c)) {
            if (!inRun && !stem.empty()) {
                stem += '-';
            }
            stem += c;
            inRun = true;
        } else {
            inRun = false;
        }
    }
    stem.resize(std::min(stem.size(), kStemLength));
    const auto first = stem.find_first_not_of('-');
    if (first == std::string::npos) {
        return std::to_string(trackId);
    }
    return stem.substr(first, stem.find_last_not_of('-') - first + 1);
}

std::string CLIScreenshotsPayload::displayName(const std::string& platform)
{
    if (platform == "mac") {
        return "Mac";
    }
    if (platform == "iphone") {
        return "iPhone";
    }
    if (platform == "ipad") {
        return "iPad";
    }
    return platform;
}

} // namespace korvane
