/*
 * Writes a list of reviews as Markdown, CSV or JSON text. Markdown and CSV collect their lines in
 * a vector and join them at the end, while JSON is assembled by hand from members whose values are
 * already encoded. CSV and JSON share the ISO 8601 date form, and Markdown uses the user's locale
 * instead.
 */
#include "models/ReviewExporter.h"

#include "models/CsvText.h"
#include "models/UserLocale.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

namespace korvane::ReviewExporter {

namespace {

// Puts line feeds between entries only, so a final line feed in the output needs an empty last
// entry.
std::string joinedLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += (i == 0 ? "" : "\n") + lines[i];
    }
    return text;
}

/// Every line of the response behind "> ", the first after the bold label.
std::string quotedResponse(const std::string& response)
{
    std::string quoted = "> **Developer response:** ";
    for (const char c : response) {
        quoted += c;
        // The marker is repeated after each line feed so that later lines stay inside the quote:
        // "a\nb" ends as "a", then "> b".
        if (c == '\n') {
            quoted += "> ";
        }
    }
    return quoted;
}

std::string ratingLine(const AppReview& review)
{
    std::string line = starsText(review.rating) + " — " + review.userName;
    if (review.date) {
        line += " — " + UserLocale::abbreviatedDate(*review.date);
    }
    if (review.isEdited) {
        line += " (edited)";
    }
    return line;
}

/// A JSON string as the platform's encoder writes it: "/" escaped too.
std::string jsonString(const std::string& value)
{
    // Strict handling throws on text that is not UTF-8, and json() relies on that exception to
    // stop.
    const std::string plain = nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    std::string escaped;
    escaped.reserve(plain.size());
    for (const char c : plain) {
        // The dump leaves "/" bare, so one added backslash is enough: "a/b" becomes "a\/b".
        if (c == '/') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

/// The members of one review in sorted key order, as JSON values.
std::vector<std::pair<std::string, std::string>> jsonMembers(const AppReview& review)
{
    // The order of these calls is the key order in the output, as nothing sorts later; a new
    // member has to be inserted at its alphabetical place. Each value is finished JSON text, which
    // is why the flag and the rating carry no quotes.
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

std::string starsText(int rating)
{
    // A rating of 7 draws five filled stars and -1 draws five hollow ones.
    const int filled = std::clamp(rating, 0, 5);
    std::string stars;
    for (int i = 0; i < 5; ++i) {
        stars += i < filled ? "★" : "☆";
    }
    return stars;
}

std::string markdown(const std::vector<AppReview>& reviews, const std::string& appName, int headingLevel)
{
    std::vector<std::string> lines = {"# " + appName + " — Reviews", "",
                                      std::to_string(reviews.size()) + " reviews exported.", ""};
    // The level is converted to an unsigned count only once it is known to be 3 or more, so zero
    // or a negative level cannot turn into a huge length.
    const std::string marks(headingLevel >= 3 ? static_cast<std::size_t>(headingLevel) : 2, '#');
    for (const AppReview& review : reviews) {
        lines.push_back(marks + " " + (review.title.empty() ? std::string("(no title)") : review.title));
        lines.push_back(ratingLine(review));
        lines.emplace_back();
        lines.push_back(review.body);
        // An empty response is treated like an absent one here, whereas json() writes it as an
        // empty string.
        if (review.developerResponse && !review.developerResponse->empty()) {
            lines.emplace_back();
            lines.push_back(quotedResponse(*review.developerResponse));
        }
        // Separates this block from the next; after the last review it produces the closing line
        // feed. With no reviews, the empty entry after the count does the same.
        lines.emplace_back();
    }
    return joinedLines(lines);
}

std::string csv(const std::vector<AppReview>& reviews)
{
    std::vector<std::string> lines = {"rating,title,author,date,edited,review,developerResponse"};
    for (const AppReview& review : reviews) {
        // Free text goes through CsvText::field, while numbers, dates and yes/no are passed as
        // they are. A missing date or response still takes up its column, keeping the record
        // aligned with the header.
        lines.push_back(CsvText::line(
            {std::to_string(review.rating), CsvText::field(review.title), CsvText::field(review.userName),
             review.date ? formatIso8601(*review.date) : std::string(), review.isEdited ? "yes" : "no",
             CsvText::field(review.body), CsvText::field(review.developerResponse.value_or(std::string()))}));
    }
    return joinedLines(lines);
}

std::string json(const std::vector<AppReview>& reviews)
{
    // The loop below would give an empty list a line break between its brackets.
    if (reviews.empty()) {
        return "[]";
    }
    // The text is local to this block, so a failure midway returns no half-written array.
    try {
        std::string text = "[\n";
        for (std::size_t i = 0; i < reviews.size(); ++i) {
            text += "  {\n";
            const auto members = jsonMembers(reviews[i]);
            for (std::size_t m = 0; m < members.size(); ++m) {
                // The comma depends on the position in this review's own member list, whose length
                // varies with the optional date and response.
                text +=
                    "    \"" + members[m].first + "\" : " + members[m].second + (m + 1 < members.size() ? ",\n" : "\n");
            }
            text += i + 1 < reviews.size() ? "  },\n" : "  }\n";
        }
        return text + "]";
    } catch (const nlohmann::json::exception&) {
        // A text that is not UTF-8 cannot be written as JSON.
        return "[]";
    }
}

} // namespace korvane::ReviewExporter
