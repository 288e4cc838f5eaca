#include "components/PlainTextWidgets.h"

#include "app/ShownText.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace korvane {

namespace {

void makePlain(QLabel& label)
{
    if (label.textFormat() != Qt::AutoText) {
        return;
    }
    label.setTextFormat(Qt::PlainText);
    label.setOpenExternalLinks(false);
}

// A title is one line of the window's frame and the taskbar, read by the screen reader as its name.
void keepTitleOnOneLine(QWidget& window)
{
    const QString title = window.windowTitle();
    const QString shown = ShownText::line(title);
    if (shown != title) {
        window.setWindowTitle(shown);
    }
}

} // namespace

void PlainTextWidgets::install()
{
    // Guarded: the filter goes with the application object, and a later one needs its own.
    static QPointer<PlainTextWidgets> installed;
    if (installed.isNull()) {
        installed = new PlainTextWidgets(qApp);
        qApp->installEventFilter(installed);
    }
}

bool PlainTextWidgets::eventFilter(QObject* watched, QEvent* event)
{
    // Polish comes once, before a widget first shows: the tool tip's label is polished as it is made,
    // before its first text.
    if (event->type() == QEvent::Polish) {
        if (auto* label = qobject_cast<QLabel*>(watched)) {
            makePlain(*label);
        }
    } else if (event->type() == QEvent::WindowTitleChange && watched->isWidgetType()) {
        keepTitleOnOneLine(*static_cast<QWidget*>(watched));
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korvane
