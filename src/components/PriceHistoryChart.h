#pragma once

#include "components/PointHistoryChart.h"
#include "models/PricePointData.h"

#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// The recorded price of one app in one storefront over time: a blue step line carried on to now over a
/// value axis that always includes 0, with a read-out of the price and moment nearest to the pointer.
class PriceHistoryChart : public PointHistoryChart<PricePointData>
{
    Q_OBJECT

public:
    static constexpr int kHeight = 160;

    /// `points` oldest first; `currency` the ISO 4217 code of the prices, or nothing for plain numbers.
    PriceHistoryChart(std::vector<PricePointData> points, std::optional<std::string> currency,
                      QWidget* parent = nullptr);

    /// An axis label: "Free" for 0, else a whole amount in the currency or a whole number.
    static QString priceLabel(double value, const std::optional<std::string>& currency);
    /// The read-out's price: "Free" for 0, else the amount with the currency's fraction digits, or a
    /// number with two.
    static QString tooltipPriceText(double value, const std::optional<std::string>& currency);

protected:
    double valueOf(const PricePointData& point) const override { return point.price; }

    std::vector<AxisMark> marksFor(double low, double high) const override;
    QStringList readoutFor() const override;

private:
    std::optional<std::string> m_currency;
};

} // namespace korvane
