/*
 * Shows an app's recorded chart positions as a card that is redrawn when its data changes.
 * refresh() runs at construction and on the state's change signal, gathers what the card draws
 * into one Shown value, and calls build() when that value differs from the last one. build() then
 * settles on a failure, an empty section, a single line or a chart, and showDetails() fills its
 * table from the same stored value. The static functions take their data as arguments, so texts
 * and rows can be made without a section.
 */
#include "views/detail/sections/RankHistorySection.h"

#include "app/ShownText.h"
#include "app/UnsavedReason.h"
#include "components/HistoryDetailSheet.h"
#include "components/LinkButton.h"
#include "components/RankHistoryChart.h"
#include "components/RelativeDayText.h"
#include "components/SheetPresenter.h"
#include "components/TintedSymbol.h"
#include "views/detail/DetailText.h"
#include "views/detail/sections/SectionFailureNote.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

namespace korvane {

using Tone = DetailText::Tone;
using Style = Theme::TextStyle;

namespace {

QString numbered(long long value)
{
    return QString::number(value);
}

/// The genre of the newest point, when it has one.
std::optional<QString> newestGenre(const std::vector<RankPointData>& points)
{
    // The last element is taken as the newest, so the points have to arrive in date order; unlike
    // tableRows(), nothing is sorted here. An empty list is ruled out first, because back() needs
    // an element.
    if (points.empty() || !points.back().genreName) {
        return std::nullopt;
    }
    return ShownText::lineFrom(*points.back().genreName);
}

} // namespace

RankHistorySection::RankHistorySection(AppDetailState& state, QWidget* parent)
    : SectionCard(parent)
    , m_state(state)
    , m_failure(new SectionFailureNote(state, DetailTask::history, tr("Couldn't load the chart rank history."), this))
{
    layout()->addWidget(m_failure);
    connect(&state, &AppDetailState::changed, this, &RankHistorySection::refresh);
    refresh();
}

QString RankHistorySection::recordingFailureText(const std::string& reason)
{
    return tr("Today's top charts couldn't be recorded: %1. Korvane tries again at its next recording.")
        .arg(UnsavedReason::text(reason));
}

QString RankHistorySection::caption(const RankPoints& ranks)
{
    const auto count = static_cast<long long>(ranks.points.size());
    // Every point counts, the first one included: five daily records give "5 days recorded", and
    // three catalog ranks give "3 changes", with the genre of the newest point in front when it
    // has one.
    if (ranks.fromDailyRecords) {
        return (count == 1 ? tr("Overall · %1 day recorded") : tr("Overall · %1 days recorded")).arg(numbered(count));
    }
    const QString changes = (count == 1 ? tr("%1 change") : tr("%1 changes")).arg(numbered(count));
    const auto genre = newestGenre(ranks.points);
    // Both values go into one arg() call, which fills the places in a single pass. With two
    // chained calls, a genre that itself held "%2" would be filled in by the second.
    return genre ? tr("%1 · %2").arg(*genre, changes) : changes;
}

QString RankHistorySection::singlePointText(const RankPoints& ranks, Date now)
{
    if (ranks.points.empty()) {
        return {};
    }
    const RankPointData& point = ranks.points.front();
    if (ranks.fromDailyRecords) {
        return tr("#%1 overall — recording started %2").arg(numbered(point.position), relativeDayText(point.date, now));
    }
    if (point.genreName) {
        return tr("First rank recorded: #%1 in %2")
            .arg(numbered(point.position), ShownText::lineFrom(*point.genreName));
    }
    return tr("First rank recorded: #%1").arg(numbered(point.position));
}

QString RankHistorySection::footnote(const RankPoints& ranks)
{
    if (!ranks.fromDailyRecords) {
        return tr("Apple publishes only an app's current position, so this is built from ranks Korvane has "
                  "recorded on this storefront.");
    }
    // Two points is the same threshold at which build() draws the chart, so the promise of a line
    // below is made just while there is none.
    if (ranks.points.size() >= 2) {
        return tr("Apple publishes only an app's current position, so this is built from the daily top 50 Korvane "
                  "records. Days outside the top 50 are left out rather than guessed at.");
    }
    return tr("Apple publishes only an app's current position, so this is built from the daily top 50 Korvane "
              "records. A line appears once a second day is recorded.");
}

QString RankHistorySection::sheetSubtitle(const RankPoints& ranks, const std::string& country)
{
    const QString code = QString::fromStdString(country).toUpper();
    if (ranks.fromDailyRecords) {
        return tr("Overall chart · %1 storefront").arg(code);
    }
    const auto genre = newestGenre(ranks.points);
    return genre ? tr("%1 · %2 storefront").arg(*genre, code) : tr("%1 storefront").arg(code);
}

std::optional<std::string> RankHistorySection::changeText(int previous, int position)
{
    // A smaller number is a better place, so the arrow points up when the position falls. From 8
    // to 5 gives moved = 3 and "▲ 3 places"; from 4 to 5 gives "▼ 1 place".
    const int moved = std::abs(previous - position);
    if (moved == 0) {
        return std::nullopt;
    }
    const QString arrow = position < previous ? QStringLiteral("▲") : QStringLiteral("▼");
    const QString text = (moved == 1 ? tr("%1 %2 place") : tr("%1 %2 places")).arg(arrow, numbered(moved));
    return text.toStdString();
}

std::vector<HistoryRow> RankHistorySection::tableRows(const std::vector<RankPointData>& points)
{
    std::vector<RankPointData> ordered = points;
    // A copy is sorted, so the caller's list keeps its order, and the stable sort leaves points of
    // equal date as they came. Positions 8, 5, 5 become "#8" without a change, "#5" with "▲ 3
    // places" and "#5" without a change, since changeText() returns nothing for an unmoved place.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
    std::vector<HistoryRow> rows;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        HistoryRow row{ordered[i].date, "#" + std::to_string(ordered[i].position), std::nullopt};
        if (i > 0) {
            row.change = changeText(ordered[i - 1].position, ordered[i].position);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void RankHistorySection::showDetails()
{
    // An open sheet blocks a second one. The sheet deletes itself on closing and m_sheet is a
    // QPointer, which then turns null, so the next click can open a new sheet. With fewer than two
    // points there is nothing to compare in a table.
    if (m_sheet || !m_shown || m_shown->points.size() < 2) {
        return;
    }
    const RankPoints ranks{m_shown->points, m_shown->fromDailyRecords};
    m_sheet = new HistoryDetailSheet(tr("%1 — Chart Rank History").arg(ShownText::lineFrom(m_shown->name)),
                                     sheetSubtitle(ranks, m_shown->country), tableRows(ranks.points), tr("Rank"), this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    SheetPresenter::open(*m_sheet);
}

void RankHistorySection::refresh()
{
    RankPoints ranks = m_state.rankPoints();
    // The values follow the order of Shown's fields, so a field added or moved there has to be
    // matched here. Moving the points out leaves the ranks.fromDailyRecords flag readable on the
    // next line.
    Shown shown{std::move(ranks.points),
                ranks.fromDailyRecords,
                m_state.app().trackName,
                m_state.country(),
                m_state.failure(DetailTask::history),
                std::nullopt};
    if (const auto recording = m_state.chartRecordingFailure()) {
        shown.recordingFailure = recordingFailureText(*recording);
    }
    // An empty m_shown equals no value, so the first call gets past this check and builds. Later
    // signals that change nothing drawn here end at this point and leave the widgets alone.
    if (m_shown == shown) {
        return;
    }
    m_shown = std::move(shown);
    build();
}

void RankHistorySection::build()
{
    const Shown& shown = *m_shown;
    // A read failure comes before any points. The section is made visible explicitly, because an
    // earlier build without points may have hidden it.
    if (shown.failure) {
        setVisible(true);
        replaceContent()->addWidget(DetailText::headline(tr("Chart Rank History"), content()));
        addRecordingFailure();
        // The note stays below the heading drawn anew above it.
        layout()->removeWidget(m_failure);
        layout()->addWidget(m_failure);
        m_failure->follow();
        return;
    }
    m_failure->follow();
    // Nothing recorded and nothing to tell: the section takes no space at all.
    setVisible(!shown.points.empty() || shown.recordingFailure);
    // Without points the heading appears solely to carry a recording failure; otherwise the old
    // content is cleared, so nothing outdated remains in the hidden section.
    if (shown.points.empty()) {
        if (shown.recordingFailure) {
            replaceContent()->addWidget(DetailText::headline(tr("Chart Rank History"), content()));
            addRecordingFailure();
        } else {
            clearContent();
        }
        return;
    }
    const RankPoints ranks{shown.points, shown.fromDailyRecords};
    auto* column = replaceContent();
    // Fetched after replaceContent(), as the widgets made below take it as their parent and belong
    // with the new column.
    QWidget* body = content();

    auto* header = new QHBoxLayout;
    header->addWidget(DetailText::headline(tr("Chart Rank History"), body));
    header->addStretch(1);
    auto* captionLabel = DetailText::label(caption(ranks), Style::caption, Tone::secondary, body);
    captionLabel->setObjectName(QStringLiteral("rankCaption"));
    header->addWidget(captionLabel);
    if (shown.points.size() >= 2) {
        auto* details = new LinkButton(tr("View Details"), body);
        details->setFont(Theme::font(Style::caption));
        details->setObjectName(QStringLiteral("viewRankDetails"));
        connect(details, &QPushButton::clicked, this, &RankHistorySection::showDetails);
        header->addWidget(details);
    }
    column->addLayout(header);

    // One point makes no line, so it is told in words. The bound matches the one for the "View
    // Details" link above and the one in showDetails().
    if (shown.points.size() >= 2) {
        auto* chart = new RankHistoryChart(shown.points, body);
        chart->setObjectName(QStringLiteral("rankChart"));
        column->addWidget(chart);
    } else {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        auto* symbol = new QLabel(body);
        symbol->setPixmap(tintedSymbol(QStringLiteral("clock.arrow.circlepath"), ViewTints::secondaryText(palette()),
                                       14, devicePixelRatioF()));
        line->addWidget(symbol);
        auto* text = DetailText::label(singlePointText(ranks), Style::callout, Tone::secondary, body);
        text->setObjectName(QStringLiteral("singleRank"));
        line->addWidget(text);
        line->addStretch(1);
        column->addLayout(line);
    }
    auto* note = DetailText::label(footnote(ranks), Style::caption2, Tone::tertiary, body);
    note->setObjectName(QStringLiteral("rankFootnote"));
    note->setWordWrap(true);
    column->addWidget(note);
    addRecordingFailure();
}

// Appends to the content that is there now, so each branch of build() calls it after
// replaceContent() and at the place where the line should appear. The cast is unchecked and relies
// on the content's layout being a QVBoxLayout.
void RankHistorySection::addRecordingFailure()
{
    if (!m_shown->recordingFailure) {
        return;
    }
    auto* line = DetailText::label(*m_shown->recordingFailure, Style::caption, Tone::secondary, content());
    line->setObjectName(QStringLiteral("rankRecordingFailure"));
    line->setWordWrap(true);
    static_cast<QVBoxLayout*>(content()->layout())->addWidget(line);
}

} // namespace korvane
