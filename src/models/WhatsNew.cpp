#include "models/WhatsNew.h"

#include "models/UserLocale.h"

namespace korvane::WhatsNew {

bool shouldShow(std::string_view lastSeen)
{
    return lastSeen.empty() || UserLocale::localizedStandardCompare(kVersion, lastSeen) > 0;
}

} // namespace korvane::WhatsNew
