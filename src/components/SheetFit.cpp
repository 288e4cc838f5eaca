#include "components/SheetFit.h"

#include <QDialog>
#include <QEvent>

namespace korvane {

SheetFit::SheetFit(QDialog& sheet)
    : QObject(&sheet)
{
    sheet.installEventFilter(this);
}

void SheetFit::follow(QDialog& sheet)
{
    if (sheet.findChild<SheetFit*>(QString(), Qt::FindDirectChildrenOnly) == nullptr) {
        new SheetFit(sheet);
    }
}

bool SheetFit::eventFilter(QObject* watched, QEvent* event)
{
    // The sheet's layout has taken the request in before the filters see it: the heights are new.
    auto* sheet = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::LayoutRequest && sheet->isVisible() && sheet->hasHeightForWidth()) {
        const int needed = sheet->heightForWidth(sheet->width());
        if (needed > 0 && needed != sheet->height()) {
            sheet->resize(sheet->width(), needed);
        }
    }
    return false;
}

} // namespace korvane
