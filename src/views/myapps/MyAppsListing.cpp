/*
 * Derives what the My Apps list shows from the owned apps and the current choices, keeping no
 * state between calls. Apps pass through visibleApps, which filters and then sorts them, and on to
 * rows, which adds section headings but never re-sorts the apps, so its input must already be in
 * order. The other functions turn counts, scan results, paths and enum cases into translated text.
 */
#include "views/myapps/MyAppsListing.h"

#include "app/DesktopTexts.h"
#include "app/ShownText.h"
#include "components/Formatters.h"
#include "models/UserLocale.h"

#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <map>
#include <pwd.h>
#include <unistd.h>

namespace korvane {

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

} // namespace

// The prefixes keep the kinds apart, as in "header:Games" and "app:42". The id rests on the title
// or the app's id and not on the position, so a row keeps it when the list is rebuilt. The
// banner's id is fixed, which leaves room for one banner in a list.
QString MyAppsRow::id() const
{
    if (kind == Kind::header) {
        return QStringLiteral("header:") + title;
    }
    if (kind == Kind::banner) {
        return QStringLiteral("banner");
    }
    return QStringLiteral("app:") + QString::number(app.id.value);
}

std::vector<OwnedApp> MyAppsListing::visibleApps(const std::vector<OwnedApp>& owned, const OwnedFilters& filters,
                                                 const QString& search, OwnedSort sort)
{
    return sortOwnedApps(sort, filters.apply(owned, search.toStdString()));
}

int MyAppsListing::updatableCount(const std::vector<OwnedApp>& owned)
{
    return static_cast<int>(
        std::count_if(owned.begin(), owned.end(), [](const OwnedApp& app) { return app.hasUpdate(); }));
}

// Names are compared exactly, so "Acme" and "ACME" both stay. Apps without a seller add nothing,
// and names that the locale ranks as equal keep the order in which they were first met.
std::vector<std::string> MyAppsListing::developers(const std::vector<OwnedApp>& owned)
{
    std::vector<std::string> names;
    for (const OwnedApp& app : owned) {
        if (app.sellerName && std::find(names.begin(), names.end(), *app.sellerName) == names.end()) {
            names.push_back(*app.sellerName);
        }
    }
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return UserLocale::localizedStandardCompare(a, b) < 0;
    });
    return names;
}

// A stored text that names no grouping falls back to an ungrouped list.
OwnedGrouping MyAppsListing::grouping(const std::string& stored)
{
    return ownedGroupingFromRaw(stored).value_or(OwnedGrouping::none);
}

// With A and C in Games and B in Utilities, visible order A, B, C gives: header Games (2), A, C,
// header Utilities (1), B, provided headingOrder puts Games first.
std::vector<MyAppsRow> MyAppsListing::rows(const std::vector<OwnedApp>& visible, OwnedGrouping grouping)
{
    std::vector<MyAppsRow> rows;
    if (grouping == OwnedGrouping::none) {
        rows.reserve(visible.size());
        for (const OwnedApp& app : visible) {
            rows.push_back({MyAppsRow::Kind::app, {}, 0, app});
        }
        return rows;
    }
    // Headings are gathered in visible order; each section keeps the order of the sort.
    std::map<std::string, std::vector<const OwnedApp*>> sections;
    // Apps for which groupTitle has no answer share the section under the empty string. The
    // sections hold pointers into visible, which stays unchanged until the rows are copied out.
    for (const OwnedApp& app : visible) {
        sections[groupTitle(grouping, app).value_or(std::string())].push_back(&app);
    }
    // Pointers to the map's entries are sorted rather than the entries, whose keys cannot move.
    // The stable sort leaves headings that headingOrder ranks equal in the map's key order.
    std::vector<const std::pair<const std::string, std::vector<const OwnedApp*>>*> ordered;
    for (const auto& section : sections) {
        ordered.push_back(&section);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto* a, const auto* b) { return headingOrder(a->first, b->first); });
    // One row per app and one per heading, so three apps in two sections need exactly 5.
    rows.reserve(visible.size() + ordered.size());
    for (const auto* section : ordered) {
        rows.push_back(
            {MyAppsRow::Kind::header, ShownText::from(section->first), static_cast<int>(section->second.size()), {}});
        for (const OwnedApp* app : section->second) {
            rows.push_back({MyAppsRow::Kind::app, {}, 0, *app});
        }
    }
    return rows;
}

