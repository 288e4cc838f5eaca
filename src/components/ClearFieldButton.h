#pragma once

#include <QPixmap>
#include <QToolButton>

namespace korvane {

/// The borderless button that clears a field or removes an item from a row of items: a filled circle
/// in the tertiary level with a cross that reads on it. It is drawn again when the palette changes
/// (light and dark).
class ClearFieldButton : public QToolButton
{
    Q_OBJECT

public:
    explicit ClearFieldButton(QWidget* parent = nullptr);

    /// The symbol at `size` logical pixels on this palette.
    static QPixmap symbol(const QPalette& palette, int size, qreal devicePixelRatio);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshIcon();
};

} // namespace korvane
