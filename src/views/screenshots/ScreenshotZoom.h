#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>

namespace korvane {

/// How far a screenshot is magnified (1 = fitted into the window, at most 8) and how far the
/// magnified image is panned from its centred place. Pure values; the viewer keeps two of them:
/// the one drawn, and the one a gesture or command last left, from which the next gesture starts.
struct ScreenshotZoom
{
    static constexpr double kMaxScale = 8;
    /// Above this the image counts as zoomed: rounding never leaves a fitted image "zoomed".
    static constexpr double kZoomedAbove = 1.001;
    static constexpr double kZoomInFactor = 1.5;
    static constexpr double kZoomOutFactor = 2.0 / 3.0;
    static constexpr double kDoubleClickScale = 2.5;
    /// The view size the zoom commands clamp the pan against, whatever the window's size.
    static constexpr QSizeF kCommandViewSize{1100, 750};

    double scale = 1;
    QPointF offset;

    bool operator==(const ScreenshotZoom&) const = default;

    bool isZoomed() const { return scale > kZoomedAbove; }

    /// The offset limited so that the scaled image's edge stops at the view's edge.
    static QPointF clampOffset(QPointF offset, double scale, QSizeF viewSize);

    /// A zoom command (in, out) from this zoom: the scale times the factor within 1…8, fitted
    /// exactly when it falls to 1.
    ScreenshotZoom zoomedBy(double factor) const;

    /// A pinch that has magnified by `magnification` since it began at `committed`, keeping this
    /// zoom's pan as far as the view allows.
    ScreenshotZoom pinched(const ScreenshotZoom& committed, double magnification, QSizeF viewSize) const;

    /// The end of a pinch: a pinch that ends fitted snaps to exactly fitted.
    ScreenshotZoom pinchEnded() const;

    /// A drag by `translation` since it began at `committed`; a fitted image does not move.
    ScreenshotZoom dragged(const ScreenshotZoom& committed, QPointF translation, QSizeF viewSize) const;

    /// A double click: back to fitted when zoomed, else to 250 %.
    ScreenshotZoom doubleClicked() const;

    /// "150%": the scale in percent, truncated.
    QString percentText() const;
};

} // namespace korvane
