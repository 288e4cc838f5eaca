#include "platform/StoreHosts.h"

#include "models/Environment.h"
#include "platform/UrlPolicy.h"

#include <stdexcept>

namespace korvane {

std::string StoreHosts::validatedBase(const std::string& variable, const std::string& value)
{
    if (!UrlPolicy::isFetchable(value) || value.find_first_of("?#") != std::string::npos) {
        throw std::invalid_argument(variable + " must be an https address without query or fragment "
                                               "(plain http only for 127.0.0.1, ::1 or localhost).");
    }
    std::string base = value;
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    return base;
}

StoreHosts StoreHosts::fromEnvironment()
{
    StoreHosts hosts;
    if (auto value = Environment::nonEmptyValue("KORVANE_SEARCH_URL")) {
        hosts.searchBase = validatedBase("KORVANE_SEARCH_URL", *value);
    }
    if (auto value = Environment::nonEmptyValue("KORVANE_WEB_URL")) {
        hosts.webBase = validatedBase("KORVANE_WEB_URL", *value);
    }
    if (auto value = Environment::nonEmptyValue("KORVANE_PRICE_DATA_URL")) {
        hosts.priceDataBase = validatedBase("KORVANE_PRICE_DATA_URL", *value);
    }
    return hosts;
}

} // namespace korvane
