#pragma once

#include <QCoreApplication>
#include <QString>

namespace korvane {

/// Tells in a window why the application cannot start, for a user who started it from the desktop
/// and never sees its standard error. Main thread, with the QApplication.
class StartFailureAlert
{
    Q_DECLARE_TR_FUNCTIONS(StartFailureAlert)

public:
    /// Shows `reason` as it stands and returns once the user closed the window.
    static void exec(const QString& reason);
};

} // namespace korvane
