#include "platform/StoreError.h"

#include <sqlite3.h>

namespace korvane {

bool StoreError::isLock(std::string_view reason)
{
    // sqlite3_errmsg may add the name of the locked table after the code's own text.
    for (const int code : {SQLITE_BUSY, SQLITE_LOCKED}) {
        if (reason.starts_with(sqlite3_errstr(code))) {
            return true;
        }
    }
    return false;
}

} // namespace korvane
