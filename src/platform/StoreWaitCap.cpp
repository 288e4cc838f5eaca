#include "platform/StoreWaitCap.h"

#include <atomic>

namespace korvane {

namespace {

// Milliseconds of the ceiling in force; negative while there is none.
std::atomic<long long> g_ceilingMs{-1};

} // namespace

StoreWaitCap::StoreWaitCap(std::chrono::milliseconds ceiling)
    : m_outer(StoreWaitCap::ceiling())
{
    g_ceilingMs.store(ceiling.count());
}

StoreWaitCap::~StoreWaitCap()
{
    g_ceilingMs.store(m_outer ? m_outer->count() : -1);
}

std::optional<std::chrono::milliseconds> StoreWaitCap::ceiling()
{
    const long long value = g_ceilingMs.load();
    if (value < 0) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(value);
}

} // namespace korvane
