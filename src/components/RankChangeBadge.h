#pragma once

#include "models/RankChange.h"

#include <QWidget>
#include <optional>

class QPainter;

namespace korvane {

/// How an app moved in a chart since yesterday: a green or red arrow with the places, a blue "NEW"
/// capsule, or nothing (no room taken) when it stayed or nothing is known.
class RankChangeBadge : public QWidget
{
    Q_OBJECT

public:
    explicit RankChangeBadge(std::optional<RankChange> change, QWidget* parent = nullptr);

    void setChange(std::optional<RankChange> change);

    QSize sizeHint() const override;

    static bool drawsNothing(const std::optional<RankChange>& change);
    /// The places moved as plain digits, "NEW", or empty.
    static QString text(const std::optional<RankChange>& change);
    static QString toolTip(const std::optional<RankChange>& change);
    /// The arrow symbol of up and down; empty otherwise.
    static QString symbolName(const std::optional<RankChange>& change);
    /// Green up, red down, blue new. On a dark ground (`darkGround`: the card's rank pill, as light as it
    /// gets) a move is brightened by kBrightenOnDark, and further where that is not enough to read on
    /// it; "NEW" there is white, on a capsule filled with the blue.
    static QColor color(const std::optional<RankChange>& change, const QPalette& palette,
                        const std::optional<QColor>& darkGround = std::nullopt);

    static QSizeF size(const std::optional<RankChange>& change);
    /// Draws the badge with its left edge at `origin.x()`, centred in `height` below `origin.y()`.
    static void paint(QPainter& painter, QPointF origin, double height, const std::optional<RankChange>& change,
                      const QPalette& palette, const std::optional<QColor>& darkGround = std::nullopt);

    static constexpr double kBrightenOnDark = 0.25;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<RankChange> m_change;
};

} // namespace korvane
