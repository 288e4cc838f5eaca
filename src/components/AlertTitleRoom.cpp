#include "components/AlertTitleRoom.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>

namespace korvane::AlertTitleRoom {

namespace {

// Room for a title bar's icon, its buttons and the padding between them, in lines of the title's font.
constexpr int kTitleBarChromeLines = 8;

// The alert's buttons span its whole width: their row asks for the title bar's width, so that the
// box sizes itself to it as it does to its text, before it is placed over its window.
void askForTitleRoom(QMessageBox& alert)
{
    auto* buttons = alert.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
    const QLayout* layout = alert.layout();
    if (buttons == nullptr || layout == nullptr) {
        return;
    }
    const QMargins margins = layout->contentsMargins();
    const int room = titleBarWidth(alert) - margins.left() - margins.right();
    buttons->setMinimumWidth(std::max(room, buttons->minimumSizeHint().width()));
}

class TitleRoomKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    // Seen before the box's own handling of the event, which sizes it and then places it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            askForTitleRoom(*static_cast<QMessageBox*>(watched));
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void keep(QMessageBox& alert)
{
    // Polished again when the style changes: one keeper is enough.
    constexpr const char* kKeptProperty = "korvaneAlertTitleRoom";
    if (alert.property(kKeptProperty).toBool()) {
        return;
    }
    alert.setProperty(kKeptProperty, true);
    alert.installEventFilter(new TitleRoomKeeper(&alert));
}

QString shownTitle(const QMessageBox& alert)
{
    const QString title = alert.windowTitle();
    const QString application = QGuiApplication::applicationDisplayName();
    if (title.isEmpty() || application.isEmpty() || title == application) {
        return title;
    }
    return title + QStringLiteral(" \u2014 ") + application;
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

} // namespace korvane::AlertTitleRoom
