#include "cli/CLIAppDetail.h"

#include "cli/CLIJson.h"
#include "models/UserLocale.h"

#include <memory>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace korvane {

CLIVersionEntry::CLIVersionEntry(const VersionEntry& entry)
    : version(entry.version)
    , releaseDate(CLICommands::timestampText(entry.releaseDate))
    , releaseNotes(entry.releaseNotes)
{}

nlohmann::json CLIVersionEntry::toJson() const
{
    nlohmann::json object = {{"version", version}};
    CLICommands::setIfPresent(object, "releaseDate", releaseDate);
    CLICommands::setIfPresent(object, "releaseNotes", releaseNotes);
    return object;
}

CLIAppDetail::CLIAppDetail(CLIAppSummary summary, std::string storefront, std::string platformWord)
    : app(std::move(summary))
    , country(std::move(storefront))
    , platform(std::move(platformWord))
{}

nlohmann::json CLIAppDetail::toJson() const
{
    nlohmann::json object = {{"app", app.toJson()}, {"country", country}, {"platform", platform}};
    using CLICommands::setIfPresent;
    setIfPresent(object, "description", description);
    setIfPresent(object, "releaseNotes", releaseNotes);
    setIfPresent(object, "architecture", architecture);
    setIfPresent(object, "requirements", requirements);
    setIfPresent(object, "deviceFamilies", deviceFamilies);
    setIfPresent(object, "editorialBadge", editorialBadge);
    setIfPresent(object, "tagline", tagline);
    setIfPresent(object, "chartPosition", chartPosition);
    setIfPresent(object, "ratingHistogram", ratingHistogram);
    setIfPresent(object, "inAppPurchases", inAppPurchases);
    if (recentVersions) {
        object["recentVersions"] = CLICommands::jsonArray(*recentVersions);
    }
    return object;
}

std::string CLIAppDetail::dateText(Date date)
{
    const std::string locale = UserLocale::identifier();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createInstanceForSkeleton("yMMMd", icu::Locale::createFromName(locale.c_str()), status));
    if (U_FAILURE(status) || !format) {
        return CLICommands::dayText(date);
    }
    // The zone is read from TZ on every call, like the rest of the command line's local days.
    format->adoptTimeZone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString text;
    format->format(date.unixTime() * 1000.0, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace korvane
