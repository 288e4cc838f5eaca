#include "components/AlertWidth.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>

namespace korvane::AlertWidth {

namespace {

// Room for a title bar's icon, its buttons and the padding between them, in lines of the title's font.
constexpr int kTitleBarChromeLines = 8;

// The desktop names the application after the window's own title.
QString shownTitle(const QMessageBox& alert)
{
    const QString title = alert.windowTitle();
    const QString application = QGuiApplication::applicationDisplayName();
    if (title.isEmpty() || application.isEmpty() || title == application) {
        return title;
    }
    return title + QStringLiteral(" \u2014 ") + application;
}

void widen(QMessageBox& alert)
{
    const int needed = titleBarWidth(alert);
    if (alert.width() >= needed) {
        return;
    }
    // Wider, its text may take fewer lines: the alert keeps the height the text takes at the new width.
    const QLayout* layout = alert.layout();
    const int height =
        layout != nullptr && layout->hasHeightForWidth() ? layout->totalHeightForWidth(needed) : alert.height();
    alert.setFixedSize(needed, height);
}

class AlertTitleFit : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            widen(*static_cast<QMessageBox*>(watched));
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void fitTitle(QMessageBox& alert)
{
    if (alert.findChild<AlertTitleFit*>(QString(), Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    alert.installEventFilter(new AlertTitleFit(&alert));
    if (alert.isVisible()) {
        widen(alert);
    }
}

int titleBarWidth(const QMessageBox& alert)
{
    QFont font = alert.font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int wanted = metrics.horizontalAdvance(shownTitle(alert)) + kTitleBarChromeLines * metrics.height();
    const QScreen* screen = alert.screen();
    return screen != nullptr ? std::min(wanted, screen->availableGeometry().width()) : wanted;
}

} // namespace korvane::AlertWidth
