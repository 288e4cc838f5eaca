#pragma once

#include <QWidget>

class QHBoxLayout;

namespace korvane {

/// A row of controls or texts on a translucent black capsule, as the screenshot window's counter,
/// zoom group and status label sit over the image.
class CapsuleFrame : public QWidget
{
    Q_OBJECT

public:
    CapsuleFrame(double opacity, QMargins insets, int spacing, QWidget* parent = nullptr);

    QHBoxLayout& row() const { return *m_row; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_opacity;
    QHBoxLayout* m_row;
};

} // namespace korvane
