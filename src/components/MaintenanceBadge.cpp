/*
 * Dresses a capsule from a finished maintenance verdict and, on a click, opens a popover that
 * explains it. The verdict, the versions and the fallback date are set once, in the constructor,
 * while the thresholds are read from the settings each time the details are built. toggleDetails
 * opens or closes the popover, and makeDetails fills it with the explanation, the rows from facts,
 * the legend and the footnote. When a maintenance setting changes while the popover is open, its
 * content is built again; the capsule keeps its look.
 */
#include "components/MaintenanceBadge.h"

#include "app/AppDefaults.h"
#include "components/Divider.h"
#include "components/Formatters.h"
#include "components/MaintenanceLegendDot.h"
#include "components/Popover.h"
#include "components/Theme.h"
#include "components/TintedSymbol.h"
#include "models/CalendarDays.h"
#include "platform/MaintenanceSettings.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace korvane {

using BadgeTint = ViewTints::Tint;
using HealthKind = MaintenanceHealth::Kind;

namespace {

constexpr int kPopoverWidth = 330;
enum class BadgeTone
{
    primary,
    secondary,
};

// The text is shown literally, even if it holds markup. The colour goes into the label's own
// palette as WindowText, the same role that `tinted` writes, so of the two the later call wins.
QLabel* textLabel(const QString& text, Theme::TextStyle style, BadgeTone tone, QWidget* parent,
                  QFont::Weight weight = QFont::Normal)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(style, weight));
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText,
                     tone == BadgeTone::primary ? Theme::primary(colours) : Theme::secondary(colours));
    label->setPalette(colours);
    return label;
}

void tinted(QLabel* label, ViewTints::Tint tint)
{
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, ViewTints::color(tint, colours));
    label->setPalette(colours);
}

// `one` or `many`, whichever fits the number, with the number for its %1.
QString counted(long long number, const QString& one, const QString& many)
{
    return (number == 1 ? one : many).arg(number);
}

// Halves go away from zero, so 2.5 gives 3; the cast alone would cut it to 2.
long long roundedHalfAway(double value)
{
    return static_cast<long long>(std::round(value));
}

// The verdict's row in the legend, which has to match the order of MaintenanceHealth::legend and
// of the dots' colours. An unknown verdict has no row: its -1 equals no index, so makeDetails then
// emphasises none.
int legendPosition(HealthKind kind)
{
    switch (kind) {
    case HealthKind::active:
        return 0;
    case HealthKind::slowing:
        return 1;
    case HealthKind::stale:
        return 2;
    case HealthKind::abandoned:
        return 3;
    case HealthKind::unknown:
        break;
    }
    return -1;
}

} // namespace

MaintenanceBadge::Presentation MaintenanceBadge::presentation(HealthKind kind)
{
    // The verdict names are shown as they are, not translated.
    const QString name = QString::fromStdString(MaintenanceHealth::label(kind));
    switch (kind) {
    case HealthKind::active:
        return {name, QStringLiteral("checkmark.seal.fill"), BadgeTint::green};
    case HealthKind::slowing:
        return {name, QStringLiteral("clock.badge.exclamationmark"), BadgeTint::yellow};
    case HealthKind::stale:
        return {name, QStringLiteral("exclamationmark.triangle.fill"), BadgeTint::orange};
    case HealthKind::abandoned:
        return {name, QStringLiteral("xmark.seal.fill"), BadgeTint::red};
    case HealthKind::unknown:
        break;
    }
    return {name, QStringLiteral("questionmark.circle"), BadgeTint::secondary};
}

