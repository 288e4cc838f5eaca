#pragma once

#include <QPushButton>

namespace korvane {

/// A button drawn as a link: its title in the views' blue and the callout font, no frame,
/// a focus ring when reached by keyboard.
class LinkButton : public QPushButton
{
    Q_OBJECT

public:
    explicit LinkButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace korvane
