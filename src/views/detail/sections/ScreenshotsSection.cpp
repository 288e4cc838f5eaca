/*
 * Keeps a strip of thumbnails, its title and its note in step with the page's state. Each change
 * of the state runs follow(), which compares the list with the one in m_shown and passes only real
 * differences on to the model. A click comes back as a row, which openScreenshot() looks up in
 * m_shown, so that list and the model's must stay the same.
 */
#include "views/detail/sections/ScreenshotsSection.h"

#include "components/HorizontalStrip.h"
#include "components/Theme.h"
#include "views/detail/sections/ScreenshotStripModel.h"
#include "views/detail/sections/ScreenshotThumbnailDelegate.h"
#include "views/detail/sections/SectionFailureNote.h"
#include "views/screenshots/ScreenshotWindows.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

ScreenshotsSection::ScreenshotsSection(AppDetailState& state, ImageLoader& loader, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_opener(
          [this, &loader](const ScreenshotSelection& selection) { ScreenshotWindows::open(selection, loader, this); })
    , m_title(new QLabel(this))
    , m_note(new QLabel(tr("Apple publishes no Mac screenshots for this app."), this))
    , m_strip(new HorizontalStrip(this))
    , m_model(new ScreenshotStripModel(loader, this))
    , m_failure(new SectionFailureNote(state, DetailTask::screenshots, tr("Couldn't load the screenshots."), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_title->setObjectName(QStringLiteral("screenshotsTitle"));
    m_title->setFont(Theme::font(Theme::TextStyle::body, QFont::DemiBold));
    m_note->setObjectName(QStringLiteral("screenshotsNote"));
    m_note->setFont(Theme::font(Theme::TextStyle::caption));
    QPalette secondary = m_note->palette();
    secondary.setColor(QPalette::WindowText, Theme::secondary(palette()));
    m_note->setPalette(secondary);
    column->addWidget(m_title);
    column->addWidget(m_note);
    column->addWidget(m_failure);

    m_strip->setObjectName(QStringLiteral("screenshotStrip"));
    m_strip->setAccessibleName(tr("Screenshots"));
    m_strip->setModel(m_model);
    m_strip->setItemDelegate(new ScreenshotThumbnailDelegate(m_strip));
    m_strip->setFixedHeight(ScreenshotThumbnailDelegate::kHeight);
    column->addWidget(m_strip);

    connect(m_strip, &HorizontalStrip::rowActivated, this, &ScreenshotsSection::openScreenshot);
    // A thumbnail that arrives takes its own width: the strip lays its items out again once.
    auto* relayout = new QTimer(this);
    // With an interval of zero the timer fires when control is back in the event loop. Each
    // further arrival before then only restarts it, so a burst of pictures costs one layout.
    relayout->setSingleShot(true);
    relayout->setInterval(0);
    connect(relayout, &QTimer::timeout, m_strip, &QListView::doItemsLayout);
    connect(m_model, &QAbstractItemModel::dataChanged, relayout, qOverload<>(&QTimer::start));
    connect(&m_state, &AppDetailState::changed, this, &ScreenshotsSection::follow);
    m_shown.isPhoneFallback = true;
    follow();
}

void ScreenshotsSection::setOpener(Opener opener)
{
    m_opener = std::move(opener);
}

void ScreenshotsSection::follow()
{
    ShownScreenshots shown = m_state.shownScreenshots();
    // A failure is told only while there is nothing to show. This comes before the early return
    // because a failure can come or go while the list stays empty.
    if (shown.urls.empty()) {
        m_failure->follow();
    } else {
        m_failure->clearFailure();
    }
    m_strip->setVisible(!shown.urls.empty());
    if (shown.urls == m_shown.urls && shown.isPhoneFallback == m_shown.isPhoneFallback) {
        return;
    }
    m_title->setText(shown.isPhoneFallback ? tr("Screenshots (iPhone)") : tr("Screenshots"));
    m_note->setVisible(shown.isPhoneFallback);
    // A reset makes the view drop its current item, so a change of the title alone leaves the
    // model as it is.
    if (shown.urls != m_shown.urls) {
        m_model->setUrls(shown.urls);
    }
    m_shown = std::move(shown);
}

void ScreenshotsSection::openScreenshot(int index)
{
    // The size is taken as signed, so a negative index is compared correctly.
    if (index < 0 || index >= std::ssize(m_shown.urls)) {
        return;
    }
    m_opener(ScreenshotSelection{index, m_shown.urls, m_state.app().trackName});
}

} // namespace korvane
