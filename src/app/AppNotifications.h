#pragma once

#include <QObject>
#include <QString>

namespace korvane {

/// The four in-process notification names by which menu commands reach the views they do not own.
namespace AppNotifications {
inline const QString focusQuickSearch = QStringLiteral("focusQuickSearch");
inline const QString showWhatsNew = QStringLiteral("showWhatsNew");
inline const QString refreshCurrentView = QStringLiteral("refreshCurrentView");
inline const QString focusSearchField = QStringLiteral("focusSearchField");
} // namespace AppNotifications

/// The process's default notification centre: a name posted here reaches the views that exist at
/// that moment and nothing is queued for later. Main thread.
class NotificationCenter : public QObject
{
    Q_OBJECT

public:
    static NotificationCenter& instance();

    void post(const QString& name) { emit posted(name); }

signals:
    void posted(const QString& name);

private:
    NotificationCenter() = default;
};

} // namespace korvane
