/*
 * Builds a two-column tree of destinations, grouped under section headers, and turns the user's
 * moves in it into signals. The constructor fills the tree and selects charts before it connects
 * those signals, so building reports nothing. Rows carry their item as data and headers carry
 * none; itemOf reads that difference, and the signal handlers, mouse presses and cursor keys rely
 * on it to leave headers out. Column 0 holds the icon and title, column 1 a count or the alerts
 * dot.
 */
#include "views/SidebarList.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

namespace korvane {

namespace {

// Holds the item's enum value as an int on column 0. A tree item without it is a section header.
constexpr int kItemRole = Qt::UserRole + 1;
constexpr int kDotSize = 8;

// The desktop theme's nearest icon for each of the item's symbols.
QIcon themeIcon(SidebarItem item)
{
    switch (item) {
    case SidebarItem::charts:
        return QIcon::fromTheme("office-chart-bar");
    case SidebarItem::search:
        return QIcon::fromTheme("edit-find");
    case SidebarItem::deals:
        return QIcon::fromTheme("tag");
    case SidebarItem::myApps:
        return QIcon::fromTheme("applications-other");
    case SidebarItem::watchlist:
        return QIcon::fromTheme("starred");
    case SidebarItem::collections:
        return QIcon::fromTheme("folder");
    case SidebarItem::savedSearches:
        return QIcon::fromTheme("bookmarks");
    case SidebarItem::compare:
        return QIcon::fromTheme("view-split-left-right");
    case SidebarItem::history:
        return QIcon::fromTheme("document-open-recent");
    case SidebarItem::alerts:
        return QIcon::fromTheme("notifications");
    }
    // Reached only by a value outside the cases; the row then gets an empty icon.
    return {};
}

QIcon alertsDot(const QColor& accent)
{
    // The pixmap is twice the dot's size, so the circle from (4, 4) to (12, 12) sits centred in 16
    // by 16 pixels with a clear margin.
    QPixmap pixmap(kDotSize * 2, kDotSize * 2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(QRectF(kDotSize / 2.0, kDotSize / 2.0, kDotSize, kDotSize));
    return QIcon(pixmap);
}

} // namespace

SidebarList::SidebarList(QWidget* parent)
    : QTreeWidget(parent)
{
    setObjectName("sidebar");
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(10);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::NoFrame);
    setMinimumWidth(kMinimumWidth);
    // Without this the last column would take the spare width. The title column is to have it, and
    // the badge column only what its contents need.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    addSection(tr("Discover"), SidebarItems::discover.begin(), SidebarItems::discover.end());
    addSection(tr("Library"), SidebarItems::library.begin(), SidebarItems::library.end());
    // Alerts stands alone in a section without a header: a blank line sets it apart.
    const std::array<SidebarItem, 1> alerts = {SidebarItem::alerts};
    addSection(QString(), alerts.begin(), alerts.end());
    showSelection(SidebarItem::charts);

    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        // showSelection raises m_showing while it moves the current row, so a selection set by
        // code is not reported as the user's choice.
        if (const auto item = itemOf(current); item && !m_showing) {
            emit itemChosen(*item);
        }
    });
    // Comes also for a click on the row that is already current, where currentItemChanged stays
    // silent.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* clicked) {
        if (const auto item = itemOf(clicked)) {
            emit itemClicked(*item);
        }
    });
}

void SidebarList::addSection(const QString& header, const SidebarItem* first, const SidebarItem* last)
{
    // Enabled, since a disabled item disables its children, but never current or selected.
    auto* section = new QTreeWidgetItem(QStringList{header});
    section->setFlags(Qt::ItemIsEnabled);
    QFont font = section->font(0);
    font.setBold(true);
    section->setFont(0, font);
    addTopLevelItem(section);
    for (const auto* item = first; item != last; ++item) {
        section->addChild(makeRow(*item));
    }
    // The view keeps the expanded state, so this works only once the section has been added to the
    // tree.
    section->setExpanded(true);
}

QTreeWidgetItem* SidebarList::makeRow(SidebarItem item)
{
    auto* row = new QTreeWidgetItem(QStringList{QString::fromUtf8(title(item).data(), title(item).size())});
    row->setIcon(0, themeIcon(item));
    row->setData(0, kItemRole, static_cast<int>(item));
    row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    // The map only points to the row, which the tree owns through its section. Later calls find
    // rows here, so each item may have just one.
    m_rows[item] = row;
    return row;
}

std::optional<SidebarItem> SidebarList::itemOf(const QTreeWidgetItem* row)
{
    if (row == nullptr || !row->data(0, kItemRole).isValid()) {
        return std::nullopt;
    }
    return static_cast<SidebarItem>(row->data(0, kItemRole).toInt());
}

void SidebarList::showSelection(SidebarItem item)
{
    m_showing = true;
    // currentItemChanged is emitted inside this call, so the flag needs to be up only around it.
    setCurrentItem(m_rows.at(item));
    m_showing = false;
}

SidebarItem SidebarList::shownSelection() const
{
    return itemOf(currentItem()).value_or(SidebarItem::charts);
}

QTreeWidgetItem* SidebarList::row(SidebarItem item) const
{
    return m_rows.at(item);
}

void SidebarList::setBadge(SidebarItem item, int count)
{
    // Zero and negative counts clear the text: 3 shows "3", 0 shows nothing.
    m_rows.at(item)->setText(1, count > 0 ? QString::number(count) : QString());
}

QString SidebarList::badgeText(SidebarItem item) const
{
    return m_rows.at(item)->text(1);
}

void SidebarList::setUnreadAlerts(int count)
{
    auto* row = m_rows.at(SidebarItem::alerts);
    row->setIcon(1, count > 0 ? alertsDot(palette().color(QPalette::Highlight)) : QIcon());
    row->setToolTip(1, count > 0 ? unreadAlertsHelp(count) : QString());
}

bool SidebarList::showsAlertsDot() const
{
    // No separate flag is kept: the icon setUnreadAlerts put in column 1 is itself the state.
    return !m_rows.at(SidebarItem::alerts)->icon(1).isNull();
}

QString SidebarList::unreadAlertsHelp(int count)
{
    return QString::number(count) + " new alert" + (count == 1 ? "" : "s");
}

void SidebarList::mousePressEvent(QMouseEvent* event)
{
    // Presses on headers and on the blank area end here, so the base class can't change the
    // current row or the selection because of them.
    if (!itemOf(itemAt(event->position().toPoint()))) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

QModelIndex SidebarList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // The keys step over the section headers, in the direction they move.
    const bool upwards = action == MoveUp || action == MovePrevious || action == MovePageUp || action == MoveHome;
    QModelIndex next = QTreeWidget::moveCursor(action, modifiers);
    while (next.isValid() && !itemOf(itemFromIndex(next))) {
        // From the last row under Discover, Down lands on the Library header and goes on to its
        // first row. From the first row under Discover, Up meets the header, finds nothing above,
        // and the current index is kept.
        next = upwards ? indexAbove(next) : indexBelow(next);
    }
    return next.isValid() ? next : currentIndex();
}

QSize SidebarList::sizeHint() const
{
    return {kIdealWidth, QTreeWidget::sizeHint().height()};
}

} // namespace korvane
