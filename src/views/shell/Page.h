#pragma once

#include "components/KeyboardPlace.h"
#include "components/TabOrder.h"

#include <QString>
#include <QWidget>

namespace korvane {

/// A screen of the detail column: a destination's root or a page pushed above it. The shell asks
/// the shown page directly for what the menus need.
class Page : public QWidget
{
    Q_OBJECT

public:
    /// Its parts fill in as what they show arrives: the keyboard takes them in the order they stand.
    explicit Page(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        keepLayoutOrder(*this);
        KeyboardPlace::makeScreen(*this);
    }

    /// The title of the window and of the back navigation while the page is shown.
    virtual QString title() const { return windowTitle(); }

    /// View › Refresh: reloads what the page shows. Pages that show nothing loaded ignore it.
    virtual void refresh() {}

    /// Edit › Find: moves the focus into the page's search field; false when it has none.
    virtual bool focusSearchField() { return false; }
};

} // namespace korvane
