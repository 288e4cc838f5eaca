/*
 * Shows stories in a horizontal strip and opens a story's page when its card is activated.
 * setStories fills the model and then fits the strip's height to the cards. Pointer moves pass
 * through eventFilter, which tells m_hover the row; its changed signal repaints that card, and the
 * delegate reads the progress back while painting.
 */
#include "views/detail/sections/FeaturedInSection.h"

#include "components/HorizontalStrip.h"
#include "platform/UrlPolicy.h"
#include "views/detail/sections/EditorialStoryCardDelegate.h"
#include "views/detail/sections/FeaturedStoriesModel.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace korvane {

namespace {

/// The space below the row of cards.
constexpr int kBelowRow = 4;

} // namespace

FeaturedInSection::FeaturedInSection(ImageLoader& loader, QWidget* parent)
    : QWidget(parent)
    , m_model(new FeaturedStoriesModel(loader, this))
    , m_strip(new HorizontalStrip(this))
    , m_openLink([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, kBelowRow);
    column->addWidget(m_strip);

    auto* delegate = new EditorialStoryCardDelegate(*m_model, m_strip);
    delegate->setHoverProgress([this](int row) { return m_hover.progress(row); });
    m_strip->setObjectName(QStringLiteral("featuredStrip"));
    m_strip->setAccessibleName(tr("Featured stories"));
    m_strip->setModel(m_model);
    m_strip->setItemDelegate(delegate);
    // Without tracking, moves arrive only while a button is held. The filter below sits on the
    // viewport because pointer events go to that widget.
    m_strip->setMouseTracking(true);
    m_strip->viewport()->installEventFilter(this);

    connect(m_strip, &HorizontalStrip::rowActivated, this, &FeaturedInSection::activate);
    // Repaints one card, not the whole strip; a row that no longer exists gives an invalid index,
    // and then nothing is repainted.
    connect(&m_hover, &HoverAnimation::changed, this,
            [this](qint64 row) { m_strip->update(m_model->index(static_cast<int>(row))); });
}

void FeaturedInSection::setStories(std::vector<EditorialStory> stories)
{
    // An equal list leaves the model and a running hover untouched.
    if (stories == m_model->stories()) {
        return;
    }
    // Hover is kept by row number, so it is cleared before the rows come to mean other stories.
    m_hover.setHovered(std::nullopt);
    m_model->setStories(std::move(stories));
    fitHeight();
}

void FeaturedInSection::setLinkOpener(LinkOpener opener)
{
    m_openLink = std::move(opener);
}

// The strip is as tall as its tallest card, so that no card is cut and none scrolls vertically.
void FeaturedInSection::fitHeight()
{
    int tallest = 0;
    for (const EditorialStory& story : m_model->stories()) {
        tallest = std::max(tallest, EditorialStoryCardDelegate::cardHeight(story));
    }
    // Cards of 250 and 266 give 266 + 2 * 4 = 274; with no stories the strip is 8 high.
    m_strip->setFixedHeight(tallest + 2 * EditorialStoryCardDelegate::kLiftMargin);
}

void FeaturedInSection::activate(int row)
{
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    const auto& url = m_model->story(row).url;
    // Store data names the page: only a web page of the store's own kind is handed to the desktop.
    if (url && UrlPolicy::isHttps(*url)) {
        m_openLink(QUrl(QString::fromStdString(*url)));
    }
}

// The card under the pointer lifts.
bool FeaturedInSection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_strip->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const QModelIndex index = m_strip->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            m_hover.setHovered(index.isValid() ? std::optional<std::int64_t>(index.row()) : std::nullopt);
        } else if (event->type() == QEvent::Leave) {
            m_hover.setHovered(std::nullopt);
        }
    }
    // The events are only observed: the base class returns false, so the strip still handles them.
    return QWidget::eventFilter(watched, event);
}

} // namespace korvane
