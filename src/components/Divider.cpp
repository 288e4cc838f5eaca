#include "components/Divider.h"

#include "components/Theme.h"

#include <QFrame>

namespace korvane {

QFrame* makeDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette colours = line->palette();
    colours.setColor(QPalette::WindowText, Theme::separator(colours));
    line->setPalette(colours);
    return line;
}

} // namespace korvane
