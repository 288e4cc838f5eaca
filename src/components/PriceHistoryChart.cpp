/*
 * Turns price points into axis labels and a read-out. Both texts make the same choice: 0 is "Free"
 * whatever the currency, a three-letter code gives a currency amount, and anything else a plain
 * number. The axis asks for whole amounts, while the read-out keeps the fraction.
 */
#include "components/PriceHistoryChart.h"

#include "components/DateTimeText.h"
#include "models/UserLocale.h"

#include <algorithm>
#include <cctype>

namespace korvane {

namespace {

bool isCurrencyCode(const std::optional<std::string>& code)
{
    // "US1" and an empty code fail, "usd" passes. The cast is needed because isalpha is undefined
    // for a negative char.
    return code && code->size() == 3 &&
           std::all_of(code->begin(), code->end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

} // namespace

PriceHistoryChart::PriceHistoryChart(std::vector<PricePointData> points, std::optional<std::string> currency,
                                     QWidget* parent)
    : PointHistoryChart(std::move(points), ViewTints::Tint::blue, parent)
    , m_currency(std::move(currency))
{
    setFixedHeight(kHeight);
    setAccessibleName(tr("Price history"));
    // Called here and not in a base constructor, where virtual calls would not yet reach this
    // class's valueOf() and marksFor().
    reload();
}

QString PriceHistoryChart::priceLabel(double value, const std::optional<std::string>& currency)
{
    if (value == 0) {
        return tr("Free");
    }
    if (isCurrencyCode(currency)) {
        return QString::fromStdString(UserLocale::wholeCurrencyText(value, *currency));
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

std::vector<HistoryChartView::AxisMark> PriceHistoryChart::marksFor(double low, double high) const
{
    // Whole-amount labels need whole steps, or two marks would read the same.
    std::vector<AxisMark> marks;
    // Prices from 5 to 10 ask for marks over 0 to 10, so 0 stays in the range.
    for (const double value : roundMarks(std::min(low, 0.0), std::max(high, 0.0), 1)) {
        marks.push_back({value, priceLabel(value, m_currency)});
    }
    return marks;
}

QStringList PriceHistoryChart::readoutFor() const
{
    // Needs a hovered point, as the optional is read without a test.
    return {tooltipPriceText(hovered()->price, m_currency), abbreviatedDateTimeText(hovered()->date)};
}

} // namespace korvane
