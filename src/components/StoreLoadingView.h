#pragma once

#include <QWidget>

namespace korvane {

/// What stands where a page's records go until its first read of the store came back: a busy bar,
/// so that a page over stored records never shows its empty state while it waits for them.
class StoreLoadingView : public QWidget
{
    Q_OBJECT

public:
    explicit StoreLoadingView(QWidget* parent = nullptr);
};

} // namespace korvane
