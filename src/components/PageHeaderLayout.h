#pragma once

#include <QLayout>
#include <vector>

class QHBoxLayout;

namespace korvane {

/// A page's top bar: its titles at the leading edge and its controls at the trailing edge of one
/// row while the row has room for both whole; below the titles when it has not, in as many rows as
/// they need, so that neither a title nor a control label is cut and the bar is never wider than its
/// widest control. The titles stay at the top either way. Widgets and items added to it go to the
/// controls.
class PageHeaderLayout : public QLayout
{
    Q_OBJECT

public:
    explicit PageHeaderLayout(QLayout* titles);
    ~PageHeaderLayout() override;

    void addItem(QLayoutItem* item) override;
    void setSpacing(int spacing) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

    /// Whether the controls sit beside the titles at that width of the bar.
    bool fitsOneRow(int width) const;

private:
    /// The controls shown, in order, in rows that each fit `width`.
    struct ControlRow
    {
        std::vector<QLayoutItem*> items;
        int width = 0;
        int height = 0;
    };

    int gap() const;
    std::vector<ControlRow> controlRows(int width) const;
    int stackedHeight(int width) const;

    QLayout* m_titles;
    QHBoxLayout* m_controls;
    /// The controls were last placed below the titles, item by item.
    bool m_stacked = false;
};

} // namespace korvane
