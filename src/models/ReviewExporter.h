#pragma once

#include "models/AppReview.h"

#include <string>
#include <vector>

namespace korvane {

/// The texts a list of reviews is exported as. Each writer takes the reviews in the order to write
/// them and sorts, filters and de-duplicates nothing. Lines end in a line feed.
namespace ReviewExporter {

/// "# <app> — Reviews", an empty line, "<n> reviews exported.", an empty line, then one block per
/// review headed at `headingLevel` (3 or more marks; any lower level gives "##"). Dates are in the
/// user's locale and time zone. Ends with one line feed.
std::string markdown(const std::vector<AppReview>& reviews, const std::string& appName, int headingLevel);

/// A header line and one record per review; dates in UTC; no line feed after the last record.
std::string csv(const std::vector<AppReview>& reviews);

/// A pretty-printed array of {author, date, developerResponse, isEdited, rating, review, title}
/// objects with sorted keys, "/" escaped, dates in UTC; "date" and "developerResponse" are left out
/// when the review has none.
std::string json(const std::vector<AppReview>& reviews);

/// "★★★★☆": a rating as five stars, filled ones first; ratings outside 0 to 5 are clamped.
std::string starsText(int rating);

} // namespace ReviewExporter

} // namespace korvane
