#pragma once

#include "services/AppReportExporter.h"

#include <string>

namespace korvane::test {

/// The moment the report fixtures are exported at: 2025-01-05 15:04:00 UTC.
inline constexpr Date kReportExportedAt = Date::fromUnixTime(1736089440);

/// A Mac app with every part of a report filled, and store texts that need escaping in HTML and
/// Markdown-looking text that must show as written.
AppReportExporter::Input fullReportInput();

/// An app record with a name and nothing else: no developer, enrichment, maintenance or prices.
AppReportExporter::Input bareReportInput();

/// A review with these texts and rating; no date, no edit, no response.
AppReview review(std::string title, std::string body, int rating, std::string userName);

} // namespace korvane::test
