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

    /// What SQLite's words for a failure mean, for the texts that tell it to the user.
    enum class Cause
    {
        /// Another connection holds the store (SQLITE_BUSY, SQLITE_LOCKED).
        lock,
        /// No room is left on the disk (SQLITE_FULL).
        full,
        /// The store's file may not be written (SQLITE_READONLY).
        readOnly,
        /// The system failed to read or write the file (SQLITE_IOERR).
        diskError,
        /// Any other reason, SQLite's or not.
        other,
    };

    static Cause causeOf(std::string_view reason);

    /// Whether `reason` is SQLite's word for another connection holding the store: a failure that
    /// trying again in a moment may get past, unlike a full disk.
    static bool isLock(std::string_view reason) { return causeOf(reason) == Cause::lock; }

private:
    std::string m_reason;
};

} // namespace korvane
