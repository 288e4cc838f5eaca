/*
 * Shows an app's recorded prices as a chart with a table behind "View Details", or as one summary
 * sentence when there are fewer than two points. refresh() gathers all that the drawing depends on
 * into one value and, if it differs from the last, stores it and has build() draw the content
 * anew. The static methods turn points into texts, rows and counts without touching widgets, and
 * showDetails() uses them on the same stored value. The details therefore match what the section
 * drew last.
 */
#include "views/detail/sections/PriceHistorySection.h"

#include "app/ShownText.h"
#include "components/Formatters.h"
#include "components/HistoryDetailSheet.h"
#include "components/IconTable.h"
#include "components/LinkButton.h"
#include "components/PriceHistoryChart.h"
#include "components/SheetPresenter.h"
#include "components/TintedSymbol.h"
#include "models/PriceChange.h"
#include "models/UserLocale.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/DetailText.h"
#include "views/detail/sections/SectionFailureNote.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace korvane {

using Tone = DetailText::Tone;
using Style = Theme::TextStyle;

PriceHistorySection::PriceHistorySection(AppDetailState& state, QWidget* parent)
    : SectionCard(parent)
    , m_state(state)
    , m_failure(new SectionFailureNote(state, DetailTask::history, tr("Couldn't load the price history."), this))
{
    layout()->addWidget(m_failure);
    connect(&state, &AppDetailState::changed, this, &PriceHistorySection::refresh);
    refresh();
}

QString PriceHistorySection::plainPriceText(double price)
{
    // The test is for exactly 0; other prices are written as a number without a currency.
    return price == 0 ? tr("Free") : QString::fromStdString(UserLocale::decimalText(price));
}

QString PriceHistorySection::currencyPriceText(double price, const std::optional<std::string>& currency)
{
    // Free is settled before the currency is looked at, so 0 reads "Free" with or without one. A
    // price without a currency falls back to the bare number.
    if (price == 0 || !currency) {
        return plainPriceText(price);
    }
    return Formatters::currency(price, *currency);
}

std::optional<QString> PriceHistorySection::lowestSeenText(const std::vector<PricePointData>& points)
{
    // One point has nothing to be lower than. build() relies on this limit as well, since it adds
    // the details button just when this text exists.
    if (points.size() < 2) {
        return std::nullopt;
    }
    const auto lowest =
        std::min_element(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.price < b.price; });
    return tr("Lowest seen: %1").arg(plainPriceText(lowest->price));
}

PriceHistorySection::Summary PriceHistorySection::summary(const std::vector<PricePointData>& points,
                                                          const ITunesApp& app, Date now)
{
    const std::optional<PricePointData> point = points.empty() ? std::nullopt : std::optional(points.front());
    // A recorded point wins over the record's own price, since just the point has a date for
    // "since". The record's price serves when there is no point, and then the sentence has no
    // date.
    const std::optional<double> price = point ? std::optional(point->price) : app.price;
    if (!price) {
        // The second part is left empty, and build() makes no label for it.
        return {tr("No price recorded yet"), QString()};
    }
    const QString priceText = currencyPriceText(*price, app.currency);
    const QString lead = point ? tr("%1 since %2").arg(priceText, Formatters::monthDay(point->date, now)) : priceText;
    return {lead, tr(". No price changes recorded.")};
}

std::optional<std::string> PriceHistorySection::changeText(double previous, double price)
{
    if (const std::optional<double> percent = PriceChange::percent(previous, price, 0)) {
        const auto whole = static_cast<long long>(*percent);
        // A negative number brings its own minus sign, so just the plus is added by hand: a rise
        // from 4 to 5 gives "+25%", a drop from 5 to 4 gives "-20%".
        return (price > previous ? "+" : "") + std::to_string(whole) + "%";
    }
    // Nothing can be a percentage of 0, so a step from free to paid is put in words.
    if (previous == 0 && price > 0) {
        return tr("no longer free").toStdString();
    }
    return std::nullopt;
}

