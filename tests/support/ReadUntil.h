#pragma once

#include "support/QtTestMain.h"

#include <QTest>

namespace korvane::test {

/// How long a reading of what a window draws is taken again until it holds: a loaded machine lays
/// out, loads and repaints late (a sanitizer build at twice the scale took more than five seconds to
/// draw a list anew), and a drawing that is right holds at once.
constexpr int kReadingMilliseconds = kUnhurriedWaitMs;

/// Takes `read()` until `holds` is true of it or the time has passed, with the events handled
/// between readings, and returns the last reading, to check and to show in a failure.
template <class Read, class Holds>
auto readUntil(Read read, Holds holds, int milliseconds = kReadingMilliseconds)
{
    auto reading = read();
    if (!holds(reading)) {
        // The caller checks the last reading, and names what is wrong with it.
        static_cast<void>(QTest::qWaitFor(
            [&] {
                reading = read();
                return holds(reading);
            },
            milliseconds));
    }
    return reading;
}

} // namespace korvane::test
