#pragma once

#include "views/screenshots/ScreenshotSaving.h"
#include "views/screenshots/ScreenshotSelection.h"
#include "views/screenshots/ScreenshotZoom.h"

#include <QCoroTask>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QVariantAnimation;

namespace korvane {

class CapsuleFrame;
class ImageLoader;
class OverlayButton;
class ScreenshotCanvas;

/// What a screenshot window uses besides its selection; tests give their own.
struct ScreenshotViewerDependencies
{
    /// Runs the action once the delay has passed; the window's own timer by default.
    using Scheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> action)>;

    /// Required: the loader of the screenshots, which must outlive every save started here.
    ImageLoader* loader = nullptr;
    /// The desktop's file dialogs when empty.
    std::optional<ScreenshotPanels> panels;
    Scheduler schedule;
};

/// The content of a "Screenshots" window: an app's screenshots one at a time on a dark backdrop,
/// with arrows and arrow keys to page, a counter, zoom (buttons, Ctrl+wheel, pinch, drag,
/// double click), saving the shown screenshot or all of them, a passing status line and a close
/// button. Main thread.
class ScreenshotViewer : public QWidget
{
    Q_OBJECT

public:
    /// The pixel size asked of the image server for the full-size screenshots shown and saved.
    static constexpr int kFullSizePixels = 2400;
    static constexpr QSize kMinimumSize{640, 420};
    static constexpr std::chrono::milliseconds kSuccessShownFor{2000};
    static constexpr std::chrono::milliseconds kFailureShownFor{4000};
    static constexpr std::chrono::milliseconds kZoomCommandEase{150};
    static constexpr std::chrono::milliseconds kZoomResetEase{180};

    using Dependencies = ScreenshotViewerDependencies;
    using Scheduler = ScreenshotViewerDependencies::Scheduler;

    explicit ScreenshotViewer(ScreenshotSelection selection, Dependencies dependencies = {}, QWidget* parent = nullptr);

    /// "<app> Screenshots", or "Screenshots" for an app without a name.
    static QString windowTitleFor(const std::string& appName);

    const ScreenshotSelection& selection() const { return m_selection; }

    int index() const { return m_index; }

    const ScreenshotZoom& zoom() const { return m_zoom; }

    const ScreenshotZoom& committedZoom() const { return m_committed; }

    bool isSaving() const { return m_saving; }

    const std::optional<QString>& statusMessage() const { return m_statusMessage; }

    bool statusIsError() const { return m_statusIsError; }

    ScreenshotCanvas& canvas() const { return *m_canvas; }

    /// The full-size address of the screenshot at the position.
    std::string fullSizeURL(int index) const;

    /// Pages by `delta` when that lands inside the list; the new page starts fitted.
    void step(int delta);
    void zoomBy(double factor);
    void resetZoom();

    /// Starts saving the shown screenshot / all of them; nothing while a save runs.
    void saveCurrent();
    void saveAll();

    /// Shows the outcome of a save for a while (nothing for a cancelled one).
    void showStatus(const ScreenshotSaveResult& result);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeToolbar();
    void addShortcuts();
    void connectGestures();
    void setIndex(int index);
    /// Stores the zoom (and commits it); the image moves there over `animated`, or at once.
    void setZoom(const ScreenshotZoom& zoom, bool commit, std::chrono::milliseconds animated = {});
    void setSaving(bool saving);
    void setStatus(std::optional<QString> message, bool isError);
    void refresh();
    void placeControls();
    QCoro::Task<> runSaveCurrent();
    QCoro::Task<> runSaveAll();

    ScreenshotSelection m_selection;
    ImageLoader& m_loader;
    ScreenshotPanels m_panels;
    Scheduler m_schedule;

    int m_index;
    ScreenshotZoom m_zoom;
    ScreenshotZoom m_committed;
    bool m_saving = false;
    std::optional<QString> m_statusMessage;
    bool m_statusIsError = false;

    ScreenshotCanvas* m_canvas;
    QVariantAnimation* m_zoomAnimation;
    /// Where the running zoom animation started.
    ScreenshotZoom m_animatedFrom;
    OverlayButton* m_previous = nullptr;
    OverlayButton* m_next = nullptr;
    QWidget* m_toolbar;
    QLabel* m_counter = nullptr;
    OverlayButton* m_zoomOut = nullptr;
    OverlayButton* m_actualSize = nullptr;
    OverlayButton* m_zoomIn = nullptr;
    OverlayButton* m_saveOne = nullptr;
    OverlayButton* m_saveAll = nullptr;
    CapsuleFrame* m_status = nullptr;
    QLabel* m_statusIcon = nullptr;
    QLabel* m_statusText = nullptr;
};

} // namespace korvane
