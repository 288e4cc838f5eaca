#pragma once

#include "components/Theme.h"

#include <QPushButton>

namespace korvane {

/// A button drawn as a link: the text alone in the blue tint, no chrome, still reachable
/// by keyboard.
class LinkButton : public QPushButton
{
    Q_OBJECT

public:
    LinkButton(const QString& text, Theme::TextStyle style, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColour();

    bool m_applying = false;
};

} // namespace korvane
