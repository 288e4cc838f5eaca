/*
 * Passes an app unless comparing its minimum OS version with the stored limit gives exactly 1.
 */
#include "models/OSRequirement.h"

#include "models/ITunesApp.h"
#include "models/VersionCompare.h"

namespace korvane {

bool OSRequirement::matches(const ITunesApp& app) const
{
    if (m_kind == Kind::any || !app.minimumOsVersion) {
        return true;
    }
    return compareVersions(*app.minimumOsVersion, m_version) != 1;
}

} // namespace korvane
