#pragma once

#include <QPalette>
#include <QRectF>

class QPainter;

namespace korvane {

// The placeholder cells that mirror the result and review cells while their data loads. Each draws its
// grey shapes into a cell rectangle at a phase of the sweep; none keeps state.

/// A grid card: icon, name and details, price.
struct SkeletonCard
{
    static constexpr double kHeight = 216;
    static void paint(QPainter& painter, const QRectF& cell, double phase, const QPalette& palette);
};

/// A list row: icon, two lines, a detail and the price.
struct SkeletonRow
{
    static constexpr double kHeight = 60;
    static void paint(QPainter& painter, const QRectF& cell, double phase, const QPalette& palette);
};

/// A showcase cell: icon and three lines over a screenshot area of ratio 1.6.
struct SkeletonShowcase
{
    static double height(double width);
    static void paint(QPainter& painter, const QRectF& cell, double phase, const QPalette& palette);
};

/// A customer review card: a title and three lines of text.
struct SkeletonReviewCard
{
    static constexpr double kHeight = 83;
    static void paint(QPainter& painter, const QRectF& cell, double phase, const QPalette& palette);
};

} // namespace korvane
