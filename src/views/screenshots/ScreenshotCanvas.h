#pragma once

#include "views/screenshots/ScreenshotZoom.h"

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

namespace korvane {

class ImageLoader;

/// The image area of the screenshot window: one screenshot fitted into the space left by the
/// controls (the whole area while zoomed), drawn at the zoom it is given, with a white spinner
/// until the image is there, or a line saying that it could not be loaded. It turns the pointer's pinches, Ctrl+wheel,
/// drags and double clicks into gestures for the viewer, which owns the zoom.
class ScreenshotCanvas : public QWidget
{
    Q_OBJECT

public:
    /// The space kept free around a fitted screenshot for the toolbar and the arrows.
    static constexpr QMargins kFittedInsets{28, 56, 28, 20};
    /// A drag starts once the pointer has moved this far.
    static constexpr int kDragDistance = 10;
    /// One notch of Ctrl+wheel magnifies by this much.
    static constexpr double kWheelStep = 1.25;

    explicit ScreenshotCanvas(ImageLoader& loader, QWidget* parent = nullptr);

    /// The screenshot to show, or nothing. A new address starts with the spinner; the address shown
    /// already changes nothing, so a screenshot that failed is asked for again only once another
    /// one was shown in between.
    void setUrl(std::optional<std::string> url);
    /// The zoom drawn now (it may be on its way to another), and whether the viewer is zoomed: a
    /// zoomed image takes the whole area and can be dragged.
    void setZoom(const ScreenshotZoom& drawn, bool zoomed);

    const ScreenshotZoom& drawnZoom() const { return m_zoom; }

    const std::optional<std::string>& url() const { return m_url; }

    bool hasImage() const { return m_image.has_value(); }

    /// The screenshot shown could not be loaded: the canvas says so in place of the spinner.
    bool loadFailed() const { return m_loadFailed; }

    /// What the canvas says in place of a screenshot that could not be loaded.
    static QString failedText();

    /// The frame the screenshot is fitted into, before the zoom: the insets leave the controls free
    /// while fitted.
    QRectF frame() const;
    /// Where the image is drawn now, zoom included; empty without an image.
    QRectF imageRect() const;

signals:
    /// A pinch (or a notch of Ctrl+wheel) has magnified by `magnification` since it began.
    void pinchChanged(double magnification);
    void pinchEnded();
    void dragChanged(QPointF translation);
    void dragEnded();
    void doubleClicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    static QCoro::Task<> load(ImageLoader& loader, std::string url, QPointer<ScreenshotCanvas> self,
                              std::uint64_t generation);
    bool handleGesture(QEvent* event);

    ImageLoader& m_loader;
    std::optional<std::string> m_url;
    std::optional<QImage> m_image;
    bool m_loadFailed = false;
    std::uint64_t m_generation = 0;
    ScreenshotZoom m_zoom;
    bool m_zoomed = false;
    QTimer m_spin;
    int m_step = 0;
    std::optional<QPointF> m_pressedAt;
    bool m_dragging = false;
    double m_pinchMagnification = 1;
};

} // namespace korvane
