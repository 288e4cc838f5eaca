#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace korvane {

/// A JSON document or value that does not have the shape its reader requires.
class DecodingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;

    /// The same failure saying what was being read: what + " could not be read: " + the reader's words,
    /// so that a person learns which reply failed and not only where the parser stopped.
    static DecodingError reading(std::string_view what, const DecodingError& cause)
    {
        return DecodingError(std::string(what) + " could not be read: " + cause.what());
    }
};

} // namespace korvane