QString MyAppsListing::statusLine(const std::vector<OwnedApp>& owned, const MyAppsActivity& activity, Date now)
{
    // A progress text replaces the whole line, even when no app is owned yet.
    if (activity.progress) {
        return QString::fromStdString(*activity.progress);
    }
    if (owned.empty()) {
        return {};
    }
    // The total is always the first part; the installed and updatable counts join only when above
    // zero.
    QStringList parts{(owned.size() == 1 ? tr("%1 app") : tr("%1 apps")).arg(owned.size())};
    const auto installed =
        std::count_if(owned.begin(), owned.end(), [](const OwnedApp& app) { return app.installedPath.has_value(); });
    if (installed > 0) {
        parts << DesktopTexts::installedCount(installed);
    }
    if (const int updatable = updatableCount(owned); updatable > 0) {
        parts << tr("%1 updatable").arg(updatable);
    }
    // A running check hides the time of the last one. With neither, the line ends after the
    // counts.
    if (activity.isCheckingUpdates) {
        parts << QStringLiteral("checking for updates…");
    } else if (activity.lastUpdateCheck) {
        // A check stamped ahead of the clock reads as made now.
        const Date checked = noLaterThan(*activity.lastUpdateCheck, now);
        // The month and day alone: a day of another year is written the same way.
        const QString when =
            Formatters::sameDay(checked, now) ? Formatters::shortTime(checked) : Formatters::monthDay(checked, checked);
        // A check that some storefronts did not answer names what it left out beside its time.
        parts << (activity.uncheckedApps == 0
                      ? tr("checked %1").arg(when)
                      : tr("checked %1 (%2 not checked)").arg(when).arg(activity.uncheckedApps));
    }
    return parts.join(kDot);
}

std::optional<QString> MyAppsListing::scanSummary(const std::optional<ScanSummary>& summary)
{
    if (!summary) {
        return std::nullopt;
    }
    QString text = QString::fromStdString(summary->message());
    static constexpr std::size_t kListed = 12;
    // Lists at most 12 items and stops sooner when there are fewer. kListed is static, so std::min
    // can take it by reference without the lambda capturing it.
    const auto listing = [](const std::vector<std::string>& items) {
        QStringList listed;
        for (std::size_t i = 0; i < std::min(kListed, items.size()); ++i) {
            listed << ShownText::lineFrom(items[i]);
        }
        return listed;
    };
    const auto& names = summary->unmatchedNames;
    if (!names.empty()) {
        const QString joined = listing(names).join(QStringLiteral(", "));
        // 15 names list 12 and end in "and 3 more"; exactly 12 have no such ending. The values go
        // into one arg() call, which fills all places in a single pass: in a chain of calls, a
        // "%2" inside an app's name would be taken for a place to fill.
        text = names.size() > kListed
                   ? tr("%1\n\nNot found on the App Store (installed from elsewhere):\n%2 \u2026and %3 more")
                         .arg(text, joined, QString::number(names.size() - kListed))
                   : tr("%1\n\nNot found on the App Store (installed from elsewhere):\n%2").arg(text, joined);
    }
    const auto& unreadable = summary->unreadable;
    if (!unreadable.empty()) {
        const QString lines = listing(unreadable).join(u'\n');
        // The text built so far goes in as %1, so this block follows the unmatched names when
        // there are any.
        text = unreadable.size() > kListed ? tr("%1\n\nCouldn't read (not scanned):\n%2\n\u2026and %3 more")
                                                 .arg(text, lines, QString::number(unreadable.size() - kListed))
                                           : tr("%1\n\nCouldn't read (not scanned):\n%2").arg(text, lines);
    }
    return text;
}

QString MyAppsListing::bannerText(int updatable)
{
    return (updatable == 1 ? tr("%1 app can be updated") : tr("%1 apps can be updated")).arg(updatable);
}

// Even a search of a single space hides the banner, since isEmpty does not trim.
bool MyAppsListing::showsBanner(int updatable, const OwnedFilters& filters, const QString& search)
{
    return updatable > 0 && filters.activeCount() == 0 && search.isEmpty();
}

// The search is named first, also when filters are active too and may be what left nothing to
// show.
QString MyAppsListing::noMatchesText(const QString& search, std::size_t ownedCount)
{
    if (!search.isEmpty()) {
        return tr("No app matches \u201C%1\u201D.").arg(search);
    }
    return ownedCount == 1 ? tr("Your 1 app doesn't match these filters.")
                           : tr("None of your %1 apps match these filters.").arg(ownedCount);
}

