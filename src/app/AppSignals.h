#pragma once

#include <QObject>

namespace korvane {

/// The in-process notifications by which menu commands reach the views they do not own. A signal
/// reaches the views that exist when it is emitted; nothing is queued for later. The application
/// owns one; views reach it through their PageContext. Main thread.
class AppSignals : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void focusQuickSearch();
    void showWhatsNew();
    void refreshCurrentView();
    void focusSearchField();
    /// Opens the settings window, or brings it forward, on the tab stored in "settingsTab".
    void openSettings();
    /// Quit was chosen: what is typed but not yet handed to the store goes to it now, so that the
    /// quit waits for it.
    void quitRequested();
    /// The application ends now: its windows close, and a sheet closed by that was not answered.
    void quitting();
};

} // namespace korvane
