/*
 * Shows a page's filter criteria, counts, sort order and layout in one row, and turns clicks into
 * new values. The bar holds its own copy of the criteria: setters store a value and redraw without
 * a signal, while a change made in the bar goes through write, which stores, redraws and then
 * emits filtersChanged. showFilters throws the chip widgets away and rebuilds them from the list
 * that chips derives from the criteria. The popover's form reads and writes the bar's criteria
 * through a binding. The platform decides the wording of the version chip and whether the count
 * waits for the catalog.
 */
#include "components/FilterBar.h"

#include "app/AppState.h"
#include "app/ShownText.h"
#include "components/ClearFieldButton.h"
#include "components/FilterForm.h"
#include "components/Formatters.h"
#include "components/IconTable.h"
#include "components/KeyboardPlace.h"
#include "components/Popover.h"
#include "components/SegmentChoice.h"
#include "components/TabOrder.h"
#include "components/Theme.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QStringBuilder>
#include <QTimer>
#include <QToolButton>

namespace korvane {

namespace {

// The side of a chip's remove symbol: room enough for its cross to read as one.
constexpr int kChipRemoveSide = 13;

QString fromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// A small spinning arc: work under way whose end is not known.
class BusyIndicator : public QWidget
{
public:
    // Each tick turns the arc by 30 degrees, so twelve ticks of 80 ms make one turn in about a
    // second.
    explicit BusyIndicator(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(12, 12);
        m_timer.setInterval(80);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { m_timer.start(); }

    void hideEvent(QHideEvent*) override { m_timer.stop(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::secondary(palette()), 1.6, Qt::SolidLine, Qt::RoundCap));
        // Qt measures arcs in sixteenths of a degree, counter-clockwise; the minus sign makes the
        // 270-degree arc turn clockwise as m_angle grows. The inset of 1.5 leaves room for half
        // the 1.6 pen, which would otherwise be cut at the edge.
        painter.drawArc(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_timer;
    int m_angle = 0;
};

/// The capsule behind a chip.
class ChipFrame : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::withOpacity(Theme::blue(palette()), 0.12));
        const QRectF area(rect());
        painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
    }
};

} // namespace

