#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace korvane {

/// A failure of the persistence layer: opening the store, fetching or saving. The text says what
/// was being done and what SQLite answered.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const std::string& what)
        : std::runtime_error(what)
        , m_reason(what)
    {}

    /// `reason` is the cause alone, as SQLite put it ("database or disk is full").
    StoreError(const std::string& what, std::string reason)
        : std::runtime_error(what)
        , m_reason(std::move(reason))
    {}

    /// Why it failed, without what was being done: for a message that already says that.
    const std::string& reason() const { return m_reason; }

    /// Whether `reason` is SQLite's word for another connection holding the store (SQLITE_BUSY,
    /// SQLITE_LOCKED): a failure that trying again in a moment may get past, unlike a full disk.
    static bool isLock(std::string_view reason);

private:
    std::string m_reason;
};

} // namespace korvane
