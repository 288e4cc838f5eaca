#pragma once

#include <QObject>

class QAction;
class QMenu;

namespace korvane {

/// The menu command "Print…" (Ctrl+P): runs the print action that the active window's page publishes,
/// and is disabled while that window publishes none.
class PrintReportCommand : public QObject
{
    Q_OBJECT

public:
    /// Adds the command to the menu; it belongs to the menu.
    explicit PrintReportCommand(QMenu& menu);

    QAction* action() const { return m_action; }

    /// Sets the enablement from the active window's published action now.
    void refresh();

private:
    void trigger();

    QAction* m_action;
};

} // namespace korvane
