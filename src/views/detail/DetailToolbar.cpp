/*
 * Lays out a right-aligned row of watch toggle, optional collection control and share button, and
 * keeps it in step with the page's state. Each change of the state runs follow(), which hands the
 * record to the toggle and enables or disables the rest. The share menu starts with the copy item
 * and two hidden dividers; exports and the print item are placed around those dividers as they are
 * given, so they may arrive in either order.
 */
#include "views/detail/DetailToolbar.h"

#include "components/IconTable.h"
#include "platform/StoreHosts.h"
#include "views/detail/AppDetailState.h"
#include "views/watchlist/WatchButton.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace korvane {

DetailToolbar::DetailToolbar(AppDetailState& state, WatchedKeys& keys, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_row(new QHBoxLayout(this))
    , m_watch(new WatchButton(keys, this))
    , m_share(new QToolButton(this))
    , m_shareMenu(new QMenu(m_share))
{
    setObjectName(QStringLiteral("detailToolbar"));
    m_row->setContentsMargins(16, 6, 16, 6);
    m_row->setSpacing(6);
    m_row->addStretch(1);
    m_row->addWidget(m_watch);

    m_share->setObjectName(QStringLiteral("shareMenu"));
    m_share->setText(tr("Share"));
    m_share->setIcon(iconForSymbol("square.and.arrow.up"));
    m_share->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_share->setAutoRaise(true);
    m_share->setPopupMode(QToolButton::InstantPopup);
    m_share->setToolTip(tr("Copy this app's link, or export a report"));
    m_share->setAccessibleName(m_share->text());
    m_share->setMenu(m_shareMenu);
    m_row->addWidget(m_share);

    m_copyLink = m_shareMenu->addAction(tr("Copy App Store Link"), this, &DetailToolbar::copyStoreLink);
    m_copyLink->setObjectName(QStringLiteral("copyStoreLink"));
    // Both dividers are made now because they mark places: exports go between them, and the print
    // item goes after the second.
    m_exportsDivider = m_shareMenu->addSeparator();
    m_printDivider = m_shareMenu->addSeparator();
    // Until report items are given there is nothing below the link to divide.
    m_exportsDivider->setVisible(false);
    m_printDivider->setVisible(false);

    connect(&m_state, &AppDetailState::changed, this, &DetailToolbar::follow);
    // The signal tells only of later changes, so the first state is taken here. This has to come
    // last, since follow() uses the button and the copy action made above.
    follow();
}

std::optional<QUrl> DetailToolbar::storeLink(const ITunesApp& app, const std::string& country)
{
    const auto parsed = [](const QString& text) -> std::optional<QUrl> {
        // A text without a scheme, such as "apps/1", can still be a valid QUrl but is relative. It
        // is refused, so a link that is returned can stand on its own.
        const QUrl url(text, QUrl::StrictMode);
        return url.isValid() && !url.isRelative() ? std::optional<QUrl>(url) : std::nullopt;
    };
    if (app.trackViewUrl) {
        if (auto own = parsed(QString::fromStdString(*app.trackViewUrl))) {
            return own;
        }
    }
    // For country "us" and track id 123 the path after the web base is "/us/app/id123".
    return parsed(QString::fromUtf8(StoreHosts::defaultWebBase) + u'/' + QString::fromStdString(country) + u"/app/id" +
                  QString::number(app.trackId));
}

std::optional<QUrl> DetailToolbar::storeLink() const
{
    return storeLink(m_state.app(), m_state.recordStorefront().country);
}

void DetailToolbar::copyStoreLink() const
{
    if (const auto link = storeLink()) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(link->toString(QUrl::FullyEncoded));
    }
}

void DetailToolbar::setCollectionControl(QWidget* control)
{
    // The toolbar owns the earlier control, and deleting it also takes it out of the row. A null
    // `control` therefore just empties the place.
    delete m_collection;
    m_collection = control;
    if (control) {
        control->setParent(this);
        m_row->insertWidget(m_row->indexOf(m_share), control);
        // The keyboard takes the buttons in the order they stand.
        QWidget::setTabOrder(m_watch, control);
        QWidget::setTabOrder(control, m_share);
        // follow() runs only when the state changes, so a control placed later takes the present
        // state here.
        control->setEnabled(m_state.isRecordOfPage());
    }
}

QAction* DetailToolbar::addReportExport(const QString& label, std::function<void()> run)
{
    auto* action = new QAction(label, m_shareMenu);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    // Inserting before the print divider keeps the exports in the order they were added and above
    // the print item, even when that one was set first.
    m_shareMenu->insertAction(m_printDivider, action);
    m_exportsDivider->setVisible(true);
    m_printDivider->setVisible(m_print != nullptr);
    return action;
}

QAction* DetailToolbar::setPrintReport(std::function<void()> run)
{
    // Deleting the old action removes it from the menu, so a second call replaces the item. The
    // new one is appended, which puts it below the print divider.
    delete m_print;
    m_print = m_shareMenu->addAction(tr("Print…"), this, [run = std::move(run)] { run(); });
    m_print->setObjectName(QStringLiteral("printReport"));
    m_printDivider->setVisible(true);
    return m_print;
}

// The toggle and the link follow the page's record in the storefront it was answered in. A record of
// another storefront than the page's is not acted on: the page looks the app up there first.
void DetailToolbar::follow()
{
    const bool ofPage = m_state.isRecordOfPage();
    if (ofPage) {
        m_watch->setApp(m_state.app(), m_state.recordStorefront().platform, m_state.recordStorefront().country);
    } else {
        m_watch->clearApp();
    }
    if (m_collection) {
        m_collection->setEnabled(ofPage);
    }
    m_share->setEnabled(ofPage);
    // The copy item needs a link as well: the share button may be enabled for its reports while
    // this item is not.
    m_copyLink->setEnabled(ofPage && storeLink().has_value());
}

} // namespace korvane
