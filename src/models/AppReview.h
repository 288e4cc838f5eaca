#pragma once

#include "models/Date.h"

#include <optional>
#include <string>

namespace korvane {

/// One customer review from the catalog. Identity is `id`.
struct AppReview
{
    std::string id;
    std::string title;
    std::string body;
    int rating = 0;
    std::string userName;
    std::optional<Date> date;
    bool isEdited = false;
    std::optional<std::string> developerResponse;
    std::optional<Date> developerResponseDate;

    bool operator==(const AppReview&) const = default;

    /// "★★★☆☆" for 3: the rating, clamped to 0…5, in filled stars, the rest of five in empty ones.
    static std::string stars(int rating);
};

} // namespace korvane
