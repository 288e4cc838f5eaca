#pragma once

namespace korvane {

/// How a client uses its HTTP cache for GET requests.
enum class CachePolicy
{
    /// Fresh stored answers are served without a request; stale ones are revalidated.
    useProtocolCachePolicy,
    /// Every request goes to the server; a cacheable answer is still stored.
    reloadIgnoringLocalCacheData,
    /// Every request goes to the server, conditional when a stored answer has a validator; a 304
    /// is answered from the stored one.
    reloadRevalidatingCacheData,
};

} // namespace korvane
