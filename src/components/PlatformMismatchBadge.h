#pragma once

#include "components/CapsuleBadge.h"
#include "models/ITunesApp.h"
#include "models/Platform.h"

#include <optional>

namespace korvane {

/// Warns that the app does not run on the platform whose store is browsed: the app's own platform in an
/// orange badge, labelled or as a compact circle. Nothing when the app is available there or its
/// platform cannot be told.
class PlatformMismatchBadge : public CapsuleBadge
{
    Q_OBJECT

public:
    PlatformMismatchBadge(const ITunesApp& app, Platform platform, bool compact = false, QWidget* parent = nullptr);

    /// The app's platform when the app is not available on the browsed one.
    static std::optional<Platform> appPlatform(const ITunesApp& app, Platform browsed);

    static QString helpText(Platform appPlatform, Platform browsed);

    bool isShown() const { return m_shown; }

private:
    bool m_shown = false;
};

} // namespace korvane
