#include "cli/CLIReviewsPayload.h"

#include "cli/CLIFormat.h"
#include "cli/CLIHelp.h"
#include "cli/CLIJson.h"
#include "models/AppReview.h"

#include <algorithm>

namespace korvane {

namespace {

using CLICommands::terminalLine;

std::string headline(const CLIReview& review)
{
    std::string line = AppReview::stars(review.rating) + "  " + terminalLine(review.title);
    if (review.appVersion) {
        line += "  [v" + terminalLine(*review.appVersion) + "]";
    }
    if (review.edited) {
        line += " (edited)";
    }
    return line;
}

void appendWrapped(std::vector<std::string>& lines, const std::string& text, int width, const std::string& indent)
{
    for (const auto& line : CLICommands::wrap(CLICommands::terminalSafe(text), width)) {
        lines.push_back(indent + line);
    }
}

std::string nothingReturned(const std::vector<CLIReviewsPayload::Storefront>& groups, std::int64_t fetched,
                            const std::vector<std::string>& unavailable)
{
    std::string text;
    if (fetched > 0) {
        text = "None of the " + std::to_string(fetched) + " reviews read match that filter.";
    } else {
        text = std::string("No reviews published for this app in ") +
               (groups.size() == 1 ? "this storefront" : "any of those storefronts") + ".";
    }
    if (!unavailable.empty()) {
        text += "\n" + CLICommands::joined(unavailable, ", ") + " could not be read.";
    }
    return text;
}

std::string trimmedLineBreaks(std::string text)
{
    const auto first = text.find_first_not_of('\n');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of('\n') - first + 1);
}

} // namespace

nlohmann::json CLIReview::toJson() const
{
    nlohmann::json object = {{"id", id},         {"country", country}, {"title", title},  {"body", body},
                             {"rating", rating}, {"author", author},   {"edited", edited}};
    CLICommands::setIfPresent(object, "date", date);
    CLICommands::setIfPresent(object, "developerResponse", developerResponse);
    CLICommands::setIfPresent(object, "developerResponseDate", developerResponseDate);
    CLICommands::setIfPresent(object, "appVersion", appVersion);
    return object;
}

std::vector<std::string> CLIReview::text(const std::vector<CLIReview>& reviews)
{
    std::vector<std::string> lines;
    for (const auto& review : reviews) {
        lines.push_back(headline(review));
        std::string byline = "  " + terminalLine(review.author);
        if (review.date) {
            byline += ", " + terminalLine(review.date->substr(0, 10));
        }
        lines.push_back(byline);
        appendWrapped(lines, review.body, 76, "  ");
        if (review.developerResponse) {
            lines.emplace_back("  Developer:");
            appendWrapped(lines, *review.developerResponse, 74, "    ");
        }
        lines.emplace_back();
    }
    return lines;
}

nlohmann::json CLIReviewsPayload::Storefront::toJson() const
{
    return {{"country", country}, {"fetched", fetched}, {"count", count}, {"reviews", CLICommands::jsonArray(reviews)}};
}

nlohmann::json CLIReviewsPayload::toJson() const
{
    nlohmann::json object = {{"trackId", trackId},         {"platform", platform}, {"countries", countries},
                             {"unavailable", unavailable}, {"fetched", fetched},   {"count", count}};
    if (!feedEmpty.empty()) {
        object["feedEmpty"] = feedEmpty;
    }
    if (reviews) {
        object["reviews"] = CLICommands::jsonArray(*reviews);
    }
    if (storefronts) {
        object["storefronts"] = CLICommands::jsonArray(*storefronts);
    }
    return object;
}

std::string CLIReviewsPayload::text(const std::vector<Storefront>& groups, std::int64_t fetched,
                                    const std::vector<std::string>& unavailable,
                                    const std::vector<std::string>& feedEmpty)
{
    std::int64_t returned = 0;
    for (const auto& group : groups) {
        returned += static_cast<std::int64_t>(group.reviews.size());
    }
    if (returned == 0) {
        return nothingReturned(groups, fetched, unavailable);
    }
    std::vector<std::string> lines;
    lines.push_back(returned == fetched ? std::to_string(returned) + " review" + (returned == 1 ? "" : "s")
                                        : std::to_string(returned) + " of " + std::to_string(fetched) + " reviews");
    if (!feedEmpty.empty()) {
        lines.push_back("Apple's recent-reviews feed was empty for " + CLICommands::joined(feedEmpty, ", ") +
                        "; those came from the default source, without versions.");
    }
    if (!unavailable.empty()) {
        lines.push_back("Not read: " + CLICommands::joined(unavailable, ", "));
    }
    lines.emplace_back();
    for (const auto& group : groups) {
        if (group.reviews.empty()) {
            continue;
        }
        if (groups.size() >= 2) {
            lines.push_back("\xE2\x80\x94 " + CLICommands::upperCasedCode(group.country) + " (" +
                            std::to_string(group.reviews.size()) + " of " + std::to_string(group.fetched) +
                            ") \xE2\x80\x94");
            lines.emplace_back();
        }
        const auto reviewLines = CLIReview::text(group.reviews);
        lines.insert(lines.end(), reviewLines.begin(), reviewLines.end());
    }
    return trimmedLineBreaks(CLICommands::joined(lines));
}

} // namespace korvane
