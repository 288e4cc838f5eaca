#include "components/NewAppBadge.h"

#include "app/AppDefaults.h"

#include <cmath>
#include <limits>

namespace korvane {

namespace {

const std::string kMonthsKey = "newAppMonths";
const std::string kShowKey = "showNewBadge";

} // namespace

NewAppBadge::NewAppBadge(ITunesApp app, AppDefaults& defaults, QWidget* parent)
    : CapsuleBadge(parent)
    , m_app(std::move(app))
    , m_defaults(defaults)
    , m_now([] { return Date::now(); })
{
    Look look;
    look.tint = ViewTints::Tint::pink;
    look.fill = Fill::filled;
    look.pointSize = 9;
    look.weight = QFont::Black;
    look.padding = QMargins(5, 2, 5, 2);
    setLook(look);
    setText(tr("NEW"));
    connect(&m_defaults, &AppDefaults::changed, this, [this](const QString& key) {
        if (key == QString::fromStdString(kMonthsKey) || key == QString::fromStdString(kShowKey)) {
            refresh();
        }
    });
    refresh();
}

void NewAppBadge::setClock(std::function<Date()> now)
{
    m_now = std::move(now);
    refresh();
}

QString NewAppBadge::helpText(const ITunesApp& app, Date now)
{
    if (!app.releaseDate) {
        return tr("Recently released");
    }
    const double months = std::trunc(now.secondsSince(*app.releaseDate) / kSecondsPerMonth);
    if (months <= 0) {
        return tr("Released less than a month ago");
    }
    const auto count = static_cast<long long>(months);
    return count == 1 ? tr("Released 1 month ago") : tr("Released %1 months ago").arg(count);
}

void NewAppBadge::refresh()
{
    const bool enabled = m_defaults.boolean(kShowKey, true);
    const long long stored = m_defaults.defaults().integer(kMonthsKey).value_or(kDefaultMonths);
    const int months = static_cast<int>(std::clamp<long long>(stored, 0, std::numeric_limits<int>::max() / 2));
    m_shown = enabled && m_app.isNew(months, m_now());
    setToolTip(helpText(m_app, m_now()));
    setAccessibleName(tr("New"));
    setVisible(m_shown);
}

} // namespace korvane
