#include "components/Divider.h"

#include "components/Theme.h"

#include <QFrame>
#include <QPainter>

namespace korvane {

namespace {

// Drawn in the separator level of the palette it has when painted, so that it follows a switch
// between light and dark as the rest of the window does.
class DividerLine : public QFrame
{
public:
    explicit DividerLine(QWidget* parent)
        : QFrame(parent)
    {
        setFrameShape(QFrame::HLine);
        setFrameShadow(QFrame::Plain);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(QPen(Theme::separator(palette()), lineWidth()));
        // Where the frame's own line goes: across the middle of the frame.
        const QRect frame = frameRect();
        const int middle = frame.y() + frame.height() / 2;
        painter.drawLine(frame.x(), middle, frame.x() + frame.width(), middle);
    }
};

} // namespace

QFrame* makeDivider(QWidget* parent)
{
    return new DividerLine(parent);
}

} // namespace korvane