MaintenanceBadge::MaintenanceBadge(MaintenanceHealth health, std::vector<VersionEntry> versions,
                                   std::optional<Date> latestRelease, AppDefaults& defaults, QWidget* parent)
    : CapsuleBadge(parent)
    , m_health(health)
    , m_versions(std::move(versions))
    , m_latestRelease(latestRelease)
    , m_defaults(defaults)
{
    setObjectName(QStringLiteral("maintenanceBadge"));
    const Presentation look = presentation(health.kind());
    Look capsule;
    capsule.tint = look.tint;
    capsule.padding = QMargins(8, 4, 8, 4);
    capsule.spacing = 5;
    setLook(capsule);
    setSymbol(look.symbol);
    setText(look.label);
    setTrailingSymbol(QStringLiteral("info.circle"));
    setToolTip(tr("How actively is this app maintained? Click for details."));
    setAccessibleName(look.label);
    setAccessibleDescription(QString::fromStdString(health.summary()));
    setInteractive(true);
    connect(this, &QAbstractButton::clicked, this, &MaintenanceBadge::toggleDetails);
    // The popover's texts follow a change of the thresholds made in the settings.
    connect(&m_defaults, &AppDefaults::changed, this, [this](const QString& key) {
        // A closed popover needs no update, because toggleDetails builds the details afresh on
        // opening.
        if (m_popover && m_popover->isVisible() && key.startsWith(QLatin1String("maintenance"))) {
            m_popover->setContent(makeDetails());
            // Other thresholds can make the texts longer or shorter, and with them the height.
            m_popover->adjustSize();
        }
    });
}

MaintenanceThresholds MaintenanceBadge::thresholds() const
{
    return readDetailMaintenanceThresholds(m_defaults.defaults());
}

void MaintenanceBadge::toggleDetails()
{
    // A click on the badge that closed the open popover is not one that opens it again: the closed
    // popover is only deleted once that click is handled.
    if (m_popover) {
        m_popover->close();
        return;
    }
    m_popover = new Popover(this);
    // Deletion on close is what empties the QPointer, so that a later click finds it null and
    // opens a new popover.
    m_popover->setAttribute(Qt::WA_DeleteOnClose);
    m_popover->setObjectName(QStringLiteral("maintenancePopover"));
    m_popover->setContent(makeDetails());
    m_popover->showBelowAnchor();
}

// Adds the rows in the order they are shown and stops where the data does: none without a date,
// two when only `latestRelease` is known, four as soon as there are versions.
std::vector<MaintenanceBadge::Fact> MaintenanceBadge::facts(const std::vector<VersionEntry>& versions,
                                                            std::optional<Date> latestRelease, Date now)
{
    // The first entry is taken for the latest without a search, so `versions` has to come newest
    // first. `latestRelease` is ignored once there is an entry.
    const std::optional<Date> latest = versions.empty() ? latestRelease : versions.front().releaseDate;
    if (!latest) {
        return {};
    }
    std::vector<Fact> rows;
    rows.push_back({tr("Last updated"), Formatters::mediumDate(*latest)});
    // Only whole months count: 1.9 becomes 1, while 0.9 becomes 0 and reads "Less than a month",
    // as does a release dated after `now`. The bound of 1e9 below keeps the cast within range.
    const double months = std::trunc(elapsedSeconds(*latest, now) / kSecondsPerMonth);
    rows.push_back({tr("Time since update"),
                    months > 0 ? counted(static_cast<long long>(std::min(months, 1e9)), tr("%1 month"), tr("%1 months"))
                               : tr("Less than a month")});
    if (versions.empty()) {
        return rows;
    }
    // A release exactly a year old still counts, and so does one dated after `now`, whose elapsed
    // time is negative.
    const auto recent = std::count_if(versions.begin(), versions.end(), [&](const VersionEntry& entry) {
        return elapsedSeconds(entry.releaseDate, now) <= MaintenanceHealth::kYearSeconds;
    });
    // When the list is full and every entry falls within the year, older ones cut from it might
    // have counted too, so the number is only a lower bound. With a cap of 25, 25 recent out of 25
    // shows "25+", but 20 recent out of 25 shows "20".
    const bool atCap = recent >= MaintenanceHealth::kReleaseCap && static_cast<std::size_t>(recent) == versions.size();
    rows.push_back(
        {tr("Updates in the last year"), QString::number(recent) + (atCap ? QStringLiteral("+") : QString())});
    const auto gap = typicalGapDays(versions);
    // Two releases have just one gap between them, too little to call typical, so with one or two
    // the row gives their number instead.
    if (gap && versions.size() >= 3) {
        // Up to 44 days the gap stays in days. Beyond that it is divided by the mean length of a
        // month: 45 / 30.44 is 1.48 and reads "About 1 month", 46 / 30.44 is 1.51 and reads "About
        // 2 months".
        const QString value = *gap <= 44 ? counted(*gap, tr("About %1 day"), tr("About %1 days"))
                                         : counted(roundedHalfAway(static_cast<double>(*gap) / 30.44),
                                                   tr("About %1 month"), tr("About %1 months"));
        rows.push_back({tr("Typical gap, all %1 releases").arg(versions.size()), value});
    } else {
        rows.push_back({tr("Releases on record"), QString::number(versions.size())});
    }
    return rows;
}

