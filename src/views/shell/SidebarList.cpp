#include "views/shell/SidebarList.h"

#include "components/Contrast.h"
#include "components/FocusRing.h"
#include "components/IconTable.h"
#include "components/KeyboardFocusMark.h"
#include "components/Theme.h"
#include "components/TintedSymbol.h"
#include "components/ToolTipText.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>

namespace korvane {

namespace {

constexpr int kItemRole = Qt::UserRole + 1;
constexpr int kDotSize = 8;
// The selection shows between a selected row's edge and its keyboard ring.
constexpr double kSelectedRingInset = 2;

// A row's mark (its count, the alerts dot or a warning) is drawn at the row's end inside the row's own
// cell: the list has one column, so that a screen reader meets one cell per row, never an empty one.
constexpr int kMarkTextRole = Qt::UserRole + 2;
constexpr int kMarkIconRole = Qt::UserRole + 3;
constexpr int kMarkToolTipRole = Qt::UserRole + 4;

/// Rows with room above and below their text, and their marks at their ends.
class SidebarRows : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(0, 2 * SidebarList::kRowPadding);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QStyleOptionViewItem mark = markOption(option, index);
        if (mark.rect.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem title(option);
        title.rect.setRight(mark.rect.left() - 1);
        title.viewItemPosition = QStyleOptionViewItem::Beginning;
        QStyledItemDelegate::paint(painter, title, index);
        styleOf(option)->drawControl(QStyle::CE_ItemViewItem, &mark, painter, option.widget);
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        const QString tip = index.data(kMarkToolTipRole).toString();
        const QRect mark = markOption(option, index).rect;
        if (event->type() == QEvent::ToolTip && !tip.isEmpty() && mark.contains(event->pos())) {
            QToolTip::showText(event->globalPos(), tip, view->viewport(), mark);
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

private:
    static QStyle* styleOf(const QStyleOptionViewItem& option)
    {
        return option.widget != nullptr ? option.widget->style() : QApplication::style();
    }

    /// The mark as a cell of its own at the row's end, as wide as it needs; an empty rect without one.
    QStyleOptionViewItem markOption(const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        QStyleOptionViewItem mark(option);
        initStyleOption(&mark, index);
        mark.text = index.data(kMarkTextRole).toString();
        mark.icon = qvariant_cast<QIcon>(index.data(kMarkIconRole));
        mark.features = QStyleOptionViewItem::None;
        if (!mark.text.isEmpty()) {
            mark.features |= QStyleOptionViewItem::HasDisplay;
        }
        if (!mark.icon.isNull()) {
            mark.features |= QStyleOptionViewItem::HasDecoration;
        }
        if (mark.features == QStyleOptionViewItem::None) {
            mark.rect = QRect();
            return mark;
        }
        mark.displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        mark.viewItemPosition = QStyleOptionViewItem::End;
        const int width =
            styleOf(option)->sizeFromContents(QStyle::CT_ItemViewItem, &mark, QSize(), option.widget).width();
        mark.rect.setLeft(std::max(option.rect.left(), option.rect.right() + 1 - width));
        return mark;
    }
};

QPixmap dot(const QColor& colour)
{
    QPixmap pixmap(kDotSize * 2, kDotSize * 2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(kDotSize / 2.0, kDotSize / 2.0, kDotSize, kDotSize));
    return pixmap;
}

// The accent colour, and the selection's text colour on the selected row, where the accent would
// vanish into the selection.
QIcon alertsDot(const QPalette& palette)
{
    QIcon icon(dot(palette.color(QPalette::Highlight)));
    icon.addPixmap(dot(palette.color(QPalette::HighlightedText)), QIcon::Selected);
    return icon;
}

// On the selected row the warning takes the selection's text colour, as the dot does.
QIcon readFailureMark(const QPalette& palette, int size, qreal ratio)
{
    const QString symbol = QStringLiteral("exclamationmark.triangle.fill");
    QIcon icon(tintedSymbol(symbol, Theme::orange(palette), size, ratio));
    icon.addPixmap(tintedSymbol(symbol, palette.color(QPalette::HighlightedText), size, ratio), QIcon::Selected);
    return icon;
}

} // namespace

SidebarList::SidebarList(const Destinations& destinations, QWidget* parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("sidebar"));
    setAccessibleName(tr("Sidebar"));
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(10);
    setUniformRowHeights(true);
    setItemDelegate(new SidebarRows(this));
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A screen reader's Toggle selects a row by its place in its section, which a row-wise selection
    // counts down the whole list, headers and all: item by item, it selects the row it names.
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setFrameShape(QFrame::NoFrame);
    setMinimumWidth(kMinimumWidth);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);

