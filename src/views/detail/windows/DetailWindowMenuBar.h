#pragma once

#include <QMenuBar>
#include <functional>

class QAction;

namespace korvane {

class AppState;
class OpenInWindowCommand;
class PrintReportCommand;

/// A detail window's own menu bar: its File menu holds the commands a detail window answers, Open in
/// New Window and New Tab, Print… for the report of the page it shows, and Close Tab.
class DetailWindowMenuBar : public QMenuBar
{
    Q_OBJECT

public:
    DetailWindowMenuBar(AppState& appState, std::function<void()> closeTab, QWidget* parent = nullptr);

    QMenu& fileMenu() const { return *m_file; }

    OpenInWindowCommand& openInWindow() const { return *m_openInWindow; }

    PrintReportCommand& print() const { return *m_print; }

    QAction* closeTab() const { return m_closeTab; }

private:
    QMenu* m_file;
    OpenInWindowCommand* m_openInWindow;
    PrintReportCommand* m_print;
    QAction* m_closeTab;
};

} // namespace korvane