// Works on a sorted copy of the dates, so the order of `versions` doesn't matter here and no gap
// is negative. The median keeps one long pause from dominating: releases on days 0, 10, 40 and 400
// have gaps of 10, 30 and 360, which gives 30 where the mean would be 133.
std::optional<long long> MaintenanceBadge::typicalGapDays(const std::vector<VersionEntry>& versions)
{
    if (versions.size() < 2) {
        return std::nullopt;
    }
    std::vector<double> dates;
    for (const VersionEntry& entry : versions) {
        dates.push_back(entry.releaseDate.unixTime());
    }
    std::sort(dates.begin(), dates.end());
    std::vector<double> gaps;
    for (std::size_t i = 1; i < dates.size(); ++i) {
        gaps.push_back(dates[i] - dates[i - 1]);
    }
    std::sort(gaps.begin(), gaps.end());
    // For an even count this is the upper of the two middle gaps, hence the average with the one
    // before it: gaps of 10 and 30 give 20. There is at least one gap here, because fewer than two
    // versions returned above.
    const std::size_t middle = gaps.size() / 2;
    const double median = gaps.size() % 2 == 1 ? gaps[middle] : (gaps[middle - 1] + gaps[middle]) / 2;
    return roundedHalfAway(median / kSecondsPerDay);
}

QString MaintenanceBadge::footnote(std::size_t versionCount)
{
    if (versionCount >= static_cast<std::size_t>(MaintenanceHealth::kReleaseCap)) {
        return tr("This rating is Korvane's own, worked out from the app's release dates — Apple doesn't publish "
                  "one. Apple only returns the 25 most recent releases, so older history isn't shown.");
    }
    return tr("This rating is Korvane's own, worked out from the app's release dates — Apple doesn't publish one.");
}

