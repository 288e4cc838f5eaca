/*
 * Draws a rating as five star characters; 7 is clamped to five filled, -1 to none.
 */
#include "models/AppReview.h"

#include <algorithm>

namespace korvane {

std::string AppReview::stars(int rating)
{
    const int filled = std::clamp(rating, 0, 5);
    std::string text;
    for (int star = 0; star < 5; ++star) {
        text += star < filled ? "\u2605" : "\u2606";
    }
    return text;
}

} // namespace korvane
