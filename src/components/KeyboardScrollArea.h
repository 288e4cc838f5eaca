#pragma once

#include <QScrollArea>

namespace korvane {

/// A scroll area that takes the keyboard itself, for content with no control of its own to scroll
/// to (a column of cards): while the keyboard is on it, a ring inside its edge says so.
class KeyboardScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit KeyboardScrollArea(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
};

} // namespace korvane
