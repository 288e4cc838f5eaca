#include "views/settings/UpdateAnnouncer.h"

#include "app/UpdaterService.h"
#include "app/WindowLocator.h"
#include "components/AlertBox.h"
#include "components/SheetPresenter.h"

#include <QApplication>
#include <QMessageBox>

namespace korvane {

UpdateAnnouncer::UpdateAnnouncer(UpdaterService& updater, QObject* parent)
    : QObject(parent)
    , m_updater(updater)
{
    connect(&m_updater, &UpdaterService::checkFinished, this, &UpdateAnnouncer::announce);
}

UpdateAnnouncer::~UpdateAnnouncer()
{
    delete m_box;
}

void UpdateAnnouncer::announce(bool userInitiated)
{
    // An automatic check speaks up only when it found something to get.
    const bool newer = m_updater.lastOutcome() == UpdateCheckOutcome::updateAvailable;
    if ((!userInitiated && !newer) || !m_updater.lastResult()) {
        return;
    }
    // A check that got no readable answer is a failure, and its box says so as the other failure boxes do.
    const std::optional<UpdateCheckOutcome> outcome = m_updater.lastOutcome();
    const bool failed = outcome == UpdateCheckOutcome::unreachableFeed || outcome == UpdateCheckOutcome::brokenFeed;
    const QMessageBox::Icon icon = failed ? QMessageBox::Warning : QMessageBox::Information;
    if (m_box) {
        m_box->setIcon(icon);
        m_box->setText(*m_updater.lastResult());
        m_box->raise();
        return;
    }
    QWidget* window = QApplication::activeWindow() ? QApplication::activeWindow() : WindowLocator::find();
    // The address is shown as text to copy; nothing from the feed is interpreted as markup.
    m_box = AlertBox::make(icon, tr("Software Update"), *m_updater.lastResult(), QMessageBox::Ok, window);
    m_box->setObjectName(QStringLiteral("softwareUpdateBox"));
    m_box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_box->setAttribute(Qt::WA_DeleteOnClose);
    if (window != nullptr) {
        SheetPresenter::open(*m_box);
    } else {
        m_box->show();
    }
}

} // namespace korvane
