#pragma once

#include "models/AppReview.h"

#include <string>
#include <vector>

namespace korvane::ReviewExporter {

/// The reviews as a Markdown document: a title, the count of reviews, then one heading per review
/// ("##", or as many "#" as `headingLevel` from 3 on) with its stars, author, date, body and the
/// developer's response quoted. Four lines always come before the first review; the text ends with
/// one line feed. Dates are in the user's locale and time zone.
std::string markdown(const std::vector<AppReview>& reviews, const std::string& appName, int headingLevel);

/// A header line and one record per review, dates in UTC; no line feed after the last record.
std::string csv(const std::vector<AppReview>& reviews);

/// A pretty-printed array of {author, date, developerResponse, isEdited, rating, review, title}
/// objects, keys sorted, " : " between key and value, "/" escaped, dates in UTC; "date" and
/// "developerResponse" are left out when the review has none. "[]" when a text is not UTF-8.
std::string json(const std::vector<AppReview>& reviews);

} // namespace korvane::ReviewExporter
