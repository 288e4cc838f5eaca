#pragma once

#include <QLabel>

namespace korvane {

/// A one-line plain-text label that gives way when its row runs short of room: it asks for its
/// whole text but can shrink to a few characters, then shows what fits, ending in "…", and the
/// whole text as its help. `text()` is always the whole text.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

    /// The text as it shows at the current width.
    QString shownText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace korvane
