#include "services/ReviewExporter.h"

#include "models/CsvText.h"
#include "models/JsonText.h"
#include "models/MarkdownText.h"
#include "models/RecordRules.h"
#include "models/UnicodeText.h"
#include "models/UserLocale.h"

#include <nlohmann/json.hpp>
#include <utility>

namespace korvane::ReviewExporter {

namespace {

/// A store text on a line of its own or in a heading: one line, and its markup shown as written.
std::string lineOf(std::string_view text)
{
    return MarkdownText::escaped(UnicodeText::onOneLine(text));
}

std::string ratingLine(const AppReview& review)
{
    std::string line = AppReview::stars(review.rating) + " \u2014 " + lineOf(review.userName);
    if (review.date) {
        line += " \u2014 " + UserLocale::abbreviatedDate(*review.date);
    }
    if (review.isEdited) {
        line += " (edited)";
    }
    return line;
}

/// Every line of the response quoted, the first after the bold label, its markup shown as written.
std::string quotedResponse(std::string_view unescaped)
{
    const std::string escaped = MarkdownText::escaped(unescaped);
    std::string_view response = escaped;
    std::string text = "> **Developer response:** ";
    while (!response.empty()) {
        if (const std::size_t length = UnicodeText::lineBreakLength(response)) {
            // A carriage return alone or a Unicode separator ends a line too; each line stays quoted.
            text += "\n> ";
            response.remove_prefix(response.starts_with("\r\n") ? 2 : length);
            continue;
        }
        text += response.front();
        response.remove_prefix(1);
    }
    return text;
}

/// A JSON string as the platform's encoder writes it: "/" escaped too. Throws for text that is not UTF-8.
std::string jsonString(const std::string& value)
{
    const std::string plain =
        withEscapedControls(nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict));
    std::string escaped;
    escaped.reserve(plain.size());
    for (const char c : plain) {
        if (c == '/') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

/// The members of one review in sorted key order, with their JSON values.
std::vector<std::pair<std::string, std::string>> jsonMembers(const AppReview& review)
{
    std::vector<std::pair<std::string, std::string>> members;
    members.emplace_back("author", jsonString(review.userName));
    if (review.date) {
        members.emplace_back("date", jsonString(formatIso8601(*review.date)));
    }
    if (review.developerResponse) {
        members.emplace_back("developerResponse", jsonString(*review.developerResponse));
    }
    members.emplace_back("isEdited", review.isEdited ? "true" : "false");
    members.emplace_back("rating", std::to_string(review.rating));
    members.emplace_back("review", jsonString(review.body));
    members.emplace_back("title", jsonString(review.title));
    return members;
}

} // namespace

std::string markdown(const std::vector<AppReview>& reviews, const std::string& appName, int headingLevel)
{
    // A heading and the line under it are one line each, whatever the store's texts hold.
    std::vector<std::string> lines = {"# " + lineOf(appName) + " \u2014 Reviews", "",
                                      std::to_string(reviews.size()) + " reviews exported.", ""};
    const std::string marks(headingLevel >= 3 ? static_cast<std::size_t>(headingLevel) : 2, '#');
    for (const AppReview& review : reviews) {
        const std::string title = lineOf(review.title);
        lines.push_back(marks + " " + (title.empty() ? "(no title)" : title));
        lines.push_back(ratingLine(review));
        lines.emplace_back();
        lines.push_back(MarkdownText::escaped(review.body));
        if (review.developerResponse && !review.developerResponse->empty()) {
            lines.emplace_back();
            lines.push_back(quotedResponse(*review.developerResponse));
        }
        lines.emplace_back();
    }
    return RecordRules::joined(lines, "\n");
}

std::string csv(const std::vector<AppReview>& reviews)
{
    std::vector<std::string> lines = {"rating,title,author,date,edited,review,developerResponse"};
    for (const AppReview& review : reviews) {
        lines.push_back(CsvText::line(
            {std::to_string(review.rating), CsvText::field(review.title), CsvText::field(review.userName),
             review.date ? formatIso8601(*review.date) : std::string(), review.isEdited ? "yes" : "no",
             CsvText::field(review.body), CsvText::field(review.developerResponse.value_or(std::string()))}));
    }
    return RecordRules::joined(lines, "\n");
}

std::string json(const std::vector<AppReview>& reviews)
{
    if (reviews.empty()) {
        return "[]";
    }
    try {
        std::vector<std::string> objects;
        for (const AppReview& review : reviews) {
            std::vector<std::string> members;
            for (const auto& [key, value] : jsonMembers(review)) {
                members.push_back("    \"" + key + "\" : " + value);
            }
            objects.push_back("  {\n" + RecordRules::joined(members, ",\n") + "\n  }");
        }
        return "[\n" + RecordRules::joined(objects, ",\n") + "\n]";
    } catch (const nlohmann::json::exception&) {
        return "[]";
    }
}

} // namespace korvane::ReviewExporter
