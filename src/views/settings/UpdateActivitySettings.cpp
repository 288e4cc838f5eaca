/*
 * Lets the user switch a rating on or off and set the three month thresholds behind it, with a
 * legend drawn from them. A control writes its value to the defaults, and reload, run when the
 * defaults report a change, reads everything back and redraws the controls from it. While it sets
 * the switch and the steppers their signals are blocked, so a redraw does not write. An index
 * stands for the same threshold in kThresholds, m_values, m_steppers and the ranges in reload.
 */
#include "views/settings/UpdateActivitySettings.h"

#include "app/AppDefaults.h"
#include "components/KeyboardPlace.h"
#include "components/MaintenanceLegendDot.h"
#include "components/TabularDigits.h"
#include "models/MaintenanceHealth.h"
#include "platform/SettingsKeys.h"
#include "views/settings/FormText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

namespace {

struct Threshold
{
    SettingsKeys::Setting<long long> setting;
    const char* label;
};

// Ordered from the shortest time to the longest; reload relies on this when it takes the entries
// before and after a threshold as its limits.
constexpr std::array<Threshold, 3> kThresholds{{
    {SettingsKeys::maintenanceSlowingAfterMonths, QT_TRANSLATE_NOOP("UpdateActivitySettings", "Slowing down after")},
    {SettingsKeys::maintenanceStaleAfterMonths, QT_TRANSLATE_NOOP("UpdateActivitySettings", "Stale after")},
    {SettingsKeys::maintenanceAbandonedAfterMonths,
     QT_TRANSLATE_NOOP("UpdateActivitySettings", "Likely abandoned after")},
}};

} // namespace

UpdateActivitySettings::UpdateActivitySettings(AppDefaults& defaults, QWidget* parent)
    : QGroupBox(tr("Update Activity"), parent)
    , m_defaults(defaults)
    , m_show(new QCheckBox(tr("Show update activity rating"), this))
    , m_thresholds(new QWidget(this))
    , m_caption(FormText::label({}, FormText::Role::caption, FormText::Tone::secondary, this))
    , m_reset(new QPushButton(tr("Reset"), this))
{
    setObjectName(QStringLiteral("updateActivitySettings"));
    auto* grid = new QGridLayout(m_thresholds);
    grid->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < kThresholds.size(); ++i) {
        const int row = static_cast<int>(i);
        auto* name = new QLabel(tr(kThresholds[i].label), m_thresholds);
        m_values[i] = new QLabel(m_thresholds);
        m_values[i]->setObjectName(QStringLiteral("thresholdValue"));
        // Digits of one width, so the values keep their column as they change.
        m_values[i]->setFont(tabularDigits(m_values[i]->font()));
        m_steppers[i] = new QSpinBox(m_thresholds);
        m_steppers[i]->setAccessibleName(tr(kThresholds[i].label));
        m_steppers[i]->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        m_steppers[i]->setFixedWidth(64);
        grid->addWidget(name, row, 0);
        grid->addWidget(m_values[i], row, 1, Qt::AlignRight);
        grid->addWidget(m_steppers[i], row, 2);
        // The index is captured by value, so each stepper writes under its own key.
        connect(m_steppers[i], &QSpinBox::valueChanged, this,
                [this, i](int months) { store(kThresholds[i].setting.key, months); });
    }
    grid->setColumnStretch(0, 1);
    auto* legend = new QVBoxLayout;
    legend->setSpacing(4);
    legend->setContentsMargins(0, 2, 0, 2);
    for (std::size_t i = 0; i < m_legendLabels.size(); ++i) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(new MaintenanceLegendDot(static_cast<int>(i), m_thresholds));
        m_legendLabels[i] = FormText::label({}, FormText::Role::caption2, FormText::Tone::primary, m_thresholds, false);
        QFont medium = m_legendLabels[i]->font();
        medium.setWeight(QFont::Medium);
        m_legendLabels[i]->setFont(medium);
        m_legendDetails[i] =
            FormText::label({}, FormText::Role::caption2, FormText::Tone::tertiary, m_thresholds, false);
        line->addWidget(m_legendLabels[i]);
        line->addWidget(m_legendDetails[i]);
        line->addStretch();
        legend->addLayout(line);
    }
    // Row 3 lies just below the three threshold rows and spans the name, value and stepper
    // columns.
    grid->addLayout(legend, 3, 0, 1, 3);

    auto* footer = new QHBoxLayout;
    footer->addWidget(m_caption, 1, Qt::AlignTop);
    footer->addSpacing(12);
    footer->addWidget(m_reset, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_show);
    column->addWidget(m_thresholds);
    column->addLayout(footer);

    connect(m_show, &QCheckBox::toggled, this,
            [this](bool on) { m_defaults.setBoolean(SettingsKeys::showMaintenanceRating.key, on); });
    connect(m_reset, &QPushButton::clicked, this, &UpdateActivitySettings::reset);
    // A click can disable this button while it has the keyboard, as reload turns it off once the
    // thresholds equal the defaults.
    KeyboardPlace::passOnWhenSpent(*m_reset);
    connect(&m_defaults, &AppDefaults::changed, this, &UpdateActivitySettings::reload);
    // After a value could not be stored, the controls go back to what the defaults hold instead of
    // keeping what was entered.
    connect(&m_defaults, &AppDefaults::notStored, this, &UpdateActivitySettings::reload);
    // Gives the steppers their ranges and the labels their first text; until here a stepper has
    // Qt's own range of 0 to 99.
    reload();
}

