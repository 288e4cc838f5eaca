#pragma once

#include "views/detail/DetailSections.h"

#include <QString>
#include <vector>

namespace korvane {

class AdaptiveGridLayout;
class AppDetailState;
struct ITunesApp;

/// "Information": the facts of the app's store record (seller, size, category, minimum system,
/// age rating, languages, number of ratings, release dates, version, bundle id) in a grid of as many
/// columns as fit. A fact the record lacks leaves no gap.
class InformationSection : public SectionCard
{
    Q_OBJECT

public:
    struct Fact
    {
        QString label;
        QString value;

        bool operator==(const Fact&) const = default;
    };

    /// The facts the record has, in their order.
    static std::vector<Fact> facts(const ITunesApp& app);

    explicit InformationSection(AppDetailState& state, QWidget* parent = nullptr);

    const std::vector<Fact>& shownFacts() const { return m_shown; }

    AdaptiveGridLayout* grid() const { return m_grid; }

private:
    void refresh();

    AppDetailState& m_state;
    QWidget* m_gridHost;
    AdaptiveGridLayout* m_grid;
    std::vector<Fact> m_shown;
};

} // namespace korvane
