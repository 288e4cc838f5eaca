#pragma once

#include "platform/StoreError.h"

#include <QString>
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
    /// SQLite's words ("database disk image is malformed") when the read failed.
    std::string failure;

    bool succeeded() const { return value.has_value(); }
};

/// Runs the read and keeps its value, or the reason of the StoreError it threw.
template <class Body>
auto readLibrary(Body&& body) -> LibraryRead<std::invoke_result_t<Body&>>
{
    try {
        return {body(), {}};
    } catch (const StoreError& failure) {
        return {std::nullopt, failure.reason()};
    }
}

/// The sentence that tells a failed read of the library: "Korvane's library couldn't be read: " and
/// SQLite's reason, ended with a full stop.
QString libraryReadFailureText(const std::string& reason);

} // namespace korvane
