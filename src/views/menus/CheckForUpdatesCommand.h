#pragma once

#include <QObject>

class QAction;
class QMenu;

namespace korvane {

class UpdaterService;

/// The menu command "Check for Updates…": starts a check by hand, whose outcome the application
/// shows as it shows every check the user starts. It is enabled only when the updater can check,
/// read each time its menu opens.
class CheckForUpdatesCommand : public QObject
{
    Q_OBJECT

public:
    static constexpr auto kTitle = "Check for Updates…";

    /// Adds the command to the menu; it belongs to the menu.
    CheckForUpdatesCommand(QMenu& menu, UpdaterService& updater);

    QAction* action() const { return m_action; }

    /// Sets the enablement from the updater's flag now.
    void refresh();

private:
    void trigger();

    UpdaterService& m_updater;
    QAction* m_action;
};

} // namespace korvane
