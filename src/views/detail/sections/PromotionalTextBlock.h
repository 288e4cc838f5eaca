#pragma once

#include <QWidget>

class QLabel;

namespace korvane {

/// The store page's promotional text, highlighted: a faint accent panel with an accent bar along
/// its leading edge. The text is selectable.
class PromotionalTextBlock : public QWidget
{
    Q_OBJECT

public:
    explicit PromotionalTextBlock(QWidget* parent = nullptr);

    void setText(const QString& text);

    QLabel* label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
};

} // namespace korvane
