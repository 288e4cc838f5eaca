/*
 * Creates the process's one NotificationCenter on the first call to instance().
 */
#include "app/AppNotifications.h"

namespace korvane {

NotificationCenter& NotificationCenter::instance()
{
    static NotificationCenter center;
    return center;
}

} // namespace korvane
