#include "platform/StoreError.h"

#include <sqlite3.h>
#include <utility>

namespace korvane {

StoreError::Cause StoreError::causeOf(std::string_view reason)
{
    static constexpr std::pair<int, Cause> kCauseOfCode[] = {
        {SQLITE_BUSY, Cause::lock},         {SQLITE_LOCKED, Cause::lock},     {SQLITE_FULL, Cause::full},
        {SQLITE_READONLY, Cause::readOnly}, {SQLITE_IOERR, Cause::diskError},
    };
    // sqlite3_errmsg may add a detail (the locked table's name) after the code's own text.
    for (const auto& [code, cause] : kCauseOfCode) {
        if (reason.starts_with(sqlite3_errstr(code))) {
            return cause;
        }
    }
    return Cause::other;
}

} // namespace korvane
