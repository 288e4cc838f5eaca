#pragma once

#include "components/HistoryDetailSheet.h"
#include "models/HistoryRow.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/sections/DetailSections.h"

#include <QPointer>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

class SectionFailureNote;

/// "Chart Rank History": the positions Korvane recorded for the page's app, from the daily top 50
/// records or the catalog's reported ranks; a chart with a table sheet from two points on, a one-line
/// label for one, and nothing at all without any; when the recorded ranks could not be read, that
/// failure with Try Again. When the daily recording of the page's storefront failed, it says so.
class RankHistorySection : public SectionCard
{
    Q_OBJECT

public:
    explicit RankHistorySection(AppDetailState& state, QWidget* parent = nullptr);

    /// Opens the table of every recorded position ("View Details").
    void showDetails();

    HistoryDetailSheet* sheet() const { return m_sheet; }

    /// "Overall · 5 days recorded" or "Games · 3 changes".
    static QString caption(const RankPoints& ranks);
    /// The line shown for a single point.
    static QString singlePointText(const RankPoints& ranks, Date now = Date::now());
    /// Where the numbers come from.
    static QString footnote(const RankPoints& ranks);
    /// "Overall chart · US storefront", "Games · US storefront" or "US storefront".
    static QString sheetSubtitle(const RankPoints& ranks, const std::string& country);
    /// One row per point, oldest first, each move measured against the point before it.
    static std::vector<HistoryRow> tableRows(const std::vector<RankPointData>& points);
    /// "▲ 3 places", "▼ 1 place", or nothing for the same place.
    static std::optional<std::string> changeText(int previous, int position);
    /// The line that tells a daily recording that failed, for the library's reason.
    static QString recordingFailureText(const std::string& reason);

private:
    struct Shown
    {
        std::vector<RankPointData> points;
        bool fromDailyRecords = false;
        std::string name;
        std::string country;
        /// Why the recorded ranks could not be read; the section then says so in place of them.
        std::optional<QString> failure;
        /// Why the last daily recording of the page's storefront failed.
        std::optional<QString> recordingFailure;

        bool operator==(const Shown&) const = default;
    };

    void refresh();
    void build();
    void addRecordingFailure();

    AppDetailState& m_state;
    SectionFailureNote* m_failure;
    std::optional<Shown> m_shown;
    QPointer<HistoryDetailSheet> m_sheet;
};

} // namespace korvane
