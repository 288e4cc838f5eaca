#pragma once

#include "app/AppDefaults.h"
#include "models/WhatsNew.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"

#include <string>

namespace korvane::test {

/// Neither the onboarding nor What's New comes between the user and the main window at its next start.
inline void skipFirstRunSheets()
{
    AppDefaults defaults(UserDefaults::standard().file());
    defaults.setBoolean(SettingsKeys::hasOnboarded.key, true);
    defaults.set(SettingsKeys::lastSeenWhatsNewVersion.key, std::string(WhatsNew::kVersion));
}

} // namespace korvane::test
