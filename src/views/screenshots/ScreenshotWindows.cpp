/*
 * Keeps one shared list pairing selections with their viewers, so that opening a selection again
 * reuses its visible window. open() asks find() first, builds and places a viewer only when that
 * gives null, then shows, raises and activates the one it has. The list owns nothing: a viewer
 * deletes itself on close, which nulls its guarded pointer.
 */
#include "views/screenshots/ScreenshotWindows.h"

#include "app/WindowLocator.h"
#include "components/WindowPlacement.h"
#include "views/screenshots/ScreenshotViewer.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <vector>

namespace korvane::ScreenshotWindows {

namespace {

struct OpenWindow
{
    ScreenshotSelection selection;
    QPointer<ScreenshotViewer> viewer;
};

std::vector<OpenWindow>& openWindows()
{
    static std::vector<OpenWindow> windows;
    // Entries of deleted viewers go on each access, so callers can dereference the viewers without
    // a null check.
    std::erase_if(windows, [](const OpenWindow& window) { return window.viewer.isNull(); });
    return windows;
}

// Nearly the whole screen, as a picture viewer opens; a fixed size where no screen is known.
QSize defaultSize(const QScreen* screen)
{
    if (screen == nullptr) {
        return {1504, 940};
    }
    const QSize available = screen->availableGeometry().size();
    // Truncated to whole pixels: 1920 × 1080 available gives 1804 × 1015. The minimum size wins on
    // a small screen.
    return QSize(static_cast<int>(available.width() * 0.94), static_cast<int>(available.height() * 0.94))
        .expandedTo(ScreenshotViewer::kMinimumSize);
}

} // namespace

ScreenshotViewer* find(const ScreenshotSelection& selection)
{
    // A window closed a moment ago may not be deleted yet: it is no longer the selection's window.
    for (const OpenWindow& window : openWindows()) {
        if (window.selection == selection && window.viewer->isVisible()) {
            return window.viewer;
        }
    }
    return nullptr;
}

ScreenshotViewer* open(const ScreenshotSelection& selection, ImageLoader& loader, const QWidget* opener)
{
    ScreenshotViewer* viewer = find(selection);
    // The loader and opener count only for a new window; a reused one stays where it is.
    if (viewer == nullptr) {
        ScreenshotViewer::Dependencies dependencies;
        dependencies.loader = &loader;
        viewer = new ScreenshotViewer(selection, std::move(dependencies));
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        const QWidget* anchor =
            opener != nullptr && opener->window()->isVisible() ? opener->window() : WindowLocator::find();
        const QScreen* screen = anchor != nullptr ? anchor->screen() : QGuiApplication::primaryScreen();
        WindowPlacement::openInside(*viewer, defaultSize(screen), anchor);
        openWindows().push_back({selection, viewer});
    }
    // show() alone would leave a minimized window minimized.
    if (viewer->isMinimized()) {
        viewer->showNormal();
    } else {
        viewer->show();
    }
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}

} // namespace korvane::ScreenshotWindows
