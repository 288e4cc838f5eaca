#pragma once

#include "models/DetailSection.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

/// The user's order and visibility of the detail page's sections, stored in user defaults as a
/// JSON string. Every layout holds each section exactly once in its order.
class DetailLayout
{
public:
    /// All sections in declaration order, none hidden.
    DetailLayout();

    /// Repairs the order: later duplicates are dropped and missing sections are put back at their
    /// default index (or at the end when the order is shorter).
    DetailLayout(std::vector<DetailSection> order, std::set<DetailSection> hidden);

    static DetailLayout defaultLayout() { return DetailLayout(); }

    /// Reads a stored string; an empty, malformed or incomplete one gives the default layout.
    static DetailLayout decode(std::string_view text);

    /// Compact JSON: {"order":[…],"hidden":[…]} with the hidden names sorted.
    std::string encoded() const;

    const std::vector<DetailSection>& order() const { return m_order; }

    const std::set<DetailSection>& hidden() const { return m_hidden; }

    /// The order without the hidden sections.
    std::vector<DetailSection> visibleSections() const;

    bool operator==(const DetailLayout&) const = default;

private:
    std::vector<DetailSection> m_order;
    std::set<DetailSection> m_hidden;
};

} // namespace korvane