// Builds the whole content anew on each call, as a widget without a parent, so the caller has to
// hand it on; both callers pass it straight to setContent.
QWidget* MaintenanceBadge::makeDetails() const
{
    // Read once, so that the explanation and the legend below state the same limits.
    const MaintenanceThresholds limits = thresholds();
    const Presentation look = presentation(m_health.kind());
    auto* details = new QWidget;
    details->setObjectName(QStringLiteral("maintenanceDetails"));
    // The fixed width gives the word-wrapped explanation and footnote a line length from which
    // their heights follow.
    details->setFixedWidth(kPopoverWidth);
    auto* column = new QVBoxLayout(details);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(7);
    auto* symbol = new QLabel(details);
    symbol->setObjectName(QStringLiteral("maintenanceSymbol"));
    const QColor tint = ViewTints::color(look.tint, details->palette());
    symbol->setPixmap(tintedSymbol(look.symbol, tint, 16, details->devicePixelRatioF()));
    header->addWidget(symbol);
    auto* title = textLabel(look.label, Theme::TextStyle::body, BadgeTone::primary, details, QFont::DemiBold);
    title->setObjectName(QStringLiteral("maintenanceTitle"));
    // Has to come after textLabel, whose primary colour it replaces.
    tinted(title, look.tint);
    header->addWidget(title);
    header->addStretch(1);
    column->addLayout(header);

    auto* explanation =
        textLabel(QString::fromStdString(m_health.explanation(limits.slowing, limits.stale, limits.abandoned)),
                  Theme::TextStyle::callout, BadgeTone::secondary, details);
    explanation->setObjectName(QStringLiteral("maintenanceExplanation"));
    explanation->setWordWrap(true);
    column->addWidget(explanation);

    // Measured against the present moment, so the ages are right each time the details are built,
    // however long the badge has been there.
    const auto rows = facts(m_versions, m_latestRelease, Date::now());
    if (!rows.empty()) {
        column->addWidget(makeDivider(details));
        auto* factColumn = new QVBoxLayout;
        factColumn->setSpacing(5);
        for (const Fact& fact : rows) {
            auto* line = new QHBoxLayout;
            auto* label = textLabel(fact.label, Theme::TextStyle::caption, BadgeTone::secondary, details);
            label->setObjectName(QStringLiteral("factLabel"));
            auto* value = textLabel(fact.value, Theme::TextStyle::caption, BadgeTone::primary, details, QFont::Medium);
            value->setObjectName(QStringLiteral("factValue"));
            line->addWidget(label);
            // The stretch pushes the value to the right edge but can shrink to nothing; the
            // spacing after it still keeps 12 pixels between label and value.
            line->addStretch(1);
            line->addSpacing(12);
            line->addWidget(value);
            factColumn->addLayout(line);
        }
        column->addLayout(factColumn);
    }

    column->addWidget(makeDivider(details));
    auto* legendColumn = new QVBoxLayout;
    legendColumn->setSpacing(4);
    legendColumn->addWidget(textLabel(tr("How Korvane rates apps"), Theme::TextStyle::caption, BadgeTone::primary,
                                      details, QFont::DemiBold));
    const int current = legendPosition(m_health.kind());
    const auto legend = MaintenanceHealth::legend(limits.slowing, limits.stale, limits.abandoned);
    for (int i = 0; i < static_cast<int>(legend.size()); ++i) {
        auto* row = new QWidget(details);
        row->setObjectName(QStringLiteral("legendRow%1").arg(i));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        // The other verdicts step back by their weight and tone; their text still reads 4.5:1, and
        // every dot keeps its full colour and the edge that stands it 3:1 out of the popover.
        const bool other = i != current;
        // The row's index is also the position that picks the dot's colour, so a legend in another
        // order would pair colours with the wrong verdicts.
        line->addWidget(new MaintenanceLegendDot(i, row));
        auto* name =
            textLabel(QString::fromStdString(legend[static_cast<std::size_t>(i)].first), Theme::TextStyle::caption2,
                      other ? BadgeTone::secondary : BadgeTone::primary, row, other ? QFont::Normal : QFont::Bold);
        name->setObjectName(QStringLiteral("legendLabel"));
        line->addWidget(name);
        // Secondary in the current row as well, so that there only the name stands out.
        auto* detail =
            textLabel(QStringLiteral("· ") + QString::fromStdString(legend[static_cast<std::size_t>(i)].second),
                      Theme::TextStyle::caption2, BadgeTone::secondary, row);
        line->addWidget(detail);
        line->addStretch(1);
        legendColumn->addWidget(row);
    }
    column->addLayout(legendColumn);

    auto* note = textLabel(footnote(m_versions.size()), Theme::TextStyle::caption2, BadgeTone::secondary, details);
    note->setObjectName(QStringLiteral("maintenanceFootnote"));
    note->setWordWrap(true);
    column->addWidget(note);
    return details;
}

} // namespace korvane
