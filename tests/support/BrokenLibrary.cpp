#include "support/BrokenLibrary.h"

#include "platform/AppPaths.h"
#include "platform/Store.h"

namespace korvane::test {

const char* libraryDamageName(LibraryDamage damage)
{
    return damage == LibraryDamage::damagedPage ? "a damaged page" : "an I/O error";
}

const char* libraryDamageWords(LibraryDamage damage)
{
    return damage == LibraryDamage::damagedPage ? "database disk image is malformed" : "disk I/O error";
}

BrokenLibrary::BrokenLibrary(const std::string& prefix, const std::function<void(Store&)>& fill,
                             const std::string& table, LibraryDamage damage)
{
    static int libraries = 0;
    m_file = AppPaths::dataDir() / (prefix + "-" + std::to_string(++libraries) + ".store");
    {
        Store store = Store::open(m_file);
        fill(store);
    }
    if (damage == LibraryDamage::damagedPage) {
        damageTable(m_file, table);
    } else {
        m_failingReads = std::make_unique<FailingTableReads>(m_file, table);
    }
}

} // namespace korvane::test
