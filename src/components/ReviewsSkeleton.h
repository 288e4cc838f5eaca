#pragma once

#include <QElapsedTimer>
#include <QWidget>

namespace korvane {

/// Placeholder review cards in a column, shown while reviews load. It has no scroll area of its own;
/// only the cards in view are drawn, and it takes no clicks.
class ReviewsSkeleton : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 10;

    explicit ReviewsSkeleton(int count, QWidget* parent = nullptr);

    int count() const { return m_count; }

    QSize sizeHint() const override;

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count;
    QElapsedTimer m_shownFor;
};

} // namespace korvane
