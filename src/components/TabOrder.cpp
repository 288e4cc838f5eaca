#include "components/TabOrder.h"

#include <QLayout>
#include <QScrollArea>
#include <QWidget>
#include <vector>

namespace korvane {

namespace {

void collectInLayoutOrder(const QLayout& layout, std::vector<QWidget*>& controls)
{
    for (int index = 0; index < layout.count(); ++index) {
        QLayoutItem* item = layout.itemAt(index);
        if (QLayout* inner = item->layout()) {
            collectInLayoutOrder(*inner, controls);
        } else if (QWidget* widget = item->widget(); widget != nullptr && !widget->isWindow()) {
            const auto* area = qobject_cast<const QScrollArea*>(widget);
            const QWidget* holder = area != nullptr ? area->widget() : widget;
            if (widget->focusPolicy() & Qt::TabFocus) {
                controls.push_back(widget);
            } else if (holder != nullptr && holder->layout() != nullptr) {
                collectInLayoutOrder(*holder->layout(), controls);
            }
        }
    }
}

} // namespace

void followLayoutOrder(QWidget& container)
{
    if (container.layout() == nullptr) {
        return;
    }
    std::vector<QWidget*> controls;
    collectInLayoutOrder(*container.layout(), controls);
    for (std::size_t at = 1; at < controls.size(); ++at) {
        QWidget::setTabOrder(controls[at - 1], controls[at]);
    }
}

} // namespace korvane
