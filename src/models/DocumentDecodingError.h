#pragma once

#include <stdexcept>
#include <string>

namespace korvane {

/// A strictly read document that is refused as a whole: bad JSON, a missing required key, a value
/// of the wrong type or out of range anywhere in it.
class DocumentDecodingError : public std::runtime_error
{
public:
    explicit DocumentDecodingError(const std::string& what)
        : std::runtime_error(what)
    {}
};

} // namespace korvane
