#pragma once

#include <stdexcept>
#include <string>

namespace korvane {

/// A change aimed at a record that was deleted or replaced meanwhile, thrown from inside the change
/// so that it is told as a change not saved: the text says which record is gone, in the words the
/// user knows it by ("“Notes” is no longer on your watchlist").
class RecordGone : public std::runtime_error
{
public:
    explicit RecordGone(const std::string& what)
        : std::runtime_error(what)
    {}
};

} // namespace korvane
