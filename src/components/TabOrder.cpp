/*
 * Makes Tab walk a container's controls in the order its layouts place them. A depth-first walk of
 * the layouts gathers the widgets, and neighbours in that list are chained with
 * QWidget::setTabOrder. A container marked with a dynamic property has this done again by one
 * application-wide event filter, when it is shown and before a Tab press is handled, so that
 * widgets made in between get their place.
 */
#include "components/TabOrder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QScrollArea>
#include <QWidget>
#include <vector>

namespace korvane {

namespace {

const char* const kKeepsLayoutOrder = "korvaneKeepsLayoutOrder";

void collectInLayoutOrder(const QLayout& layout, std::vector<QWidget*>& controls)
{
    // Spacers are neither a layout nor a widget and fall through. Windows are left out because a
    // tab chain covers one window only.
    for (int index = 0; index < layout.count(); ++index) {
        QLayoutItem* item = layout.itemAt(index);
        if (QLayout* inner = item->layout()) {
            collectInLayoutOrder(*inner, controls);
        } else if (QWidget* widget = item->widget(); widget != nullptr && !widget->isWindow()) {
            const auto* area = qobject_cast<const QScrollArea*>(widget);
            // A scroll area's controls stand in the layout of the widget it scrolls, not in a
            // layout of its own.
            const QWidget* holder = area != nullptr ? area->widget() : widget;
            const bool control = (widget->focusPolicy() & Qt::TabFocus) != 0;
            // A part that holds the keyboard for its controls (a section while its content is made
            // anew) stands before them: Tab goes on from it into the part.
            if (control || widget->hasFocus()) {
                controls.push_back(widget);
            }
            // A widget that takes Tab itself is a leaf: the layout inside it is not walked.
            if (!control && holder != nullptr && holder->layout() != nullptr) {
                collectInLayoutOrder(*holder->layout(), controls);
            }
        }
    }
}

bool movesTheKeyboard(const QKeyEvent& key)
{
    // Shift is let through because Backtab is usually Shift+Tab; with Ctrl or Alt the key leaves
    // the order alone.
    return (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// Sets the order of every container that keeps it, from `widget` up to its window.
void followKeptOrders(QWidget& widget)
{
    // Goes from the inside out, so an outer container's order is set last, and stops after the
    // window because a dialog's parent belongs to another chain.
    for (QWidget* above = &widget; above != nullptr; above = above->isWindow() ? nullptr : above->parentWidget()) {
        if (above->property(kKeepsLayoutOrder).toBool()) {
            followLayoutOrder(*above);
        }
    }
}

class LayoutOrderKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType()) {
            return false;
        }
        auto& widget = static_cast<QWidget&>(*watched);
        // A key press reaches the focused control first, then each widget above it.
        if (event->type() == QEvent::KeyPress && &widget == QApplication::focusWidget() &&
            movesTheKeyboard(static_cast<const QKeyEvent&>(*event))) {
            followKeptOrders(widget);
        } else if (event->type() == QEvent::Show && widget.property(kKeepsLayoutOrder).toBool()) {
            followLayoutOrder(widget);
        }
        // The event goes on to its widget, so the Tab press then moves along the order just set.
        return false;
    }
};

} // namespace

void followLayoutOrder(QWidget& container)
{
    if (container.layout() == nullptr) {
        return;
    }
    std::vector<QWidget*> controls;
    collectInLayoutOrder(*container.layout(), controls);
    // Controls A, B, C give the pairs (A, B) and (B, C); fewer than two give none.
    for (std::size_t at = 1; at < controls.size(); ++at) {
        QWidget::setTabOrder(controls[at - 1], controls[at]);
    }
}

bool keepsLayoutOrder(const QWidget& container)
{
    return container.property(kKeepsLayoutOrder).toBool();
}

void keepLayoutOrder(QWidget& container)
{
    // One filter serves every container and belongs to the application object, which must exist
    // before the first call.
    static LayoutOrderKeeper* keeper = nullptr;
    if (keeper == nullptr) {
        keeper = new LayoutOrderKeeper(qApp);
        qApp->installEventFilter(keeper);
    }
    container.setProperty(kKeepsLayoutOrder, true);
    // A container that is already visible gets no Show event now, so its order is set at once.
    followLayoutOrder(container);
}

} // namespace korvane
