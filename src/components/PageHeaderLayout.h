#pragma once

#include <QLayout>

class QHBoxLayout;

namespace korvane {

/// A page's top bar: its titles at the leading edge and its controls at the trailing edge of one
/// row while the row has room for both whole; below the titles when it has not, so that neither a
/// title nor a control label is cut. The titles stay at the top either way. Widgets and items
/// added to it go to the controls.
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
    int gap() const;

    QLayout* m_titles;
    QHBoxLayout* m_controls;
};

} // namespace korvane
