#pragma once

#include "support/ClockJumps.h"

#include <QTest>

namespace korvane::test {

/// The rows of a Qt Test table over the clock jumps: the column "aheadSeconds", a row each.
inline void addClockJumpRows()
{
    QTest::addColumn<double>("aheadSeconds");
    for (const ClockJump& jump : kClockJumps) {
        QTest::newRow(jump.name) << jump.aheadSeconds;
    }
}

} // namespace korvane::test
