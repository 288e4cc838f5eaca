#pragma once

#include "platform/CancelToken.h"
#include "platform/TransportError.h"

#include <exception>
#include <optional>
#include <string>
#include <type_traits>

namespace korvane {

/// What a blocking call that may throw came to: its value, or how it failed. Made on a worker and
/// handed back to the main thread, so that no exception crosses the thread boundary.
template <class T>
struct Attempt
{
    std::optional<T> value;
    /// The caller's own cancellation ended the call.
    bool cancelled = false;
    /// The failure's description when it failed otherwise.
    std::string error;
    /// Set when the failure was the transport's.
    std::optional<TransportErrorCode> transportCode;

    bool succeeded() const { return value.has_value(); }
};

/// The value of a body that returns nothing.
struct Done
{};

template <class Body>
using AttemptOf =
    Attempt<std::conditional_t<std::is_void_v<std::invoke_result_t<Body>>, Done, std::invoke_result_t<Body>>>;

/// Runs the body and keeps its value or its failure.
template <class Body>
auto attempt(Body&& body) -> AttemptOf<Body>
{
    AttemptOf<Body> result;
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
            body();
            result.value.emplace();
        } else {
            result.value.emplace(body());
        }
    } catch (const CancelledError&) {
        result.cancelled = true;
    } catch (const TransportError& error) {
        result.error = error.what();
        result.transportCode = error.code();
    } catch (const std::exception& error) {
        result.error = error.what();
    }
    return result;
}

} // namespace korvane
