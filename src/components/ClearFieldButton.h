#pragma once

#include <QToolButton>

namespace korvane {

/// The borderless button that clears a field or removes an item from a row of items: a filled circle
/// with a cross that reads on it, in the tertiary level (beside a field, in a list) or the secondary
/// one (on a filter chip). The symbol is drawn at the size and device pixel ratio it is shown at, and
/// again when the palette changes (light and dark).
class ClearFieldButton : public QToolButton
{
    Q_OBJECT

public:
    enum class Level
    {
        secondary,
        tertiary,
    };

    explicit ClearFieldButton(QWidget* parent = nullptr, Level level = Level::tertiary);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshIcon();

    Level m_level;
};

} // namespace korvane