std::vector<HistoryRow> PriceHistorySection::tableRows(const std::vector<PricePointData>& points,
                                                       const std::optional<std::string>& currency)
{
    std::vector<PricePointData> ordered = points;
    // Each change is worked out against the row before, so the points must be in date order first.
    // The stable sort keeps points of the same date in the order they came in.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
    std::vector<HistoryRow> rows;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        HistoryRow row{ordered[i].date, currencyPriceText(ordered[i].price, currency).toStdString(), std::nullopt};
        // The oldest row has no earlier price to compare with and keeps an empty change.
        if (i > 0) {
            row.change = changeText(ordered[i - 1].price, ordered[i].price);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

QString PriceHistorySection::sheetSubtitle(std::size_t count, const std::string& country)
{
    // Both values go into one arg() call, which fills the two places in a single pass. A country
    // "us" is shown as "US storefront".
    return tr("%1 recorded changes · %2 storefront")
        .arg(QString::number(count), QString::fromStdString(country).toUpper());
}

std::size_t PriceHistorySection::recordedChangeCount(const std::vector<PricePointData>& points)
{
    std::vector<PricePointData> ordered = points;
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
    std::size_t count = 0;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        // The first point counts as a change, and later ones count when they differ from the point
        // before. Prices 5, 5, 3, 5 give 1 + 0 + 1 + 1 = 3, so a return to an earlier price counts
        // again.
        if (i == 0 || ordered[i].price != ordered[i - 1].price) {
            ++count;
        }
    }
    return count;
}

void PriceHistorySection::showDetails()
{
    // A sheet that is already there is not doubled, and a table needs at least two points, as the
    // button that leads here does.
    if (m_sheet || !m_shown || m_shown->points.size() < 2) {
        return;
    }
    m_sheet = new HistoryDetailSheet(tr("%1 — Price History").arg(ShownText::lineFrom(m_shown->name)),
                                     sheetSubtitle(recordedChangeCount(m_shown->points), m_shown->country),
                                     tableRows(m_shown->points, m_shown->currency), tr("Price"), this);
    // Qt deletes the sheet once it is closed, so closing it needs no clean-up here.
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    SheetPresenter::open(*m_sheet);
}

void PriceHistorySection::refresh()
{
    const ITunesApp& app = m_state.app();
    // Everything build() draws from the state belongs in this value. A field left out could change
    // without the section being redrawn.
    Shown shown{m_state.priceHistory(),
                app.price,
                app.currency,
                app.trackName,
                m_state.country(),
                m_state.watching(),
                m_state.failure(DetailTask::history)};
    // m_shown is empty before the first refresh and so differs from any value, which makes the
    // constructor's call build the section.
    if (m_shown == shown) {
        return;
    }
    m_shown = std::move(shown);
    build();
}

void PriceHistorySection::build()
{
    // Replaces what was drawn before, and must come before content() is asked for the parent of
    // the new widgets.
    auto* column = replaceContent();
    QWidget* body = content();
    const Shown& shown = *m_shown;

    // The note stays below the heading, whatever is drawn anew above it.
    layout()->removeWidget(m_failure);
    layout()->addWidget(m_failure);
    auto* header = new QHBoxLayout;
    header->addWidget(DetailText::headline(tr("Price History"), body));
    header->addStretch(1);
    column->addLayout(header);
    // The heading is already in place at this point, so a failure shows as heading and note,
    // without chart or summary.
    if (m_failure->follow()) {
        // Nothing of the app's own price stands in for prices that could not be read.
        return;
    }
    if (const auto lowest = lowestSeenText(shown.points)) {
        auto* lowestLabel = DetailText::label(*lowest, Style::caption, Tone::secondary, body);
        lowestLabel->setObjectName(QStringLiteral("lowestSeen"));
        header->addWidget(lowestLabel);
        auto* details = new LinkButton(tr("View Details"), body);
        details->setFont(Theme::font(Style::caption));
        details->setObjectName(QStringLiteral("viewPriceDetails"));
        connect(details, &QPushButton::clicked, this, &PriceHistorySection::showDetails);
        header->addWidget(details);
    }

    if (shown.points.size() >= 2) {
        auto* chart = new PriceHistoryChart(shown.points, shown.currency, body);
        chart->setObjectName(QStringLiteral("priceChart"));
        column->addWidget(chart);
        return;
    }

    // Fewer than two points: a summary line instead of the chart.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 12, 0, 12);
    row->setSpacing(8);
    auto* symbol = new QLabel(body);
    symbol->setPixmap(tintedSymbol(QStringLiteral("chart.line.uptrend.xyaxis"), ViewTints::tertiaryText(palette()), 16,
                                   devicePixelRatioF()));
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    // summary() takes a record but reads just its price and currency, so a bare one is filled from
    // the stored values.
    ITunesApp priced;
    priced.price = shown.price;
    priced.currency = shown.currency;
    const Summary line = summary(shown.points, priced);
    auto* sentence = new QHBoxLayout;
    // No gap between the two labels, because the second begins with the full stop that ends the
    // first.
    sentence->setSpacing(0);
    auto* lead = DetailText::label(line.lead, Style::caption, Tone::secondary, body, QFont::DemiBold);
    lead->setObjectName(QStringLiteral("summaryLead"));
    sentence->addWidget(lead);
    if (!line.rest.isEmpty()) {
        auto* rest = DetailText::label(line.rest, Style::caption, Tone::secondary, body);
        rest->setObjectName(QStringLiteral("summaryRest"));
        sentence->addWidget(rest);
    }
    sentence->addStretch(1);
    text->addLayout(sentence);
    // The hint needs a definite no: while it is unknown whether the app is watched, nothing is
    // suggested.
    if (shown.isWatched.has_value() && !*shown.isWatched) {
        auto* hint = DetailText::label(tr("Add it to your Watchlist to get an alert if the price drops."),
                                       Style::caption, Tone::tertiary, body);
        hint->setObjectName(QStringLiteral("watchHint"));
        text->addWidget(hint);
    }
    row->addLayout(text, 1);
    column->addLayout(row);
}

} // namespace korvane
