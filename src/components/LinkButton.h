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

    /// Lets the link give way when its row runs short of room: it still asks for its whole title,
    /// but can shrink to a few characters and then shows what fits, ending in "…". Off by default:
    /// most links are short words that must show whole.
    void setElidable(bool elidable);

    /// The title as it shows at the current width.
    QString shownText() const;

    QSize sizeHint() const override;

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_elidable = false;
};

} // namespace korvane
