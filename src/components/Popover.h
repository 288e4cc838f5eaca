#pragma once

#include <QFrame>
#include <QPointer>

namespace korvane {

/// A floating frame shown at the control that opened it, closed by a click outside it or by Escape.
/// It takes the size its content asks for. Ownership of the content passes to the popover.
class Popover : public QFrame
{
    Q_OBJECT

public:
    explicit Popover(QWidget* anchor);

    /// Replaces the content; the previous one is deleted.
    void setContent(QWidget* content);

    QWidget* content() const { return m_content; }

    /// Shows the popover where `placement` puts it for the whole anchor.
    void showBelowAnchor();

    /// Where a floating frame of `size` opens for `area` of `anchor` (in the anchor's coordinates), in
    /// global coordinates. It hangs below the area, its leading edge at the area's, and opens to the
    /// other side (back from the trailing edge, upwards) where the first side has no room. It stays
    /// inside the anchor's window in each direction that it fits in, and on the window's screen.
    static QPoint placement(const QWidget& anchor, const QRect& area, const QSize& size);

    /// Moves a floating frame to its placement at its present size.
    static void place(QWidget& popup, const QWidget& anchor, const QRect& area);

    /// Draws a floating frame's edge in the palette's control edge colour, so that it stands out from
    /// a page of the same colour in light and dark alike. For a frame's paint event, after its own.
    static void paintEdge(QWidget& popup);

signals:
    /// After every close, whatever closed it.
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_anchor;
    QWidget* m_content = nullptr;
};

} // namespace korvane
