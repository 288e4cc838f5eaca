#pragma once

#include "models/StorefrontComparison.h"
#include "views/detail/sections/DetailSections.h"

#include <optional>
#include <string>

namespace korvane {

class AppDetailState;

/// "Price by Storefront": on request, what the page's app costs in a fixed set of storefronts, each
/// in its own currency, with the cheapest of a shared currency marked and the saving summed up. The
/// comparison runs elsewhere; the section asks for it through the page's state and shows its
/// progress and result. A storefront that could not be asked is listed as such, with the reason and
/// Try Again.
class StorefrontComparisonSection : public SectionCard
{
    Q_OBJECT

public:
    /// The number of storefronts the introduction promises.
    static constexpr int kComparedStorefronts = 12;

    explicit StorefrontComparisonSection(AppDetailState& state, QWidget* parent = nullptr);

    /// The introduction shown before any comparison.
    static QString introText();

    /// Shown above the introduction when no storefront answered the last comparison.
    static QString failureText();

    /// What the note under the prices says of the storefronts that could not be asked, with their
    /// failures' words: "Couldn't check United Kingdom. Apple's server returned an error (HTTP 503)."
    static QString failedStorefrontsText(const StorefrontComparison& comparison);

    /// The line under them when a saving is named: it was found among the storefronts that answered.
    static QString leftOutText();

private:
    struct Shown
    {
        std::optional<StorefrontComparison> comparison;
        bool isComparing = false;
        std::optional<std::string> progress;
        std::string country;
        std::optional<QString> failure;

        bool operator==(const Shown&) const = default;
    };

    void refresh();
    void build();

    AppDetailState& m_state;
    std::optional<Shown> m_shown;
};

} // namespace korvane
