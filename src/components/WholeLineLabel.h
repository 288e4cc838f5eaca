#pragma once

#include <QLabel>

namespace korvane {

/// A plain-text label that wraps, but asks for the width of its whole text on one line: a row gives
/// it that room before any stretch beside it, and it wraps only when the row is narrower. A wrapping
/// QLabel asks for a guessed narrow width instead, and so wraps into a column while the row has room.
class WholeLineLabel : public QLabel
{
    Q_OBJECT

public:
    explicit WholeLineLabel(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
};

} // namespace korvane