// Forces the three values into strictly rising order between 1 and 120, each limit leaving room
// for the ones after it. For 12, 6 and 200, slowing stays 12, stale is raised to 13 and abandoned
// is cut to 120; a slowing value of 500 gives 118, 119 and 120.
MaintenanceThresholds UpdateActivitySettings::legendThresholds(long long slowing, long long stale, long long abandoned)
{
    const long long s = std::clamp<long long>(slowing, 1, 118);
    const long long t = std::min<long long>(std::max(stale, s + 1), 119);
    const long long a = std::min<long long>(std::max(abandoned, t + 1), 120);
    return {static_cast<int>(s), static_cast<int>(t), static_cast<int>(a)};
}

long long UpdateActivitySettings::stored(const char* key, long long fallback) const
{
    return m_defaults.defaults().integer(key).value_or(fallback);
}

void UpdateActivitySettings::store(const char* key, int months)
{
    // Skips a write that would change nothing. A key with no stored value reads as -1 here, so a
    // month count is written even when it equals the setting's fallback.
    if (stored(key, -1) != months) {
        m_defaults.set(key, months);
    }
}

void UpdateActivitySettings::reset()
{
    // The values are written one by one, so a reload between two writes can meet old and new
    // values mixed; it copes with any order.
    for (const auto& threshold : kThresholds) {
        store(threshold.setting.key, static_cast<int>(threshold.setting.fallback));
    }
}

void UpdateActivitySettings::reload()
{
    const bool shown = m_defaults.boolean(SettingsKeys::showMaintenanceRating);
    std::array<long long, 3> values{};
    // All three are read before any range is built, because each range depends on its neighbours.
    for (std::size_t i = 0; i < kThresholds.size(); ++i) {
        values[i] = stored(kThresholds[i].setting.key, kThresholds[i].setting.fallback);
    }
    const QSignalBlocker blockShow(m_show);
    m_show->setChecked(shown);
    // Each stepper moves only inside the room its neighbours leave; a broken order from another tool
    // still draws, with the range widened to hold the stored value.
    const std::array<std::pair<long long, long long>, 3> ranges{{
        {1, values[1] - 1},
        {values[0] + 1, values[2] - 1},
        {values[1] + 1, 120},
    }};
    for (std::size_t i = 0; i < kThresholds.size(); ++i) {
        const QSignalBlocker block(m_steppers[i]);
        // With 6, 12 and 24 stored, the ranges are 1 to 11, 7 to 23 and 13 to 120. With 12, 6 and
        // 24, the first would end at 5 and is widened to 12, and the second would start at 13 and
        // is widened down to 6.
        const long long low = std::min(ranges[i].first, values[i]);
        const long long high = std::max({ranges[i].second, values[i], low});
        // The range comes before the value, since a spin box forces a value into its current
        // range. Clamping first keeps a huge stored number from overflowing int.
        m_steppers[i]->setRange(static_cast<int>(std::clamp<long long>(low, -1'000'000, 1'000'000)),
                                static_cast<int>(std::clamp<long long>(high, -1'000'000, 1'000'000)));
        m_steppers[i]->setValue(static_cast<int>(std::clamp<long long>(values[i], -1'000'000, 1'000'000)));
        m_values[i]->setText(QString::fromStdString(
            MaintenanceHealth::monthsText(static_cast<int>(std::clamp<long long>(values[i], -1'000'000, 1'000'000)))));
    }
    // The legend uses the ordered values, while the labels and steppers above show the stored
    // ones, even when their order is broken.
    const MaintenanceThresholds legend = legendThresholds(values[0], values[1], values[2]);
    const auto rows = MaintenanceHealth::legend(legend.slowing, legend.stale, legend.abandoned);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        m_legendLabels[i]->setText(QString::fromStdString(rows[i].first));
        m_legendDetails[i]->setText(QStringLiteral("· ") + QString::fromStdString(rows[i].second));
    }
    FormText::setDimmed(m_thresholds, !shown);
    m_caption->setText(shown ? tr("How long since an app's last release before Korvane calls it slowing, stale or "
                                  "abandoned. This rating is ours, not Apple's — a nightly-build utility and a "
                                  "finished single-purpose app age differently.")
                             : tr("The rating is hidden, so app detail pages won't show a maintenance badge. "
                                  "Version history and release dates are unaffected."));
    // The defaults of MaintenanceThresholds have to agree with the fallbacks that reset writes, or
    // the button would stay enabled after a reset.
    m_reset->setEnabled(shown && legend != MaintenanceThresholds{});
}

} // namespace korvane