FilterBar::FilterBar(AppState& appState, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_filtersButton(new QToolButton(this))
    , m_popover(new Popover(m_filtersButton))
    , m_chipRow(new QWidget(this))
    , m_chipLayout(new QHBoxLayout(m_chipRow))
    , m_clearAll(new QToolButton(m_chipRow))
    , m_countGroup(new QWidget(this))
    , m_busy(new BusyIndicator(m_countGroup))
    , m_checking(new QLabel(tr("checking…"), m_countGroup))
    , m_count(new QLabel(m_countGroup))
    , m_sortButton(new QToolButton(this))
    , m_layoutPicker(new QWidget(this))
    , m_layoutGroup(new QButtonGroup(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    // The button is set up before buildChipRow runs, because that takes the row's height from the
    // button's size hint.
    buildFiltersButton();
    row->addWidget(m_filtersButton);
    row->addWidget(buildChipRow(), 1);
    buildCount();
    row->addWidget(m_countGroup);
    buildSortButton();
    row->addWidget(m_sortButton);
    buildLayoutPicker();
    row->addWidget(m_layoutPicker);

    // Closing takes the form out of the popover; toggleFilterPopover makes the next one.
    connect(m_popover, &Popover::closed, this, [this] { m_popover->setContent(nullptr); });
    connect(&m_appState, &AppState::platformChanged, this, [this] {
        if (!m_osPlatform) {
            showFilters();
        }
    });
    showFilters();
    showCount();
    showSort();
    showLayout();
}

void FilterBar::buildFiltersButton()
{
    m_filtersButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_filtersButton->setFocusPolicy(Qt::StrongFocus);
    connect(m_filtersButton, &QToolButton::clicked, this, &FilterBar::toggleFilterPopover);
}

// The chips scroll sideways in a row of the filter button's height.
QScrollArea* FilterBar::buildChipRow()
{
    m_chipLayout->setContentsMargins(0, 0, 0, 0);
    m_chipLayout->setSpacing(6);
    m_clearAll->setText(tr("Clear All"));
    m_clearAll->setAutoRaise(true);
    m_clearAll->setFont(Theme::font(Theme::TextStyle::caption));
    m_clearAll->setFocusPolicy(Qt::StrongFocus);
    KeyboardPlace::neverHandTo(*m_clearAll);
    QPalette clearPalette = m_clearAll->palette();
    clearPalette.setColor(QPalette::ButtonText, Theme::secondary(palette()));
    m_clearAll->setPalette(clearPalette);
    connect(m_clearAll, &QToolButton::clicked, this, [this] { write(AppFilters()); });
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_chipRow);
    // Lets the chip row grow to the full width of the viewport, so the stretch has space to fill;
    // a wider row scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The chips' own buttons take the keyboard; the row around them has nothing to show of it.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    scroll->setFixedHeight(std::max(m_filtersButton->sizeHint().height(), 26));
    // Added while the layout is still empty; showFilters counts on this stretch staying last and
    // inserts everything before it.
    m_chipLayout->addStretch(1);
    scroll->viewport()->setAutoFillBackground(false);
    m_chipRow->setAutoFillBackground(false);
    return scroll;
}

void FilterBar::buildCount()
{
    auto* count = new QHBoxLayout(m_countGroup);
    count->setContentsMargins(0, 0, 0, 0);
    count->setSpacing(5);
    m_checking->setFont(Theme::font(Theme::TextStyle::caption));
    m_checking->setTextFormat(Qt::PlainText);
    m_count->setFont(Theme::font(Theme::TextStyle::caption));
    m_count->setTextFormat(Qt::PlainText);
    QPalette checkingPalette = m_checking->palette();
    checkingPalette.setColor(QPalette::WindowText, Theme::tertiary(palette()));
    m_checking->setPalette(checkingPalette);
    QPalette countPalette = m_count->palette();
    countPalette.setColor(QPalette::WindowText, Theme::secondary(palette()));
    m_count->setPalette(countPalette);
    count->addWidget(m_busy);
    count->addWidget(m_checking);
    count->addWidget(m_count);
}

void FilterBar::buildSortButton()
{
    m_sortButton->setPopupMode(QToolButton::InstantPopup);
    m_sortButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_sortButton->setIcon(IconTable::icon("arrow.up.arrow.down"));
    m_sortButton->setFocusPolicy(Qt::StrongFocus);
    auto* sortMenu = new QMenu(tr("Sort"), m_sortButton);
    auto* sortGroup = new QActionGroup(sortMenu);
    for (SortOrder order : kAllSortOrders) {
        QAction* action = sortMenu->addAction(fromView(label(order)));
        action->setCheckable(true);
        // The order travels as an int in the action's data: the handler below casts it back, and
        // showSort compares with it to find the checked entry.
        action->setData(static_cast<int>(order));
        sortGroup->addAction(action);
    }
    // QActionGroup::triggered comes from a user's choice and not from setChecked, so showSort can
    // tick entries without announcing a sort.
    connect(sortGroup, &QActionGroup::triggered, this, [this](QAction* action) {
        m_sort = static_cast<SortOrder>(action->data().toInt());
        showSort();
        emit sortChanged(*m_sort);
    });
    m_sortButton->setMenu(sortMenu);
}

void FilterBar::buildLayoutPicker()
{
    auto* layoutRow = new QHBoxLayout(m_layoutPicker);
    layoutRow->setContentsMargins(0, 0, 0, 0);
    layoutRow->setSpacing(0);
    m_layoutPicker->setAccessibleName(tr("Layout"));
    m_layoutPicker->setToolTip(tr("Cards, list, or showcase layout"));
    for (ResultsLayout layout : kAllResultsLayouts) {
        auto* button = new QToolButton(m_layoutPicker);
        button->setCheckable(true);
        button->setIcon(IconTable::icon(symbolName(layout)));
        button->setAccessibleName(fromView(label(layout)));
        button->setToolTip(tr("Cards, list, or showcase layout"));
        button->setFocusPolicy(Qt::StrongFocus);
        // The enum value is the button's id; layoutButton and showLayout look buttons up by it,
        // and the handler below casts it back.
        m_layoutGroup->addButton(button, static_cast<int>(layout));
        layoutRow->addWidget(button);
    }
    m_layoutGroup->setExclusive(true);
    SegmentChoice::onChosen(*m_layoutGroup, this, [this](int id) {
        m_layout = static_cast<ResultsLayout>(id);
        emit resultsLayoutChanged(*m_layout);
    });
}

// Takes criteria from outside without a signal. The early return matters when a page answers
// filtersChanged by setting the same criteria again: write has stored them already, so nothing is
// rebuilt a second time.
void FilterBar::setFilters(const AppFilters& filters)
{
    if (filters == m_filters) {
        return;
    }
    m_filters = filters;
    showFilters();
    showCount();
    showFormValue();
}

// The way in for changes made in the bar: a chip, Clear All or the form. The value is stored and
// shown before the signal, so a slot that reads filters() or calls setFilters meets the new
// criteria.
void FilterBar::write(AppFilters filters)
{
    m_filters = std::move(filters);
    showFilters();
    showCount();
    showFormValue();
    emit filtersChanged(m_filters);
}

// The open form shows the criteria however they changed: through it, a chip, or the page.
void FilterBar::showFormValue()
{
    if (FilterForm* form = filterForm()) {
        form->refresh();
    }
}

void FilterBar::setSort(std::optional<SortOrder> sort)
{
    m_sort = sort;
    showSort();
}

void FilterBar::setResultsLayout(std::optional<ResultsLayout> layout)
{
    m_layout = layout;
    showLayout();
}

void FilterBar::setOsPlatform(std::optional<Platform> platform)
{
    m_osPlatform = platform;
    showFilters();
    showCount();
}

void FilterBar::setCounts(std::int64_t shown, std::int64_t total, std::int64_t unjudged)
{
    m_shown = shown;
    m_total = total;
    m_unjudged = unjudged;
    showCount();
}

void FilterBar::setAvailableGenres(QStringList genres)
{
    // Kept even while the popover is closed, since the next form is built from this list.
    m_genres = std::move(genres);
    // An open form follows the results as they arrive.
    if (FilterForm* form = filterForm()) {
        form->setAvailableGenres(m_genres);
    }
}

void FilterBar::setEnriching(bool enriching)
{
    m_enriching = enriching;
    showCount();
}

// A platform set through setOsPlatform wins; without one the application's current platform is
// read on each call, not stored.
Platform FilterBar::effectivePlatform() const
{
    return m_osPlatform.value_or(m_appState.platform());
}

QToolButton* FilterBar::layoutButton(ResultsLayout layout) const
{
    return qobject_cast<QToolButton*>(m_layoutGroup->button(static_cast<int>(layout)));
}

bool FilterBar::isFilterPopoverOpen() const
{
    return m_popover->isVisible();
}

FilterForm* FilterBar::filterForm() const
{
    // Visibility is checked first, so a form still held by a hidden popover is not handed out.
    return m_popover->isVisible() ? qobject_cast<FilterForm*>(m_popover->content()) : nullptr;
}

// The form gets a getter that reads m_filters at each call and a setter that goes through write,
// so an edit in the form redraws the chips, refreshes the form and emits filtersChanged. Genres
// and platform are handed over as they are now; later genres reach the form through
// setAvailableGenres.
void FilterBar::toggleFilterPopover()
{
    if (m_popover->isVisible()) {
        m_popover->hide();
        return;
    }
    // A new form each time: its own entry state starts fresh, the criteria live here.
    ValueBinding<AppFilters> binding{[this] { return m_filters; },
                                     [this](AppFilters filters) {
                                         write(std::move(filters));
                                     }};
    m_popover->setContent(new FilterForm(std::move(binding), m_genres, effectivePlatform(), m_popover));
    m_popover->showBelowAnchor();
}

QString FilterBar::filtersButtonTitle(int activeCount)
{
    return activeCount == 0 ? tr("Filters") : tr("Filters (%1)").arg(activeCount);
}

QString FilterBar::filtersButtonSymbol(int activeCount)
{
    const QString base = QStringLiteral("line.3.horizontal.decrease.circle");
    return activeCount == 0 ? base : base % QStringLiteral(".fill");
}

// Each chip pairs its text with a function that puts one criterion back to its default. The
// functions capture nothing and change the filters they are given, so removing a chip can't bring
// back old values of the other criteria.
std::vector<FilterBar::Chip> FilterBar::chips(const AppFilters& filters, Platform platform)
{
    std::vector<Chip> result;
    if (filters.price != PriceFilter::any) {
        result.push_back({fromView(label(filters.price)), [](AppFilters& f) {
                              f.price = PriceFilter::any;
                          }});
    }
    if (filters.maxPrice) {
        result.push_back({tr("Under %1").arg(Formatters::decimal(*filters.maxPrice)), [](AppFilters& f) {
                              f.maxPrice.reset();
                          }});
    }
    if (filters.minRating > 0) {
        result.push_back(
            {QStringLiteral("★ ") % Formatters::decimal(filters.minRating) % QLatin1Char('+'), [](AppFilters& f) {
                 f.minRating = 0;
             }});
    }
    if (filters.minRatingCount > 0) {
        result.push_back({tr("%1+ ratings").arg(Formatters::compactCount(filters.minRatingCount)), [](AppFilters& f) {
                              f.minRatingCount = 0;
                          }});
    }
    if (filters.updatedWithin != UpdatedFilter::any) {
        result.push_back({tr("Updated: %1").arg(fromView(label(filters.updatedWithin))), [](AppFilters& f) {
                              f.updatedWithin = UpdatedFilter::any;
                          }});
    }
    if (filters.maxSize != SizeFilter::any) {
        result.push_back({fromView(label(filters.maxSize)), [](AppFilters& f) {
                              f.maxSize = SizeFilter::any;
                          }});
    }
    if (filters.genre) {
        result.push_back({ShownText::lineFrom(*filters.genre), [](AppFilters& f) {
                              f.genre.reset();
                          }});
    }
    if (filters.purchases != PurchaseFilter::any) {
        result.push_back({fromView(label(filters.purchases)), [](AppFilters& f) {
                              f.purchases = PurchaseFilter::any;
                          }});
    }
    if (filters.architecture != ArchitectureFilter::any) {
        result.push_back({fromView(label(filters.architecture)), [](AppFilters& f) {
                              f.architecture = ArchitectureFilter::any;
                          }});
    }
    if (filters.released.kind() != ReleasedFilter::Kind::any) {
        result.push_back({tr("Released: %1").arg(QString::fromStdString(filters.released.label())), [](AppFilters& f) {
                              f.released = ReleasedFilter();
                          }});
    }
    // Only an upper limit on the required version makes a chip; other kinds of OSRequirement are
    // passed over.
    if (filters.runsOn.kind() == OSRequirement::Kind::atMost) {
        const QString version = QString::fromStdString(filters.runsOn.version());
        result.push_back({(platform == Platform::mac ? tr("Runs on macOS %1") : tr("Runs on iOS %1")).arg(version),
                          [](AppFilters& f) {
                              f.runsOn = OSRequirement();
                          }});
    }
    if (filters.hideOwned) {
        result.push_back({QStringLiteral("Not in My Apps"), [](AppFilters& f) {
                              f.hideOwned = false;
                          }});
    }
    return result;
}

// With 12, 42 and 10 the result is "12 of 42 · 10 couldn't be checked"; with 42, 42 and 0 it is
// "42 apps". With 0 of 1 shown it is "0 of 1", since the singular form is used only when the one
// app is shown.
QString FilterBar::countText(std::int64_t shown, std::int64_t total, std::int64_t unjudged)
{
    const QString all = total == 1 ? tr("1 app") : tr("%1 apps").arg(total);
    const QString count = shown == total ? all : tr("%1 of %2").arg(shown).arg(total);
    if (unjudged <= 0) {
        return count;
    }
    return tr("%1 · %2 couldn't be checked").arg(count).arg(unjudged);
}

QString FilterBar::sortMenuTitle(SortOrder sort)
{
    return sort == SortOrder::relevance ? tr("Sort") : fromView(label(sort));
}

// Builds one chip for showFilters, which adds it to the layout. A chip is not updated later; a
// change of criteria replaces it.
QWidget* FilterBar::makeChip(const Chip& chip)
{
    auto* frame = new ChipFrame(m_chipRow);
    frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(4);
    auto* text = new QLabel(chip.text, frame);
    text->setTextFormat(Qt::PlainText);
    text->setFont(Theme::font(Theme::TextStyle::caption));
    auto* remove = new ClearFieldButton(frame, ClearFieldButton::Level::secondary);
    remove->setIconSize(QSize(kChipRemoveSide, kChipRemoveSide));
    // Read aloud only: the button shows just the symbol.
    remove->setAccessibleName(tr("Remove %1").arg(chip.text));
    remove->setFocusPolicy(Qt::StrongFocus);
    // The reset function is copied into the handler, as the Chip it came from lives only during
    // showFilters.
    connect(remove, &QToolButton::clicked, this, [this, reset = chip.reset] {
        // Starts from the criteria at the time of the click. With three active criteria the click
        // resets one, and write stores the other two unchanged.
        AppFilters changed = m_filters;
        reset(changed);
        write(std::move(changed));
    });
    layout->addWidget(text);
    layout->addWidget(remove);
    frame->setProperty("chipText", chip.text);
    return frame;
}

// Walks the layout instead of the children, so the order is the one on screen and chips already
// waiting for deletion are left out. The stretch has no widget and Clear All is not a chip; both
// are skipped.
QList<QWidget*> FilterBar::chipWidgets() const
{
    QList<QWidget*> result;
    for (int i = 0; i < m_chipLayout->count(); ++i) {
        QWidget* widget = m_chipLayout->itemAt(i)->widget();
        if (widget && widget != m_clearAll) {
            result.append(widget);
        }
    }
    return result;
}

// Updates the Filters button and rebuilds the chip row from m_filters and the platform. The old
// chips leave the layout first, so that chipWidgets and the positions below deal with the new
// chips alone.
void FilterBar::showFilters()
{
    const int active = m_filters.activeCount();
    m_filtersButton->setText(filtersButtonTitle(active));
    m_filtersButton->setIcon(IconTable::icon(filtersButtonSymbol(active).toStdString()));
    // A chip removed from the keyboard goes with its filter: the keyboard stays in the bar, on the
    // Filters button, before the chip goes (never on the next remove button, nor out of the bar).
    if (KeyboardPlace::isIn(*m_chipRow)) {
        KeyboardPlace::handTo({m_filtersButton});
    }
    for (QWidget* chip : chipWidgets()) {
        m_chipLayout->removeWidget(chip);
        // The call may come from the clicked signal of this very chip's remove button, so the chip
        // has to outlive it; deleteLater waits for the event loop.
        chip->deleteLater();
    }
    // Taken out but not deleted, as the same button is put back below. After this only the stretch
    // is left, at index 0.
    m_chipLayout->removeWidget(m_clearAll);
    // Chips and "Clear All" go before the closing stretch, which keeps them at the leading edge.
    int position = 0;
    for (const Chip& chip : chips(m_filters, effectivePlatform())) {
        // With three chips they take positions 0 to 2, Clear All takes 3, and the stretch ends up
        // at 4.
        m_chipLayout->insertWidget(position++, makeChip(chip), 0, Qt::AlignVCenter);
    }
    m_chipLayout->insertWidget(position, m_clearAll, 0, Qt::AlignVCenter);
    m_clearAll->setVisible(active >= 2);
    // New chips are created later than the buttons to their right, and Qt's default tab order
    // follows creation, so the order is set again after each rebuild.
    followLayoutOrder(*this);
}

void FilterBar::showCount()
{
    m_countGroup->setVisible(m_total > 0);
    // Two things are needed: enrichment under way, and criteria that wait for the catalog on this
    // platform.
    const bool checking = m_enriching && m_filters.waitsForCatalog(effectivePlatform());
    m_busy->setVisible(checking);
    m_checking->setVisible(checking);
    m_count->setText(countText(m_shown, m_total, m_unjudged));
}

// Applies the same conditions as showCount instead of asking the widgets, as isVisible is false
// for a child of a window not yet shown. A change to one of the two belongs in the other as well.
QStringList FilterBar::countTexts() const
{
    if (m_total <= 0) {
        return {};
    }
    QStringList texts;
    if (m_enriching && m_filters.waitsForCatalog(effectivePlatform())) {
        texts.append(m_checking->text());
    }
    texts.append(m_count->text());
    return texts;
}

void FilterBar::showSort()
{
    m_sortButton->setVisible(m_sort.has_value());
    // The old title and tick stay on the hidden button and are replaced when a sort is set again.
    if (!m_sort) {
        return;
    }
    m_sortButton->setText(sortMenuTitle(*m_sort));
    // Read as the order chosen, which the button's own title leaves out for relevance.
    m_sortButton->setAccessibleName(tr("Sort: %1").arg(fromView(label(*m_sort))));
    for (QAction* action : m_sortButton->menu()->actions()) {
        action->setChecked(action->data().toInt() == static_cast<int>(*m_sort));
    }
}

void FilterBar::showLayout()
{
    m_layoutPicker->setVisible(m_layout.has_value());
    // Without a layout the picker is only hidden, and its last checked button stays checked.
    if (m_layout) {
        SegmentChoice::show(*m_layoutGroup, static_cast<int>(*m_layout));
    }
}

} // namespace korvane
