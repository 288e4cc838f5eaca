#include "services/ReviewExporter.h"

#include "models/RecordRules.h"
#include "models/UserLocale.h"

namespace korvane::ReviewExporter {

namespace {

std::string ratingLine(const AppReview& review)
{
    std::string line = AppReview::stars(review.rating) + " \u2014 " + review.userName;
    if (review.date) {
        line += " \u2014 " + UserLocale::abbreviatedDate(*review.date);
    }
    if (review.isEdited) {
        line += " (edited)";
    }
    return line;
}

/// Every line of the response quoted, the first after the bold label.
std::string quotedResponse(const std::string& response)
{
    std::string text = "> **Developer response:** ";
    for (const char c : response) {
        text += c;
        if (c == '\n') {
            text += "> ";
        }
    }
    return text;
}

} // namespace

std::string markdown(const std::vector<AppReview>& reviews, const std::string& appName, int headingLevel)
{
    std::vector<std::string> lines = {"# " + appName + " \u2014 Reviews", "",
                                      std::to_string(reviews.size()) + " reviews exported.", ""};
    const std::string marks(headingLevel >= 3 ? static_cast<std::size_t>(headingLevel) : 2, '#');
    for (const AppReview& review : reviews) {
        lines.push_back(marks + " " + (review.title.empty() ? "(no title)" : review.title));
        lines.push_back(ratingLine(review));
        lines.emplace_back();
        lines.push_back(review.body);
        if (review.developerResponse && !review.developerResponse->empty()) {
            lines.emplace_back();
            lines.push_back(quotedResponse(*review.developerResponse));
        }
        lines.emplace_back();
    }
    return RecordRules::joined(lines, "\n");
}

} // namespace korvane::ReviewExporter
