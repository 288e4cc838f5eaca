#pragma once

#include <QRectF>

namespace korvane {

/// Where an item of the result list paints one of its small marks, in the view's coordinates. The
/// marks have help text of their own, and the purchase dot a click of its own.
struct ItemMarkArea
{
    enum class Mark
    {
        rating,
        rankChange,
        owned,
        newApp,
        editorsChoice,
        purchaseDot,
    };

    Mark mark;
    QRectF rect;
    /// The whole control the mark is part of (the price tag the purchase dot sits on), which a popover
    /// opened from the mark hangs below; empty when the mark stands alone.
    QRectF control{};
};

} // namespace korvane
