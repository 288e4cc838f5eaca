#pragma once

#include "models/AppEnrichment.h"

#include <QString>
#include <QWidget>

namespace korvane {

/// The catalog's platform facts of an app, below the information section's facts: the devices as chips,
/// the requirements, the processor architecture, whether an iPhone or iPad app also runs on Apple
/// silicon Macs, and the supported features. Each line shows only when there is something to say.
class PlatformInfoBlock : public QWidget
{
    Q_OBJECT

public:
    PlatformInfoBlock(const PlatformInfo& info, bool isMacApp, QWidget* parent = nullptr);

    /// A device family's shown name and symbol: "Mac" and "macbook" for "mac" in any case; a family
    /// not in the table is shown with its words capitalized and the symbol "app".
    struct Device
    {
        QString name;
        QString symbol;

        bool operator==(const Device&) const = default;
    };

    static Device device(const std::string& family);

    /// "Also runs on Apple silicon Macs (macOS 11.0 or later)", for an iPhone or iPad app whose facts
    /// name a macOS version (even an empty one); nothing for a Mac app.
    static std::optional<QString> macCompatibilityText(const PlatformInfo& info, bool isMacApp);
};

} // namespace korvane
