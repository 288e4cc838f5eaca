/*
 * Lets a list stand in a page at its full height instead of scrolling. The delegate turns a width
 * into a height for each row, heightForWidth adds those up, and refit fixes the widget at the sum.
 * A new model, a new delegate and a resize all lead to refit. Until both a delegate and a model
 * are set the list measures 0 high, and the two may be set in either order.
 */
#include "components/FittedListView.h"

#include "components/RowChanges.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

namespace korvane {

namespace {

// Before the list has been laid out it measures at this width.
constexpr int kFallbackWidth = 600;

} // namespace

QSize FittedItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int width = view && view->viewport()->width() > 0 ? view->viewport()->width() : kFallbackWidth;
    return {width, rowHeight(index, width)};
}

FittedListView::FittedListView(QWidget* parent)
    : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FittedListView::setFittedDelegate(FittedItemDelegate* delegate)
{
    m_delegate = delegate;
    setItemDelegate(delegate);
    refit();
}

void FittedListView::setModel(QAbstractItemModel* model)
{
    QListView::setModel(model);
    if (model) {
        onRowChanges(*model, this, [this] { refit(); });
    }
    refit();
}

int FittedListView::heightForWidth(int width) const
{
    if (!m_delegate || !model()) {
        return 0;
    }
    // Rows are measured at the width left inside the frame, and the frame's top and bottom are
    // added back at the end.
    const int inner = width - 2 * frameWidth();
    int height = 0;
    for (int row = 0; row < model()->rowCount(); ++row) {
        height += m_delegate->rowHeight(model()->index(row, 0), inner);
    }
    return height + 2 * frameWidth();
}

QSize FittedListView::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : kFallbackWidth;
    return {width, heightForWidth(width)};
}

QSize FittedListView::minimumSizeHint() const
{
    // Width 0 lets a column shrink the list freely, while the height stays the one its rows need.
    return {0, sizeHint().height()};
}

void FittedListView::copySelection()
{
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        QApplication::clipboard()->setText(current.data(Qt::DisplayRole).toString());
    }
}

void FittedListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Fixing the height can resize the list again; the second pass finds the height already right
    // and stops.
    refit();
}

void FittedListView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    QListView::keyPressEvent(event);
}

void FittedListView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid()) {
        return;
    }
    // Copy reads the current index, so the row under the pointer is made current first.
    setCurrentIndex(index);
    QMenu menu(this);
    menu.addAction(tr("Copy"), this, &FittedListView::copySelection);
    menu.exec(event->globalPos());
}

// The rows are measured again at the new width and the list takes their height.
void FittedListView::refit()
{
    scheduleDelayedItemsLayout();
    const int height = heightForWidth(width() > 0 ? width() : kFallbackWidth);
    // The minimum is compared too, because a list that happens to have the right height may not be
    // fixed at it yet.
    if (height != this->height() || minimumHeight() != height) {
        setFixedHeight(height);
    }
}

} // namespace korvane
