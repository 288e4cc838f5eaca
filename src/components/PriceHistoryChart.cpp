#include "components/PriceHistoryChart.h"

#include "components/DateTimeText.h"
#include "components/HistorySeries.h"
#include "models/UserLocale.h"

#include <unicode/currunit.h>

namespace korvane {

namespace {

bool isCurrencyCode(const std::optional<std::string>& code)
{
    return code && code->size() == 3 &&
           std::all_of(code->begin(), code->end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

HistoryChartView::Sample sample(const PricePointData& point)
{
    return {point.date, point.price};
}

} // namespace

PriceHistoryChart::PriceHistoryChart(std::vector<PricePointData> points, std::optional<std::string> currency,
                                     QWidget* parent)
    : HistoryChartView(ViewTints::Tint::blue, parent)
    , m_points(std::move(points))
    , m_currency(std::move(currency))
{
    setFixedHeight(kHeight);
    setAccessibleName(tr("Price history"));
    reload();
}

std::vector<PricePointData> PriceHistoryChart::extendedPoints() const
{
    return HistorySeries::extended(m_points, now());
}

QString PriceHistoryChart::priceLabel(double value, const std::optional<std::string>& currency)
{
    if (value == 0) {
        return tr("Free");
    }
    using namespace icu::number;
    if (isCurrencyCode(currency)) {
        std::string code = *currency;
        std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
        UErrorCode status = U_ZERO_ERROR;
        const icu::CurrencyUnit unit(icu::StringPiece(code), status);
        if (U_SUCCESS(status)) {
            return QString::fromStdString(UserLocale::formattedNumber(
                "currency-whole:" + code, NumberFormatter::with().unit(unit).precision(Precision::integer()), value));
        }
    }
    return QString::fromStdString(UserLocale::numberText(value, 0));
}

QString PriceHistoryChart::tooltipPriceText(double value, const std::optional<std::string>& currency)
{
    if (value == 0) {
        return tr("Free");
    }
    if (isCurrencyCode(currency)) {
        return QString::fromStdString(UserLocale::currencyText(value, *currency));
    }
    return QString::fromStdString(UserLocale::decimalText(value));
}

std::vector<HistoryChartView::Sample> PriceHistoryChart::samples() const
{
    std::vector<Sample> series;
    for (const auto& point : extendedPoints()) {
        series.push_back(sample(point));
    }
    return series;
}

std::vector<HistoryChartView::AxisMark> PriceHistoryChart::marksFor(double low, double high) const
{
    // Whole-amount labels need whole steps, or two marks would read the same.
    std::vector<AxisMark> marks;
    for (const double value : roundMarks(std::min(low, 0.0), std::max(high, 0.0), 1)) {
        marks.push_back({value, priceLabel(value, m_currency)});
    }
    return marks;
}

std::optional<HistoryChartView::Sample> PriceHistoryChart::nearestSample(Date date) const
{
    const auto point = HistorySeries::nearest(extendedPoints(), date);
    return point ? std::optional(sample(*point)) : std::nullopt;
}

void PriceHistoryChart::setHovered(std::optional<Date> date)
{
    m_hovered = date ? HistorySeries::nearest(extendedPoints(), *date) : std::nullopt;
}

std::optional<HistoryChartView::Sample> PriceHistoryChart::hoveredSample() const
{
    return m_hovered ? std::optional(sample(*m_hovered)) : std::nullopt;
}

QStringList PriceHistoryChart::readoutFor() const
{
    return {tooltipPriceText(m_hovered->price, m_currency), abbreviatedDateTimeText(m_hovered->date)};
}

} // namespace korvane