    addSections(destinations);
    showSelection(destinations.rows().front().item);

    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (const auto item = itemOf(current); item && !m_showing) {
            emit itemChosen(*item);
        }
    });
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* clicked) {
        if (const auto item = itemOf(clicked)) {
            emit itemClicked(*item);
        }
    });
    // A screen reader's Toggle on a row selects or unselects it without moving the current row: the list
    // looks at what it left once the action is done.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_showing && !m_followPending) {
            m_followPending = true;
            QMetaObject::invokeMethod(this, &SidebarList::followSelection, Qt::QueuedConnection);
        }
    });
}

// A row selected by other means than the keyboard or the mouse is chosen as they would choose it; a
// selection emptied on the row shown is a press on that row, and the row shown stays highlighted.
void SidebarList::followSelection()
{
    m_followPending = false;
    const QList<QTreeWidgetItem*> selected = selectedItems();
    QTreeWidgetItem* shown = currentItem();
    if (selected.size() == 1 && selected.front() == shown) {
        return;
    }
    // A section without a title reads as its row: acting on it is acting on that row.
    QTreeWidgetItem* chosen = selected.size() == 1 ? selected.front() : nullptr;
    if (chosen != nullptr && !itemOf(chosen) && chosen->text(0).isEmpty() && chosen->childCount() > 0) {
        chosen = chosen->child(0);
    }
    if (chosen != nullptr && chosen != shown && itemOf(chosen)) {
        setCurrentItem(chosen);
        return;
    }
    const bool pressedShown = selected.isEmpty();
    if (const auto item = itemOf(shown)) {
        showSelection(*item);
        if (pressedShown) {
            emit itemClicked(*item);
        }
    }
}

void SidebarList::addSections(const Destinations& destinations)
{
    // Alerts stands alone in a section without a header: a blank line sets it apart.
    for (const auto section : {SidebarSection::discover, SidebarSection::library, SidebarSection::alerts}) {
        // Enabled, since a disabled item disables its children, but never current or selected.
        auto* header = new QTreeWidgetItem(QStringList{Destinations::sectionTitle(section)});
        header->setFlags(Qt::ItemIsEnabled);
        QFont font = header->font(0);
        font.setBold(true);
        header->setFont(0, font);
        addTopLevelItem(header);
        m_sections[section] = header;
    }
    for (const auto& destination : destinations.rows()) {
        m_sections.at(destination.section)->addChild(makeRow(destination));
    }
    for (const auto& [section, header] : m_sections) {
        header->setExpanded(true);
        // A section without a title is set apart by a blank line, which a screen reader hears as the
        // section's row, never as an empty line.
        if (header->text(0).isEmpty() && header->childCount() > 0) {
            header->setData(0, Qt::AccessibleTextRole, header->child(0)->text(0));
        }
    }
}

QTreeWidgetItem* SidebarList::makeRow(const Destination& destination)
{
    auto* row = new QTreeWidgetItem(QStringList{destination.title});
    row->setIcon(0, iconForSymbol(destination.symbol));
    row->setData(0, kItemRole, static_cast<int>(destination.item));
    m_rows[destination.item] = row;
    return row;
}

std::vector<SidebarItem> SidebarList::itemsIn(SidebarSection section) const
{
    std::vector<SidebarItem> items;
    const QTreeWidgetItem* header = m_sections.at(section);
    for (int i = 0; i < header->childCount(); ++i) {
        if (const auto item = itemOf(header->child(i))) {
            items.push_back(*item);
        }
    }
    return items;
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
    m_badges[item] = count;
    showMarks(item);
}

QString SidebarList::badgeText(SidebarItem item) const
{
    return m_rows.at(item)->data(0, kMarkTextRole).toString();
}

QIcon SidebarList::markIcon(SidebarItem item) const
{
    return qvariant_cast<QIcon>(m_rows.at(item)->data(0, kMarkIconRole));
}

QString SidebarList::markToolTip(SidebarItem item) const
{
    return m_rows.at(item)->data(0, kMarkToolTipRole).toString();
}

void SidebarList::setUnreadAlerts(int count)
{
    m_unreadAlerts = count;
    showMarks(SidebarItem::alerts);
}

bool SidebarList::showsAlertsDot() const
{
    return m_unreadAlerts > 0 && readFailure(SidebarItem::alerts).isEmpty();
}

void SidebarList::setReadFailure(SidebarItem item, const QString& why)
{
    if (why.isEmpty()) {
        m_readFailures.erase(item);
    } else {
        m_readFailures[item] = why;
    }
    showMarks(item);
}

QString SidebarList::readFailure(SidebarItem item) const
{
    const auto found = m_readFailures.find(item);
    return found == m_readFailures.end() ? QString() : found->second;
}

