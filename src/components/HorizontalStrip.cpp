/*
 * Sets up a list view as a single sideways row and turns both a mouse click and the activation
 * keys into one signal carrying the row number.
 */
#include "components/HorizontalStrip.h"

#include <QKeyEvent>

namespace korvane {

HorizontalStrip::HorizontalStrip(QWidget* parent)
    : QListView(parent)
{
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Scrolling by item would jump a whole card at a time.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) { emit rowActivated(index.row()); });
}

void HorizontalStrip::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Without a current item these keys fall through to the list view; otherwise the event ends
    // here.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && currentIndex().isValid()) {
        emit rowActivated(currentIndex().row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace korvane
