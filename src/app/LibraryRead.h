#pragma once

#include "platform/StoreError.h"

#include <QString>
#include <exception>
#include <optional>
#include <string>
#include <type_traits>

namespace korvane {

/// What a read of the library came to: its value, or SQLite's reason why it could not be read. Made
/// on a worker and handed back as a value, so that a failed read is told and never taken for no rows.
template <class T>
struct LibraryRead
{
    std::optional<T> value;
    /// SQLite's words ("database disk image is malformed") when the read failed; never empty then.
    std::string failure;

    bool succeeded() const { return value.has_value(); }

    static LibraryRead failed(std::string reason)
    {
        return {std::nullopt, reason.empty() ? std::string("unknown error") : std::move(reason)};
    }
};

/// Which failures a read gives back as its outcome; any other propagates.
enum class ReadFailures
{
    /// The store's (StoreError).
    ofTheStore,
    /// Every std::exception: for a read that nothing awaits but its own delivery.
    all,
};

/// Runs the read and keeps its value, or the reason of the StoreError it threw (with
/// ReadFailures::all, of any exception).
template <ReadFailures caught = ReadFailures::ofTheStore, class Body>
auto readLibrary(Body&& body) -> LibraryRead<std::invoke_result_t<Body&>>
{
    using Read = LibraryRead<std::invoke_result_t<Body&>>;
    try {
        return {body(), {}};
    } catch (const StoreError& failure) {
        return Read::failed(failure.reason());
    } catch (const std::exception& failure) {
        if constexpr (caught == ReadFailures::ofTheStore) {
            throw;
        } else {
            return Read::failed(failure.what());
        }
    }
}

/// SQLite's reason as the end of a sentence that tells a failed read: trimmed, with its full stop.
QString libraryReadReason(const std::string& reason);

/// The sentence that tells a failed read of the library: "Korvane's library couldn't be read: " and
/// SQLite's reason, ended with a full stop.
QString libraryReadFailureText(const std::string& reason);

} // namespace korvane
