#pragma once

#include "views/detail/AppDetailState.h"
#include "views/screenshots/ScreenshotSelection.h"

#include <QWidget>
#include <functional>

class QLabel;

namespace korvane {

class HorizontalStrip;
class ImageLoader;
class SectionFailureNote;
class ScreenshotStripModel;

/// The detail page's screenshots for the page's platform, as a strip of thumbnails; a click opens
/// the "Screenshots" window at that screenshot. For a Mac page whose app has no Mac screenshots
/// anywhere, its iPhone ones stand in under a title and note that say so. A product page that could
/// not be read is said so, with no stand-ins.
class ScreenshotsSection : public QWidget
{
    Q_OBJECT

public:
    using Opener = std::function<void(const ScreenshotSelection&)>;

    /// The loader also serves the windows opened from here, and must outlive them.
    ScreenshotsSection(AppDetailState& state, ImageLoader& loader, QWidget* parent = nullptr);

    /// Where a click sends its selection; the "Screenshots" windows by default.
    void setOpener(Opener opener);

    /// Opens the window at the thumbnail of that position, with the whole list shown.
    void openScreenshot(int index);

    const ShownScreenshots& shown() const { return m_shown; }

    QLabel& title() const { return *m_title; }

    QLabel& note() const { return *m_note; }

    HorizontalStrip& strip() const { return *m_strip; }

    SectionFailureNote& failureNote() const { return *m_failure; }

private:
    void follow();

    AppDetailState& m_state;
    Opener m_opener;
    ShownScreenshots m_shown;
    QLabel* m_title;
    QLabel* m_note;
    HorizontalStrip* m_strip;
    ScreenshotStripModel* m_model;
    SectionFailureNote* m_failure;
};

} // namespace korvane
