#pragma once

#include "components/HistoryDetailSheet.h"
#include "models/HistoryRow.h"
#include "models/ITunesApp.h"
#include "models/PricePointData.h"
#include "views/detail/sections/DetailSections.h"

#include <QPointer>
#include <QString>
#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace korvane {

class AppDetailState;
class SectionFailureNote;

/// "Price History": the prices recorded for the page's app in its storefront, as a chart with the
/// lowest price seen and a table sheet from two points on, else a one-line summary with a hint to
/// watch the app; when the recorded prices could not be read, that failure with Try Again instead.
class PriceHistorySection : public SectionCard
{
    Q_OBJECT

public:
    /// The summary of fewer than two points: a semibold lead and the regular rest of the line.
    struct Summary
    {
        QString lead;
        QString rest;

        bool operator==(const Summary&) const = default;
    };

    explicit PriceHistorySection(AppDetailState& state, QWidget* parent = nullptr);

    /// Opens the table of every recorded price ("View Details").
    void showDetails();

    /// The table sheet while it is open.
    HistoryDetailSheet* sheet() const { return m_sheet; }

    /// "Free" for 0, else two fraction digits with the locale's grouping and no currency symbol.
    static QString plainPriceText(double price);
    /// "Free" for 0, else the amount in the currency, or the plain text without one.
    static QString currencyPriceText(double price, const std::optional<std::string>& currency);
    /// "Lowest seen: …" of the cheapest point; nothing with fewer than two points.
    static std::optional<QString> lowestSeenText(const std::vector<PricePointData>& points);
    /// The line shown with fewer than two points, from the point or else the app's own price.
    static Summary summary(const std::vector<PricePointData>& points, const ITunesApp& app, Date now = Date::now());
    /// One row per point, oldest first, each change measured against the point before it.
    static std::vector<HistoryRow> tableRows(const std::vector<PricePointData>& points,
                                             const std::optional<std::string>& currency);
    /// "-40%", "+101%", "no longer free", or nothing between two prices.
    static std::optional<std::string> changeText(double previous, double price);
    /// "7 recorded changes · US storefront".
    static QString sheetSubtitle(std::size_t count, const std::string& country);

    /// The first recorded price and each later one that differs from the price before it, in date order:
    /// a price recorded again is no change.
    static std::size_t recordedChangeCount(const std::vector<PricePointData>& points);

private:
    /// What the section draws; it is rebuilt only when this changes.
    struct Shown
    {
        std::vector<PricePointData> points;
        std::optional<double> price;
        std::optional<std::string> currency;
        std::string name;
        std::string country;
        /// None while the watchlist is not known: then no hint to watch it.
        std::optional<bool> isWatched;
        /// Why the recorded prices could not be read; the section then says so in place of them.
        std::optional<QString> failure;

        bool operator==(const Shown&) const = default;
    };

    void refresh();
    void build();

    AppDetailState& m_state;
    SectionFailureNote* m_failure;
    std::optional<Shown> m_shown;
    QPointer<HistoryDetailSheet> m_sheet;
};

} // namespace korvane
