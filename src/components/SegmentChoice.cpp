#include "components/SegmentChoice.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QSignalBlocker>

namespace korvane::SegmentChoice {

void onChosen(QButtonGroup& group, QObject* context, std::function<void(int)> chosen)
{
    QObject::connect(&group, &QButtonGroup::idToggled, context, [chosen = std::move(chosen)](int id, bool checked) {
        if (checked) {
            chosen(id);
        }
    });
}

void show(QButtonGroup& group, int id)
{
    if (QAbstractButton* button = group.button(id)) {
        const QSignalBlocker quiet(group);
        button->setChecked(true);
    }
}

} // namespace korvane::SegmentChoice
