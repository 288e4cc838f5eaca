#pragma once

#include "models/ITunesApp.h"

#include <QSize>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace korvane {

class KorvaneApp;
class MainWindow;
class RootView;

namespace tour {

/// The main window's size through the tour, unless a stop sizes it otherwise and puts it back.
inline const QSize kTourWindowSize(1100, 720);

/// What a stop of the tour may use: the running application, its main window and the apps of the
/// fixture library.
struct Tour
{
    KorvaneApp& app;
    MainWindow& window;
    std::vector<ITunesApp> apps;

    RootView& root() const;
    /// Runs the event loop until the screen has settled after a step.
    static void settle();
    /// Clicks the push button of that object name inside the widget, if there is one.
    static bool click(QWidget* within, const QString& objectName);
};

/// One picture: `enter` brings the screen up, `leave` puts the window back as it found it.
struct TourStop
{
    QString name;
    std::function<void(Tour&)> enter;
    std::function<void(Tour&)> leave;
};

/// The stops in order: each screen family lists its stops in a file of its own (`tour/*Stops.cpp`).
std::vector<TourStop> tourStops();

} // namespace tour

} // namespace korvane
