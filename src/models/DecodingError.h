#pragma once

#include <stdexcept>
#include <string>

namespace korvane {

/// A JSON document or value that does not have the shape its reader requires.
class DecodingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace korvane
