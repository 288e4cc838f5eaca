#pragma once

#include "components/CapsuleBadge.h"
#include "models/ITunesApp.h"

#include <functional>

namespace korvane {

class AppDefaults;

/// A pink "NEW" capsule for an app released within the user's chosen number of months; it follows the
/// "newAppMonths" and "showNewBadge" settings while it is shown.
class NewAppBadge : public CapsuleBadge
{
    Q_OBJECT

public:
    static constexpr int kDefaultMonths = 3;

    NewAppBadge(ITunesApp app, AppDefaults& defaults, QWidget* parent = nullptr);

    /// The clock the app's age is measured against; the system clock unless a test sets another.
    void setClock(std::function<Date()> now);

    bool isShown() const { return m_shown; }

    /// "Released 2 months ago", "Released less than a month ago", or "Recently released".
    static QString helpText(const ITunesApp& app, Date now);

private:
    void refresh();

    ITunesApp m_app;
    AppDefaults& m_defaults;
    std::function<Date()> m_now;
    bool m_shown = false;
};

} // namespace korvane
