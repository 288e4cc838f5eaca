#include "platform/StorefrontSetting.h"

#include "models/Storefront.h"
#include "platform/SettingsKeys.h"

namespace korvane {

std::string readStorefrontCountry(const UserDefaults& defaults)
{
    const auto& setting = SettingsKeys::storefrontCountry;
    // A code from the file is checked like any outside input; a code outside the table stays as stored.
    return checkedStorefrontCode(defaults.string(setting.key).value_or(setting.fallback))
        .value_or(Storefront::defaultCode());
}

} // namespace korvane
