/*
 * Puts the tray question to one replaceable function, and to Qt while none is installed.
 */
#include "app/SystemTray.h"

#include <QSystemTrayIcon>

namespace korvane::SystemTray {

namespace {

std::function<bool()>& probe()
{
    // Built on first use, so it does not depend on the order of static initialisation.
    static std::function<bool()> installed;
    return installed;
}

} // namespace

bool isAvailable()
{
    if (const auto& answer = probe()) {
        return answer();
    }
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void setProbe(std::function<bool()> replacement)
{
    probe() = std::move(replacement);
}

} // namespace korvane::SystemTray
