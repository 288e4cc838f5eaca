/*
 * Builds the filter row and keeps it in step with the values its owner passes to setValues. A
 * control does not alter m_value: its handler copies it, changes a field and hands the copy to
 * write(), which emits filtersChanged only when something differs; sort and grouping leave through
 * signals of their own. What the bar has stored moves on only when setValues is called again,
 * which rewrites labels, check marks and chips. The Filters menu is filled later, as it opens,
 * from the values stored by the last setValues.
 */
#include "views/myapps/MyAppsFilterBar.h"

#include "app/DesktopTexts.h"
#include "app/ShownText.h"
#include "components/ClearFieldButton.h"
#include "components/IconTable.h"
#include "components/KeyboardFocusMark.h"
#include "components/KeyboardPlace.h"
#include "components/MenuItemText.h"
#include "components/SegmentChoice.h"
#include "components/Symbols.h"
#include "components/TabOrder.h"
#include "components/Theme.h"
#include "views/myapps/MyAppsListing.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QToolButton>
#include <array>
#include <functional>

namespace korvane {

namespace {

using F = OwnedFilters;

// The side of a chip's clear mark: room enough for its cross to read as one.
constexpr int kChipCrossSide = 13;

// The order in these arrays is the order of the items on screen, with the neutral case of each
// filter first. A case left out of its array cannot be picked in the menus or pickers built from
// it.
constexpr std::array kStatuses = {F::StatusFilter::all, F::StatusFilter::updates, F::StatusFilter::installed,
                                  F::StatusFilter::notInstalled};
constexpr std::array kSources = {F::SourceFilter::any, F::SourceFilter::scanned, F::SourceFilter::manual};
constexpr std::array kPlatforms = {F::PlatformFilter::any, F::PlatformFilter::mac, F::PlatformFilter::iphone,
                                   F::PlatformFilter::ipad};
constexpr std::array kPrices = {F::PriceKind::any, F::PriceKind::free, F::PriceKind::paid};
constexpr std::array kSizes = {F::SizeFilter::any, F::SizeFilter::over100MB, F::SizeFilter::over500MB,
                               F::SizeFilter::over1GB, F::SizeFilter::over5GB};
constexpr std::array kSorts = {OwnedSort::name,         OwnedSort::recentlyAdded, OwnedSort::developer,
                               OwnedSort::updatesFirst, OwnedSort::versionAge,    OwnedSort::largestFirst};
constexpr std::array kGroupings = {OwnedGrouping::none, OwnedGrouping::category, OwnedGrouping::developer,
                                   OwnedGrouping::platform};

// The switch has no default label, so a compiler can warn when a new case is not handled. The
// neutral case breaks out to the last return, which also serves a value outside the enum.
const char* platformSymbol(F::PlatformFilter platform)
{
    switch (platform) {
    case F::PlatformFilter::mac:
        return "macwindow";
    case F::PlatformFilter::iphone:
        return "iphone.gen3";
    case F::PlatformFilter::ipad:
        return "ipad";
    case F::PlatformFilter::any:
        break;
    }
    return "square.stack.3d.up";
}

/// A removable filter: its title and a small cross on a capsule; the whole chip is the button, guarded
/// as every remove button is: the keyboard comes to it only where the user moves it.
class ChipButton : public ClearFieldButton
{
public:
    explicit ChipButton(const QString& title, QWidget* parent)
        : ClearFieldButton(parent, ClearFieldButton::Level::secondary)
    {
        setText(title);
        setFont(Theme::font(Theme::TextStyle::caption));
        setToolTip(QCoreApplication::translate("MyAppsPage", "Remove this filter"));
        // Read aloud as what Space does, apart from the platform picker's segment of the same title.
        setAccessibleName(QCoreApplication::translate("MyAppsPage", "Remove %1").arg(title));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

    // The sum has to match the insets used in paintEvent: left margin, title, gap, cross, right
    // margin. A title 40 wide gives 7 + 40 + 3 + 13 + 7 = 70.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSizeF(7 + metrics.horizontalAdvance(text()) + 3 + kChipCrossSide + 7, metrics.height() + 6).toSize();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area(rect());
        painter.setPen(KeyboardFocusMark::isShownOn(*this) ? QPen(palette().color(QPalette::Highlight), 1.5)
                                                           : Qt::NoPen);
        painter.setBrush(Theme::quaternary(palette()));
        // The inset of 0.75 is half the 1.5 focus pen, which keeps the whole outline inside the
        // widget, where it would otherwise be cut at the edge. A radius of half the height makes
        // the ends round.
        painter.drawRoundedRect(area.adjusted(0.75, 0.75, -0.75, -0.75), area.height() / 2, area.height() / 2);
        // The pen must be set again here: an unfocused chip has just been drawn with Qt::NoPen,
        // under which drawText would show nothing.
        painter.setPen(Theme::primary(palette()));
        painter.setFont(font());
        // In a chip 70 wide the title gets 7 to 47 and the cross 50 to 63, which leaves the right
        // margin of 7.
        const QRectF label = area.adjusted(7, 0, -(7 + kChipCrossSide + 3), 0);
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, text());
        const QRectF cross(label.right() + 3, area.center().y() - kChipCrossSide / 2.0, kChipCrossSide, kChipCrossSide);
        Symbols::paint(painter, QStringLiteral("xmark.circle.fill"), cross, Theme::secondary(palette()));
    }
};

/// A submenu with one checkable item per case, the current one checked.
template <class Enum, std::size_t N>
void addPicker(QMenu& menu, const QString& title, const std::array<Enum, N>& cases, Enum current,
               const std::function<void(Enum)>& choose)
{
    // Callers name Enum explicitly, because it cannot be deduced from a lambda passed as the
    // std::function.
    QMenu* sub = menu.addMenu(title);
    // An action group is exclusive by default, so one item at a time is checked. Picking the
    // checked item again still triggers it; write() then drops the unchanged value.
    auto* group = new QActionGroup(sub);
    for (Enum value : cases) {
        QAction* action = sub->addAction(MyAppsListing::title(value));
        action->setCheckable(true);
        action->setChecked(value == current);
        group->addAction(action);
        // Both captures are copies, since the choose parameter is gone long before the user
        // clicks.
        QObject::connect(action, &QAction::triggered, sub, [choose, value] { choose(value); });
    }
}

QToolButton* menuButton(std::string_view symbol, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    // With InstantPopup a press opens the menu at once and the button has no action of its own, so
    // it does nothing until the constructor sets its menu.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setIcon(IconTable::icon(symbol));
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

// Members are initialised in the order the header declares them. Each menu takes its button as
// parent, and the chip layout its row, so the parent has to stay declared before the child.
MyAppsFilterBar::MyAppsFilterBar(QWidget* parent)
    : QWidget(parent)
    , m_filters(menuButton("line.3.horizontal.decrease.circle", this))
    , m_filtersMenu(new QMenu(m_filters))
    , m_chipRow(new QWidget(this))
    , m_chipLayout(new QHBoxLayout(m_chipRow))
    , m_count(new QLabel(this))
    , m_platforms(new QButtonGroup(this))
    , m_status(new QComboBox(this))
    , m_sort(menuButton("arrow.up.arrow.down", this))
    , m_sortMenu(new QMenu(m_sort))
    , m_group(menuButton("rectangle.3.group", this))
    , m_groupMenu(new QMenu(m_group))
{
    setObjectName(QStringLiteral("myAppsFilterBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);

    m_filters->setObjectName(QStringLiteral("myAppsFilters"));
    m_filters->setMenu(m_filtersMenu);
    connect(m_filtersMenu, &QMenu::aboutToShow, this, &MyAppsFilterBar::fillFiltersMenu);
    row->addWidget(m_filters);

    m_chipLayout->setContentsMargins(0, 0, 0, 0);
    m_chipLayout->setSpacing(8);
    row->addWidget(m_chipRow);
    // The stretch takes up the spare width, holding the Filters button and chips at the left and
    // the count and pickers at the right.
    row->addStretch(1);

    const QFont countFont = Theme::font(Theme::TextStyle::caption);
    m_count->setFont(countFont);
    m_count->setTextFormat(Qt::PlainText);
    m_count->setObjectName(QStringLiteral("myAppsCount"));
    QPalette countPalette = m_count->palette();
    countPalette.setColor(QPalette::WindowText, Theme::secondary(palette()));
    m_count->setPalette(countPalette);
    row->addWidget(m_count);

    auto* segments = new QWidget(this);
    segments->setAccessibleName(tr("Platform"));
    segments->setToolTip(tr("Show Mac, iPhone or iPad apps"));
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    for (F::PlatformFilter platform : kPlatforms) {
        auto* segment = new QToolButton(segments);
        segment->setCheckable(true);
        segment->setAutoRaise(true);
        segment->setIcon(IconTable::icon(platformSymbol(platform)));
        segment->setAccessibleName(MyAppsListing::title(platform));
        segment->setToolTip(tr("Show Mac, iPhone or iPad apps"));
        segment->setFocusPolicy(Qt::StrongFocus);
        // The button's id is the number of its enum case. The chosen handler casts it back, and
        // setValues and platformSegment find the segment by it.
        m_platforms->addButton(segment, static_cast<int>(platform));
        segmentRow->addWidget(segment);
    }
    m_platforms->setExclusive(true);
    SegmentChoice::onChosen(*m_platforms, this, [this](int id) {
        OwnedFilters changed = m_value;
        changed.platform = static_cast<F::PlatformFilter>(id);
        write(changed);
    });
    row->addWidget(segments);

    // Each item carries its enum number as data, so reading and selecting do not depend on the
    // item's position in the list.
    for (F::StatusFilter status : kStatuses) {
        m_status->addItem(MyAppsListing::title(status), static_cast<int>(status));
    }
    m_status->setAccessibleName(tr("Installed"));
    m_status->setToolTip(DesktopTexts::text(DesktopTexts::kInstalledFilterHelp));
    // The activated signal comes only from a user's choice, not from setCurrentIndex, so setValues
    // can select an item without a filter change being announced in return.
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        OwnedFilters changed = m_value;
        changed.status = static_cast<F::StatusFilter>(m_status->itemData(index).toInt());
        write(changed);
    });
    row->addWidget(m_status);

    m_sort->setObjectName(QStringLiteral("myAppsSort"));
    auto* sortGroup = new QActionGroup(m_sortMenu);
    for (OwnedSort sort : kSorts) {
        QAction* action = m_sortMenu->addAction(MyAppsListing::title(sort));
        action->setCheckable(true);
        action->setData(static_cast<int>(sort));
        sortGroup->addAction(action);
    }
    // The group's triggered signal does not follow from setChecked, so setValues can restate the
    // check marks silently. No comparison is made here, so picking the current sort again emits
    // sortChanged again.
    connect(sortGroup, &QActionGroup::triggered, this,
            [this](QAction* action) { emit sortChanged(static_cast<OwnedSort>(action->data().toInt())); });
    m_sort->setMenu(m_sortMenu);
    row->addWidget(m_sort);

    m_group->setObjectName(QStringLiteral("myAppsGroup"));
    m_group->setToolTip(tr("Break the library into sections"));
    auto* groupGroup = new QActionGroup(m_groupMenu);
    for (OwnedGrouping grouping : kGroupings) {
        QAction* action = m_groupMenu->addAction(MyAppsListing::title(grouping));
        action->setCheckable(true);
        // The grouping travels as its raw text rather than a number: groupingChanged passes it on
        // unchanged, and setValues compares it with the stored text.
        action->setData(QString::fromUtf8(rawValue(grouping)));
        groupGroup->addAction(action);
    }
    connect(groupGroup, &QActionGroup::triggered, this,
            [this](QAction* action) { emit groupingChanged(action->data().toString()); });
    m_group->setMenu(m_groupMenu);
    row->addWidget(m_group);

    // Gives every control a first state, with a count of "0 apps", before the owner's first call.
    // It has to come last, because setValues touches all the widgets and menus made above.
    setValues(OwnedFilters(), OwnedSort::name, "none", {}, 0, 0);
}

void MyAppsFilterBar::setValues(const OwnedFilters& filters, OwnedSort sort, const std::string& groupingRaw,
                                std::vector<std::string> developers, std::size_t visible, std::size_t owned)
{
    // Stored before anything is shown, because showChips takes the filters from m_value and not
    // from the argument.
    m_value = filters;
    m_sortValue = sort;
    m_groupingRaw = groupingRaw;
    m_developers = std::move(developers);

    const int active = filters.activeCount();
    m_filters->setText(active == 0 ? tr("Filters") : tr("Filters (%1)").arg(active));
    m_filters->setAccessibleName(m_filters->text());
    showChips();
    m_count->setText(MyAppsListing::countText(visible, owned));
    SegmentChoice::show(*m_platforms, static_cast<int>(filters.platform));
    // findData gives -1 for a status that has no item, and the picker then shows no selection.
    m_status->setCurrentIndex(m_status->findData(static_cast<int>(filters.status)));

    m_sort->setText(MyAppsListing::title(sort));
    m_sort->setAccessibleName(tr("Sort: %1").arg(m_sort->text()));
    for (QAction* action : m_sortMenu->actions()) {
        action->setChecked(action->data().toInt() == static_cast<int>(sort));
    }
    // A raw text that is not recognised and the stored "none" both label the button "Group", but
    // only the latter has an item to check in the menu.
    const std::optional<OwnedGrouping> grouping = ownedGroupingFromRaw(groupingRaw);
    m_group->setText(!grouping || *grouping == OwnedGrouping::none ? tr("Group") : MyAppsListing::title(*grouping));
    m_group->setAccessibleName(tr("Group by: %1").arg(m_group->text()));
    // A stored value that names no grouping checks nothing.
    for (QAction* action : m_groupMenu->actions()) {
        action->setChecked(action->data().toString() == QString::fromStdString(groupingRaw));
    }
}

// Direct children come in the order they were created, which is the order showChips adds them.
// Chips awaiting deletion are not listed, since showChips takes them out of the row first.
QList<QToolButton*> MyAppsFilterBar::chips() const
{
    return m_chipRow->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
}

// The cast holds because the constructor puts only QToolButtons in the group. A case without a
// segment gives null.
QToolButton* MyAppsFilterBar::platformSegment(OwnedFilters::PlatformFilter platform) const
{
    return static_cast<QToolButton*>(m_platforms->button(static_cast<int>(platform)));
}

// Only announces the change and leaves m_value alone, so the bar goes on showing the old filters
// until the owner answers with setValues. Choosing "Any platform" when no platform is set emits
// nothing.
void MyAppsFilterBar::write(OwnedFilters filters)
{
    if (filters != m_value) {
        emit filtersChanged(filters);
    }
}

// An absent name removes the developer filter, which is how "Any developer" uses it.
void MyAppsFilterBar::chooseDeveloper(const std::optional<std::string>& name)
{
    OwnedFilters changed = m_value;
    changed.developer = name;
    write(changed);
}

void MyAppsFilterBar::fillFiltersMenu()
{
    m_filtersMenu->clear();
    const OwnedFilters current = m_value;
    // Makes a setter for one field from a pointer to member. The setter starts from m_value at the
    // time of the click, not from the copy in current, so a change that arrives while the menu is
    // open is kept and only this field is replaced.
    const auto change = [this](auto field) {
        return [this, field](auto value) {
            OwnedFilters changed = m_value;
            changed.*field = value;
            write(changed);
        };
    };
    addPicker<F::StatusFilter>(*m_filtersMenu, tr("Status"), kStatuses, current.status, change(&F::status));
    addPicker<F::SourceFilter>(*m_filtersMenu, tr("Source"), kSources, current.source, change(&F::source));
    addPicker<F::PlatformFilter>(*m_filtersMenu, tr("Platform"), kPlatforms, current.platform, change(&F::platform));
    addPicker<F::PriceKind>(*m_filtersMenu, tr("Price"), kPrices, current.price, change(&F::price));
    addPicker<F::SizeFilter>(*m_filtersMenu, tr("Size"), kSizes, current.size, change(&F::size));
    if (!m_developers.empty()) {
        QMenu* developers = m_filtersMenu->addMenu(tr("Developer"));
        developers->addAction(tr("Any developer"), this, [this] { chooseDeveloper(std::nullopt); });
        developers->addSeparator();
        // The stored name is captured by copy: a later setValues replaces m_developers, and the
        // filter needs the name itself rather than the label menuItemText made of it.
        for (const std::string& name : m_developers) {
            developers->addAction(menuItemText(QString::fromStdString(name)), this,
                                  [this, name] { chooseDeveloper(name); });
        }
    }
    m_filtersMenu->addSeparator();
    QAction* clear = m_filtersMenu->addAction(tr("Clear Filters"), this, [this] { write(OwnedFilters()); });
    clear->setEnabled(current.activeCount() > 0);
}

void MyAppsFilterBar::showChips()
{
    // A chip pressed from the keyboard goes with its filter: the keyboard stays in the bar, on the
    // Filters button beside the chips, before the old chips go (never on to the next chip, whose Space
    // would remove another filter, nor out of the bar).
    if (KeyboardPlace::isIn(*m_chipRow)) {
        KeyboardPlace::handTo({m_filters});
    }
    // The press of a chip can lead here through write() and the owner's setValues while that chip
    // is still emitting clicked, so it must not be deleted on the spot. Dropping the parent takes
    // it out of the row and the layout at once; deleteLater frees it when control is back in the
    // event loop.
    for (QToolButton* chip : chips()) {
        chip->deleteLater();
        chip->setParent(nullptr);
    }
    const OwnedFilters& f = m_value;
    // Each chip gets a function that puts its one field back to neutral, applied to a copy of
    // m_value when clicked. With "Update available" and "Mac" shown, pressing "Mac" announces
    // filters that still hold the status.
    const auto addChip = [this](const QString& title, std::function<void(OwnedFilters&)> reset) {
        auto* chip = new ChipButton(title, m_chipRow);
        connect(chip, &QToolButton::clicked, this, [this, reset] {
            OwnedFilters changed = m_value;
            reset(changed);
            write(changed);
        });
        m_chipLayout->addWidget(chip);
    };
    if (f.status != F::StatusFilter::all) {
        addChip(MyAppsListing::title(f.status), [](OwnedFilters& x) { x.status = F::StatusFilter::all; });
    }
    if (f.source != F::SourceFilter::any) {
        addChip(MyAppsListing::title(f.source), [](OwnedFilters& x) { x.source = F::SourceFilter::any; });
    }
    if (f.platform != F::PlatformFilter::any) {
        addChip(MyAppsListing::title(f.platform), [](OwnedFilters& x) { x.platform = F::PlatformFilter::any; });
    }
    if (f.price != F::PriceKind::any) {
        addChip(MyAppsListing::title(f.price), [](OwnedFilters& x) { x.price = F::PriceKind::any; });
    }
    if (f.size != F::SizeFilter::any) {
        addChip(MyAppsListing::title(f.size), [](OwnedFilters& x) { x.size = F::SizeFilter::any; });
    }
    if (f.developer) {
        addChip(ShownText::from(*f.developer), [](OwnedFilters& x) { x.developer.reset(); });
    }
    // A hidden row takes neither width nor spacing in the bar's layout.
    m_chipRow->setVisible(f.activeCount() > 0);
    // New chips join the end of Qt's focus chain, behind pickers built long before them, so the
    // order has to be set again after each rebuild.
    followLayoutOrder(*this);
}

} // namespace korvane
