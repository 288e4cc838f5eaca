#pragma once

#include "components/CapsuleBadge.h"
#include "components/Popover.h"
#include "models/Date.h"
#include "models/MaintenanceHealth.h"
#include "models/VersionEntry.h"

#include <QPointer>
#include <optional>
#include <vector>

namespace korvane {

class AppDefaults;

/// The capsule that says how actively an app is maintained. A click opens a popover that explains
/// the verdict, lists the release facts it rests on and shows how each verdict is defined with the
/// user's thresholds, which it reads from the settings itself.
class MaintenanceBadge : public CapsuleBadge
{
    Q_OBJECT

public:
    struct Presentation
    {
        QString label;
        QString symbol;
        ViewTints::Tint tint = ViewTints::Tint::secondary;
    };

    /// One line of the popover's facts.
    struct Fact
    {
        QString label;
        QString value;

        bool operator==(const Fact&) const = default;
    };

    static Presentation presentation(MaintenanceHealth::Kind kind);

    /// `versions` newest first; `latestRelease` stands in when the list is empty.
    MaintenanceBadge(MaintenanceHealth health, std::vector<VersionEntry> versions, std::optional<Date> latestRelease,
                     AppDefaults& defaults, QWidget* parent = nullptr);

    const MaintenanceHealth& health() const { return m_health; }

    /// The stored thresholds as the verdict uses them, read afresh.
    MaintenanceThresholds thresholds() const;

    /// The popover while it is open.
    Popover* popover() const { return m_popover; }

    /// The facts the verdict rests on, against `now`: none without any release date.
    static std::vector<Fact> facts(const std::vector<VersionEntry>& versions, std::optional<Date> latestRelease,
                                   Date now);

    /// The median gap between consecutive releases in whole days; none with fewer than two.
    static std::optional<long long> typicalGapDays(const std::vector<VersionEntry>& versions);

    /// The popover's closing note; it says the list is cut when it holds the store's 25 releases or more.
    static QString footnote(std::size_t versionCount);

private:
    void toggleDetails();
    QWidget* makeDetails() const;

    MaintenanceHealth m_health;
    std::vector<VersionEntry> m_versions;
    std::optional<Date> m_latestRelease;
    AppDefaults& m_defaults;
    QPointer<Popover> m_popover;
};

} // namespace korvane
