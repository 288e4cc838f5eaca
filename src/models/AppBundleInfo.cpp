/*
 * Adds up what a bundle's members cost apart, looking each up by its id.
 */
#include "models/AppBundleInfo.h"

namespace korvane {

std::optional<double> AppBundleInfo::membersTotal(const std::map<std::int64_t, double>& prices) const
{
    if (members.empty()) {
        return std::nullopt;
    }
    double total = 0;
    for (const auto& member : members) {
        const auto found = prices.find(member.id);
        if (found == prices.end()) {
            // A partial sum would pass for a lower total.
            return std::nullopt;
        }
        total += found->second;
    }
    return total;
}

} // namespace korvane
