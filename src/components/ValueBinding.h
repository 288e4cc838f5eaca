#pragma once

#include <functional>
#include <utility>

namespace korvane {

/// Read and write access to a value that someone else owns, so that an editor keeps no copy of it.
template <class T>
struct ValueBinding
{
    std::function<T()> get;
    std::function<void(T)> set;

    /// A binding to a variable that outlives the editor.
    static ValueBinding to(T& value)
    {
        return {[&value] { return value; },
                [&value](T next) {
                    value = std::move(next);
                }};
    }
};

} // namespace korvane
