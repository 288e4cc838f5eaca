/*
 * Builds the shared clock on first use, once even across threads.
 */
#include "platform/Clock.h"

namespace korvane {

SteadyClock& SteadyClock::shared()
{
    static SteadyClock clock;
    return clock;
}

} // namespace korvane
