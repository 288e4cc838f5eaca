#pragma once

#include "platform/UserDefaults.h"

#include <string>

namespace korvane {

/// The storefront the user chose, as the window and the command line start from it: the stored
/// "storefrontCountry" when it passes the code check, else the user's region.
std::string readStorefrontCountry(const UserDefaults& defaults);

} // namespace korvane
