/*
 * Measures, paints and describes a small capsule for list items, and decides from stored settings
 * whether an app carries it. size() and paint() share one font, text and padding, so the room a
 * caller reserves is the room the drawing fills. The help text works from the release date alone
 * and does not consult the settings.
 */
#include "components/NewAppBadge.h"

#include "components/Theme.h"
#include "components/ViewTints.h"
#include "models/CalendarDays.h"
#include "models/ITunesApp.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

constexpr double kNewBadgePadX = 5.0;
constexpr double kNewBadgePadY = 2.0;

QFont badgeFont()
{
    return Theme::fixedFont(9, QFont::ExtraBold);
}

QString badgeText()
{
    return NewAppBadge::tr("NEW");
}

} // namespace

NewAppBadge::Settings NewAppBadge::Settings::read(const UserDefaults& defaults)
{
    Settings settings;
    settings.show = defaults.boolean(SettingsKeys::showNewBadge.key).value_or(SettingsKeys::showNewBadge.fallback);
    const long long months =
        defaults.integer(SettingsKeys::newAppMonths.key).value_or(SettingsKeys::newAppMonths.fallback);
    // Clamped while still a long long, so a stored 5000000000 becomes 1200 instead of being
    // mangled by the narrowing to int; a negative number becomes 0.
    settings.months = static_cast<int>(std::clamp<long long>(months, 0, 1200));
    return settings;
}

bool NewAppBadge::Settings::shows(const ITunesApp& app, Date now) const
{
    return show && app.isNew(months, now);
}

QSizeF NewAppBadge::size()
{
    const QFontMetricsF metrics(badgeFont());
    return {metrics.horizontalAdvance(badgeText()) + 2 * kNewBadgePadX, metrics.height() + 2 * kNewBadgePadY};
}

void NewAppBadge::paint(QPainter& painter, QPointF origin, const QPalette& palette)
{
    const QRectF capsule(origin, size());
    // The painter belongs to the caller, so its pen, brush, font and hints are put back at the
    // end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ViewTints::gradient(ViewTints::Tint::pink, palette, capsule));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setFont(badgeFont());
    painter.setPen(Qt::white);
    painter.drawText(capsule, Qt::AlignCenter, badgeText());
    painter.restore();
}

QString NewAppBadge::helpText(const ITunesApp& app, Date now)
{
    if (!app.releaseDate) {
        return tr("Recently released");
    }
    // Part months are dropped: 2.9 gives 2. Anything below 1, a negative span included, takes the
    // "less than a month" text.
    const double months = std::trunc(elapsedSeconds(*app.releaseDate, now) / kSecondsPerMonth);
    if (months <= 0) {
        return tr("Released less than a month ago");
    }
    const auto count = static_cast<long long>(months);
    return count == 1 ? tr("Released 1 month ago") : tr("Released %1 months ago").arg(count);
}

} // namespace korvane
