#pragma once

#include "models/AppEnrichment.h"
#include "views/detail/sections/AppLinksBlock.h"
#include "views/detail/sections/DetailSections.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace korvane {

class SectionFailureNote;

class AdaptiveGridLayout;
class AppDetailState;
struct ITunesApp;

/// "Information": the facts of the app's store record (seller, size, category, minimum system,
/// age rating, languages, number of ratings, release dates, version, bundle id) in a grid of as many
/// columns as fit, then the catalog's platform facts and the app's web links, each under a divider,
/// when there are any. A fact the record lacks leaves no gap.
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

    /// The record the grid shows: the page's, its rating count the one the page stands by (the
    /// catalog's when it has one, as the header's), and none for a Mac app without one: its record's
    /// count is no answer.
    static ITunesApp shownRecord(const AppDetailState& state);

    /// Whether the catalog's platform facts say anything worth a block: requirements, a minimum macOS
    /// version, devices or features (the processor flags alone are not enough).
    static bool hasPlatformFacts(const PlatformInfo& info);

    explicit InformationSection(AppDetailState& state, QWidget* parent = nullptr);

    const std::vector<Fact>& shownFacts() const { return m_shown; }

    AdaptiveGridLayout* grid() const { return m_grid; }

    /// The divider and platform block while shown, else null.
    QWidget* platformPart() const { return m_platformPart; }

    /// The divider and links block while shown, else null.
    QWidget* linksPart() const { return m_linksPart; }

    /// Says that the catalog's platform facts could not be loaded, and why.
    SectionFailureNote& platformFailure() const { return *m_platformFailure; }

private:
    void refresh();
    void refreshFacts();
    void refreshPlatform();
    void refreshLinks();

    AppDetailState& m_state;
    QWidget* m_gridHost;
    AdaptiveGridLayout* m_grid;
    std::vector<Fact> m_shown;
    QWidget* m_platformPart = nullptr;
    std::optional<std::pair<PlatformInfo, bool>> m_shownPlatform;
    QWidget* m_linksPart = nullptr;
    SectionFailureNote* m_platformFailure;
    std::vector<AppLinksBlock::Link> m_shownLinks;
};

} // namespace korvane
