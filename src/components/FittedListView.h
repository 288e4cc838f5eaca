#pragma once

#include <QListView>
#include <QStyledItemDelegate>

namespace korvane {

/// A delegate whose rows take a height that depends on the width they are laid out at.
class FittedItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    /// The row's height at that width.
    virtual int rowHeight(const QModelIndex& index, int width) const = 0;

    /// Asks the row's height at the width of the view's viewport.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

/// A list that never scrolls: it is as tall as its rows at its width, so that it sits in a page
/// column. Ctrl+C and the context menu copy the selected row's display text.
class FittedListView : public QListView
{
    Q_OBJECT

public:
    explicit FittedListView(QWidget* parent = nullptr);

    /// Sets the delegate that lays the rows out.
    void setFittedDelegate(FittedItemDelegate* delegate);

    /// The list takes its rows' height again whenever they change.
    void setModel(QAbstractItemModel* model) override;

    /// Measures the rows again, after a change that alters their heights but not the model.
    void refit();

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    /// Puts the selected row's display text on the clipboard.
    void copySelection();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    FittedItemDelegate* m_delegate = nullptr;
};

} // namespace korvane