QString MyAppsListing::installedAtText(const OwnedApp& app, const std::string& home)
{
    if (!app.installedPath) {
        return {};
    }
    std::string shown = *app.installedPath;
    // With the home "/Users/me", "/Users/me/Apps/X.app" becomes "~/Apps/X.app". The slash test
    // leaves "/Users/meg/X.app" whole, and the length test leaves the bare home folder whole. An
    // empty home shortens nothing.
    if (!home.empty() && shown.size() > home.size() + 1 && shown.compare(0, home.size(), home) == 0 &&
        shown[home.size()] == '/') {
        shown = "~" + shown.substr(home.size());
    }
    return tr("Installed at %1").arg(QString::fromStdString(shown));
}

std::string MyAppsListing::homeFolder()
{
    // The user database's record, not $HOME, which a sandbox or a script may have moved.
    const passwd* user = getpwuid(getuid());
    // An empty result means that the home is not known, which installedAtText takes as a reason to
    // show the full path.
    if (!user || !user->pw_dir) {
        return {};
    }
    // Copied at once, because getpwuid returns storage that a later call may overwrite.
    const std::string home = user->pw_dir;
    QStringDecoder utf8(QStringDecoder::Utf8);
    // decode() converts only when its result is assigned to a QString, so this variable is needed
    // for hasError to have anything to report. A path that is not valid UTF-8 gives an empty
    // string.
    const QString decoded = utf8.decode(QByteArrayView(home.data(), static_cast<qsizetype>(home.size())));
    return utf8.hasError() ? std::string() : home;
}

// Equal counts show only the total, so 10 of 10 reads "10 apps", while 3 of 10 reads "3 of 10".
QString MyAppsListing::countText(std::size_t visible, std::size_t owned)
{
    if (visible == owned) {
        return owned == 1 ? tr("1 app") : tr("%1 apps").arg(owned);
    }
    return tr("%1 of %2").arg(visible).arg(owned);
}

// The overloads of title differ only in their enum type, which lets the filter bar's picker
// template call the same name for each filter. They have no default label, and a value outside the
// enum gives an empty string.
QString MyAppsListing::title(OwnedFilters::StatusFilter value)
{
    using enum OwnedFilters::StatusFilter;
    switch (value) {
    case all:
        return tr("Any status");
    case updates:
        return tr("Update available");
    case installed:
        return DesktopTexts::text(DesktopTexts::kOnThisComputer);
    case notInstalled:
        return tr("Not installed");
    }
    return {};
}

QString MyAppsListing::title(OwnedFilters::SourceFilter value)
{
    using enum OwnedFilters::SourceFilter;
    switch (value) {
    case any:
        return tr("Any source");
    case scanned:
        return tr("Found by scan");
    case manual:
        return tr("Added manually");
    }
    return {};
}

QString MyAppsListing::title(OwnedFilters::PlatformFilter value)
{
    using enum OwnedFilters::PlatformFilter;
    switch (value) {
    case any:
        return tr("Any platform");
    case mac:
        return tr("Mac");
    case iphone:
        return tr("iPhone");
    case ipad:
        return tr("iPad");
    }
    return {};
}

QString MyAppsListing::title(OwnedFilters::PriceKind value)
{
    using enum OwnedFilters::PriceKind;
    switch (value) {
    case any:
        return tr("Any price");
    case free:
        return tr("Was free");
    case paid:
        return tr("Was paid");
    }
    return {};
}

QString MyAppsListing::title(OwnedFilters::SizeFilter value)
{
    using enum OwnedFilters::SizeFilter;
    switch (value) {
    case any:
        return tr("Any size");
    case over100MB:
        return tr("Over 100 MB");
    case over500MB:
        return tr("Over 500 MB");
    case over1GB:
        return tr("Over 1 GB");
    case over5GB:
        return tr("Over 5 GB");
    }
    return {};
}

QString MyAppsListing::title(OwnedSort value)
{
    using enum OwnedSort;
    switch (value) {
    case name:
        return tr("Name");
    case recentlyAdded:
        return tr("Recently Added");
    case developer:
        return tr("Developer");
    case updatesFirst:
        return tr("Updates First");
    case versionAge:
        return tr("Recently Scanned");
    case largestFirst:
        return tr("Largest First");
    }
    return {};
}

// "No Grouping" is the text of the menu item; the filter bar's button shows "Group" for that case
// instead.
QString MyAppsListing::title(OwnedGrouping value)
{
    using enum OwnedGrouping;
    switch (value) {
    case none:
        return tr("No Grouping");
    case category:
        return tr("Category");
    case developer:
        return tr("Developer");
    case platform:
        return tr("Platform");
    }
    return {};
}

} // namespace korvane
