#pragma once

#include "components/Theme.h"

#include <QToolButton>

namespace korvane {

/// A button drawn as a link: blue text without a frame until the pointer is over it, and a pointing
/// hand; the blue follows the palette between light and dark.
class LinkButton : public QToolButton
{
    Q_OBJECT

public:
    LinkButton(const QString& text, Theme::TextStyle style, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void tint();
};

} // namespace korvane
