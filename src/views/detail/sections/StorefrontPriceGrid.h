#pragma once

#include "models/StorefrontComparison.h"

#include <QWidget>
#include <string>
#include <vector>

namespace korvane {

/// The cells of a storefront comparison in adaptive columns at least 150 wide: flag, name and price,
/// the cheapest of a shared currency in bold green, unsold ones faint, the page's own storefront
/// on a tinted cell. Painted as one widget.
class StorefrontPriceGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMinimumColumnWidth = 150;
    static constexpr int kColumnSpacing = 8;
    static constexpr int kRowSpacing = 6;

    /// What one cell shows.
    struct Cell
    {
        QString flag;
        QString name;
        QString price;
        bool isCheapest = false;
        bool isAvailable = false;
        bool isPageStorefront = false;

        bool operator==(const Cell&) const = default;
    };

    explicit StorefrontPriceGrid(QWidget* parent = nullptr);

    void setComparison(const StorefrontComparison& comparison, const std::string& pageCountry);

    const std::vector<Cell>& cells() const { return m_cells; }

    static std::vector<Cell> cellsOf(const StorefrontComparison& comparison, const std::string& pageCountry);

    /// Columns that fit in a width, at least one.
    static int columnsFor(int width);

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int rowHeight() const;

    std::vector<Cell> m_cells;
};

} // namespace korvane