// A count that could not be read shows no number and no dot, which would read as none: a warning
// stands there, telling why.
void SidebarList::showMarks(SidebarItem item)
{
    QTreeWidgetItem* row = m_rows.at(item);
    const QString failure = readFailure(item);
    const auto badge = m_badges.find(item);
    const int count = badge == m_badges.end() ? 0 : badge->second;
    const bool dot = item == SidebarItem::alerts && m_unreadAlerts > 0;
    QIcon mark;
    QString help;
    if (!failure.isEmpty()) {
        mark = readFailureMark(palette(), iconSize().height(), devicePixelRatioF());
        help = failure;
    } else if (dot) {
        mark = alertsDot(palette());
        help = unreadAlertsHelp(m_unreadAlerts);
    }
    const bool counted = failure.isEmpty() && count > 0;
    row->setData(0, kMarkTextRole, counted ? QString::number(count) : QString());
    row->setData(0, kMarkIconRole, mark);
    row->setData(0, kMarkToolTipRole, toolTipText(help));
    // A screen reader hears the row's title with what its mark tells, the number as what it counts.
    const QString told = counted && help.isEmpty() ? badgeHelp(item, count) : help;
    row->setData(0, Qt::AccessibleTextRole, told.isEmpty() ? row->text(0) : tr("%1, %2").arg(row->text(0), told));
}

QString SidebarList::badgeHelp(SidebarItem item, int count)
{
    switch (item) {
    case SidebarItem::watchlist:
        return count == 1 ? tr("1 price drop") : tr("%1 price drops").arg(count);
    case SidebarItem::compare:
        return count == 1 ? tr("1 app in Compare") : tr("%1 apps in Compare").arg(count);
    default:
        return QString::number(count);
    }
}

QString SidebarList::unreadAlertsHelp(int count)
{
    return count == 1 ? tr("1 new alert") : tr("%1 new alerts").arg(count);
}

void SidebarList::changeEvent(QEvent* event)
{
    QTreeWidget::changeEvent(event);
    // The dot is drawn in the accent colour of its time: a switch between light and dark draws it anew.
    if (event->type() == QEvent::PaletteChange) {
        for (const auto& [item, row] : m_rows) {
            showMarks(item);
        }
    }
}

void SidebarList::mousePressEvent(QMouseEvent* event)
{
    if (!itemOf(itemAt(event->position().toPoint()))) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

QModelIndex SidebarList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // The keys step over the section headers, in the direction they move; Home and Page Up, landing
    // on the first header, step down to the first row under it.
    const bool upwards = action == MoveUp || action == MovePrevious || action == MovePageUp || action == MoveHome;
    const QModelIndex landed = QTreeWidget::moveCursor(action, modifiers);
    for (const bool up : {upwards, !upwards}) {
        QModelIndex next = landed;
        while (next.isValid() && !itemOf(itemFromIndex(next))) {
            next = up ? indexAbove(next) : indexBelow(next);
        }
        if (next.isValid()) {
            return next;
        }
    }
    return currentIndex();
}

// The selected row is filled with the selection colour whether the list has the keyboard or not: a
// ring inside it, the selection showing on both of its sides, tells that the keyboard is on it. Its
// colour stands 3:1 from the selection and from the sidebar beside it, so that it reads as a ring and
// not as the edge of a smaller selection.
void SidebarList::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QTreeWidget::drawRow(painter, option, index);
    const QModelIndex current = currentIndex();
    if (!KeyboardFocusMark::isShownOn(*this) || index.row() != current.row() || index.parent() != current.parent()) {
        return;
    }
    const QRectF row(0, option.rect.top(), viewport()->width(), option.rect.height());
    const QPalette& palette = option.palette;
    if (!selectionModel()->isSelected(current)) {
        paintFocusRing(*painter, row, 4, palette.color(QPalette::Highlight));
        return;
    }
    const QColor selection = palette.color(QPalette::Highlight);
    const QColor sidebar = viewport()->palette().color(viewport()->backgroundRole());
    QColor ring = Theme::extremeAgainst(selection);
    for (const QColor& candidate : {palette.color(QPalette::HighlightedText), palette.color(QPalette::Text),
                                    QColor(Qt::black), QColor(Qt::white)}) {
        if (Theme::contrast(candidate, selection) >= Theme::kControlContrast &&
            Theme::contrast(candidate, sidebar) >= Theme::kControlContrast) {
            ring = candidate;
            break;
        }
    }
    paintFocusRing(*painter,
                   row.adjusted(kSelectedRingInset, kSelectedRingInset, -kSelectedRingInset, -kSelectedRingInset), 3,
                   ring);
}

// The ring comes and goes with the keyboard, across the whole row, of which the base class redraws
// only the first column.
void SidebarList::focusInEvent(QFocusEvent* event)
{
    QTreeWidget::focusInEvent(event);
    viewport()->update();
}

void SidebarList::focusOutEvent(QFocusEvent* event)
{
    QTreeWidget::focusOutEvent(event);
    viewport()->update();
}

QSize SidebarList::sizeHint() const
{
    return {kIdealWidth, QTreeWidget::sizeHint().height()};
}

} // namespace korvane
