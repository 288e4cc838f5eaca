#pragma once

#include <QWidget>

class QPainter;

namespace korvane {

/// A green check mark for an app the user already has in My Apps; nothing, and no room, otherwise.
class OwnedBadge : public QWidget
{
    Q_OBJECT

public:
    /// The side of the mark: a symbol set at 11 points.
    static constexpr double kSide = 14.0;

    explicit OwnedBadge(bool isOwned, QWidget* parent = nullptr);

    void setOwned(bool isOwned);

    QSize sizeHint() const override;

    static QString toolTip();
    static QString accessibleLabel();
    /// kSide when owned, else 0.
    static double width(bool isOwned);
    static void paint(QPainter& painter, const QRectF& rect, const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace korvane
