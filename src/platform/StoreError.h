#pragma once

#include <stdexcept>
#include <string>

namespace korvane {

/// A failure of the persistence layer: opening the store, fetching or saving. The text says what
/// was being done and what SQLite answered.
class StoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace korvane
