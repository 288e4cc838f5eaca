/*
 * Works out, once at construction, which other platform an app belongs to, and takes the badge's
 * symbol, label, tool tip and visibility from that one answer.
 */
#include "components/PlatformMismatchBadge.h"

#include "components/PlatformPicker.h"

namespace korvane {

std::optional<Platform> PlatformMismatchBadge::appPlatform(const ITunesApp& app, Platform browsed)
{
    // Off the Mac only a Mac app counts as a mismatch: an iPhone app browsed for iPad gives
    // nothing.
    if (browsed != Platform::mac) {
        return app.kind == "mac-software" ? std::optional(Platform::mac) : std::nullopt;
    }
    if (app.isMacApp()) {
        return std::nullopt;
    }
    const bool noDevices = !app.supportedDevices && (!app.deviceFamilies || app.deviceFamilies->empty());
    if (noDevices) {
        return std::nullopt;
    }
    // Any sign of device support answers iPhone, even when the families name only iPad.
    return Platform::iphone;
}

QString PlatformMismatchBadge::helpText(Platform appPlatform, Platform browsed)
{
    return tr("This app is for %1 and isn't available on %2. You're browsing the %2 store.")
        .arg(PlatformPicker::optionText(appPlatform), PlatformPicker::optionText(browsed));
}

PlatformMismatchBadge::PlatformMismatchBadge(const ITunesApp& app, Platform platform, bool compact, QWidget* parent)
    : CapsuleBadge(parent)
{
    const auto own = appPlatform(app, platform);
    // Kept apart from isVisible(), which stays false until the parent is on screen.
    m_shown = own.has_value();
    if (compact) {
        setLook(symbolCircle(ViewTints::Tint::orange, 10));
    } else {
        Look look;
        look.tint = ViewTints::Tint::orange;
        look.fill = Fill::filled;
        look.weight = QFont::DemiBold;
        setLook(look);
    }
    if (own) {
        setSymbol(PlatformPicker::optionSymbol(*own));
        if (!compact) {
            setText(tr("%1 App").arg(PlatformPicker::optionText(*own)));
        }
        setToolTip(helpText(*own, platform));
        // The compact circle has no text, so the accessible name carries the words.
        setAccessibleName(tr("%1 App").arg(PlatformPicker::optionText(*own)));
    }
    setVisible(m_shown);
}

} // namespace korvane
