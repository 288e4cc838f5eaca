#pragma once

#include "models/StorefrontComparison.h"

#include <QWidget>
#include <string>
#include <vector>

namespace korvane {

/// The cells of a storefront comparison in adaptive columns at least 150 wide: flag, name and price,
/// the cheapest of a shared currency in bold green, unsold and failed ones in the secondary text level,
/// which reads 4.5:1 on its cell as drawn, the page's own storefront on a tinted cell. Painted as one
/// widget, a stop of Tab with the keyboard's ring.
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
        /// The storefront could not be asked: "Failed", short enough to leave its name whole.
        bool failed = false;

        bool operator==(const Cell&) const = default;
    };

    explicit StorefrontPriceGrid(QWidget* parent = nullptr);

    void setComparison(const StorefrontComparison& comparison, const std::string& pageCountry);

    const std::vector<Cell>& cells() const { return m_cells; }

    static std::vector<Cell> cellsOf(const StorefrontComparison& comparison, const std::string& pageCountry);

    /// Columns that fit in a width, at least one.
    static int columnsFor(int width);

    /// The cell's storefront name as it is drawn at the grid's width: cut short only where its
    /// price leaves no room.
    QString drawnName(std::size_t cell) const;

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int rowHeight() const;
    static int cellWidthAt(int width);
    static QString fittedName(const Cell& cell, int cellWidth);

    std::vector<Cell> m_cells;
};

} // namespace korvane
