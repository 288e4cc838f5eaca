/*
 * Switches one stacked layout between a busy bar, a failure view and the app's detail page while a
 * reference is turned into a record. The loader holds the status, and its statusChanged signal
 * leads to showStatus(), which picks the view and refreshes the window title. Loading starts when
 * the page comes on screen and stops when it is hidden, so a reference set on a hidden page waits
 * for the next show.
 */
#include "views/detail/AppDetailLoaderPage.h"

#include "app/SharedClients.h"
#include "app/ShownText.h"
#include "components/ContentUnavailableView.h"
#include "views/detail/AppDetailPage.h"
#include "views/detail/loaders/AppDetailLoader.h"

#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace korvane {

// The context is kept by reference and handed on to the detail page, so it must outlive this page.
AppDetailLoaderPage::AppDetailLoaderPage(AppRef ref, const PageContext& context, QWidget* parent)
    : Page(parent)
    , m_context(context)
    , m_loader(new AppDetailLoader(std::move(ref), AppDetailLoader::Sources::from(context.clients, context.pool), this))
    , m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("appReferencePage"));

    m_progress = new QWidget(this);
    auto* centre = new QVBoxLayout(m_progress);
    auto* busy = new QProgressBar(m_progress);
    busy->setObjectName(QStringLiteral("loadingIndicator"));
    // A range of 0 to 0 makes Qt draw a busy bar that shows no percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(160);
    busy->setAccessibleName(tr("Loading"));
    centre->addStretch(1);
    centre->addWidget(busy, 0, Qt::AlignCenter);
    centre->addStretch(1);
    m_stack->addWidget(m_progress);

    m_failure = new ContentUnavailableView(this);
    m_failure->setObjectName(QStringLiteral("loadFailure"));
    m_failure->setSymbol(QStringLiteral("exclamationmark.triangle"));
    m_failure->setTitle(tr("Couldn't Load App"));
    auto* retry = new QPushButton(tr("Try Again"));
    retry->setObjectName(QStringLiteral("tryAgain"));
    connect(retry, &QPushButton::clicked, m_loader, &AppDetailLoader::tryAgain);
    m_failure->addAction(retry);
    m_stack->addWidget(m_failure);

    connect(m_loader, &AppDetailLoader::statusChanged, this, &AppDetailLoaderPage::showStatus);
    // The first view and the title are set by hand, without waiting for a signal.
    showStatus();
}

QString AppDetailLoaderPage::title() const
{
    if (m_detail) {
        return m_detail->title();
    }
    return ShownText::lineFrom(m_loader->ref().name);
}

void AppDetailLoaderPage::setRef(AppRef ref)
{
    m_loader->setRef(std::move(ref));
    // On a hidden page the loader only takes the reference; showEvent() starts it later.
    if (isVisible()) {
        m_loader->start();
    }
}

void AppDetailLoaderPage::showStatus()
{
    const AppRef& ref = m_loader->ref();
    // A detail page is built for one record, so it goes as soon as the status is no longer loaded.
    // The pointer is cleared because title() and detailPage() read it.
    if (m_loader->status() != AppDetailLoader::Status::loaded && m_detail) {
        m_stack->removeWidget(m_detail);
        delete m_detail;
        m_detail = nullptr;
    }
    switch (m_loader->status()) {
    case AppDetailLoader::Status::loading:
        m_stack->setCurrentWidget(m_progress);
        break;
    case AppDetailLoader::Status::failed:
        // Only an answer that names no such app may say that it may be gone.
        m_failure->setDescription(m_loader->loadError()
                                      ? *m_loader->loadError()
                                      : AppDetailLoader::failureDescription(ShownText::lineFrom(ref.name)));
        m_stack->setCurrentWidget(m_failure);
        break;
    case AppDetailLoader::Status::loaded:
        // A repeated loaded status keeps the page already built, with all that its own loaders
        // have filled in.
        if (!m_detail) {
            m_detail = new AppDetailPage(*m_loader->app(), ref.country, ref.platform, m_context, this);
            m_stack->addWidget(m_detail);
        }
        m_stack->setCurrentWidget(m_detail);
        break;
    }
    // Set last, since title() depends on whether the detail page exists by now.
    setWindowTitle(title());
}

void AppDetailLoaderPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored; they
    // leave the loader alone.
    if (!event->spontaneous()) {
        m_loader->start();
    }
}

void AppDetailLoaderPage::hideEvent(QHideEvent* event)
{
    Page::hideEvent(event);
    if (!event->spontaneous()) {
        m_loader->stop();
    }
}

} // namespace korvane
