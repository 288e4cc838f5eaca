/*
 * Offers the page's search, scan, platform and sort controls and reports each use as a signal,
 * without applying or storing a choice itself. The owner acts on the signal and then calls
 * showState(), which sets the controls to what is really in force. The platform buttons and sort
 * rows carry their enum value as an integer, by which a choice is reported or found again.
 */
#include "views/deals/DealsToolbar.h"

#include "components/AccessibleParts.h"
#include "components/CountryPicker.h"
#include "components/IconTable.h"
#include "components/SegmentChoice.h"
#include "views/deals/DealsListing.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QToolButton>

namespace korvane {

DealsToolbar::DealsToolbar(AppState& appState, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("dealsSearch"));
    m_search->setPlaceholderText(tr("Filter deals"));
    m_search->setAccessibleName(tr("Filter deals"));
    m_search->setClearButtonEnabled(true);
    AccessibleParts::markDecorative(*m_search->addAction(iconForSymbol("magnifyingglass"), QLineEdit::LeadingPosition));
    m_search->setMinimumWidth(180);
    // textChanged, unlike textEdited, is also emitted when code sets the text.
    // DealsPage::setQuery() relies on that to have its text applied.
    connect(m_search, &QLineEdit::textChanged, this, &DealsToolbar::queryChanged);
    row->addWidget(m_search);

    m_scan = new QToolButton(this);
    m_scan->setObjectName(QStringLiteral("scanForDeals"));
    m_scan->setIcon(iconForSymbol("arrow.clockwise"));
    m_scan->setText(tr("Scan for Deals"));
    m_scan->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_scan, &QToolButton::clicked, this, &DealsToolbar::scanRequested);
    row->addWidget(m_scan);
    row->addWidget(makePlatformPicker());
    row->addWidget(makeSortMenu());
    row->addWidget(new CountryPicker(appState, this));

    m_spinner = new QProgressBar(this);
    // An equal minimum and maximum make the bar a busy indicator, which claims no known share of
    // work done.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(48, 8);
    m_spinner->setAccessibleName(tr("Scanning"));
    m_spinner->hide();
    row->addWidget(m_spinner);
}

QWidget* DealsToolbar::makePlatformPicker()
{
    auto* picker = new QWidget(this);
    picker->setObjectName(QStringLiteral("dealPlatformPicker"));
    picker->setAccessibleName(tr("Platform"));
    auto* row = new QHBoxLayout(picker);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The group is a child of the picker and makes its buttons exclusive, so one platform at most
    // is checked.
    m_platforms = new QButtonGroup(picker);
    m_platforms->setExclusive(true);
    for (const DealPlatform platform : kAllDealPlatforms) {
        auto* button = new QToolButton(picker);
        button->setIcon(iconForSymbol(symbolName(platform)));
        button->setAccessibleName(DealsListing::platformLabel(platform));
        button->setToolTip(tr("Show Mac apps, iPhone and iPad apps, or both"));
        button->setCheckable(true);
        // A tool button takes focus by Tab alone by default; this lets a click give it focus too.
        button->setFocusPolicy(Qt::StrongFocus);
        // The enum value serves as the button's id, so the handler below can cast the id back, and
        // showState() can name the button to mark.
        m_platforms->addButton(button, static_cast<int>(platform));
        row->addWidget(button);
    }
    SegmentChoice::onChosen(*m_platforms, this, [this](int id) { emit platformChosen(static_cast<DealPlatform>(id)); });
    return picker;
}

QToolButton* DealsToolbar::makeSortMenu()
{
    m_sortButton = new QToolButton(this);
    m_sortButton->setObjectName(QStringLiteral("dealSortMenu"));
    m_sortButton->setToolTip(tr("Order the deals"));
    m_sortButton->setPopupMode(QToolButton::InstantPopup);
    m_sortButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* menu = new QMenu(m_sortButton);
    // An action group is exclusive by default, so checking one sort row unchecks the one before
    // it.
    auto* group = new QActionGroup(menu);
    for (const DealSort sort : kAllDealSorts) {
        // The loop's value is captured by copy, as the row is chosen long after the loop has
        // ended.
        QAction* action = menu->addAction(DealsListing::sortTitle(sort), this, [this, sort] { emit sortChosen(sort); });
        action->setCheckable(true);
        action->setData(static_cast<int>(sort));
        group->addAction(action);
    }
    m_sortButton->setMenu(menu);
    return m_sortButton;
}

// Mirrors the given state in the controls. The search field is left alone, since it holds its own
// text and setting it here could disturb typing.
void DealsToolbar::showState(bool scanning, DealPlatform platform, const std::string& storedSort)
{
    m_scan->setEnabled(!scanning);
    m_spinner->setVisible(scanning);
    SegmentChoice::show(*m_platforms, static_cast<int>(platform));
    const QString title = DealsListing::sortMenuTitle(storedSort);
    m_sortButton->setText(title);
    // The symbol stands beside the plain "Sort" only, as the title says what a chosen order is.
    m_sortButton->setIcon(title == DealsListing::sortMenuTitle({}) ? iconForSymbol("arrow.up.arrow.down") : QIcon());
    // The marked row is the order the list is in: newest for a stored value that names none.
    const DealSort chosen = storedDealSort(storedSort);
    m_sortButton->setAccessibleName(tr("Sort: %1").arg(DealsListing::sortTitle(chosen)));
    for (QAction* action : m_sortButton->menu()->actions()) {
        // setChecked() does not emit triggered, which the rows' handlers listen to, so marking the
        // current order does not send sortChosen() back to the page.
        action->setChecked(action->data().toInt() == static_cast<int>(chosen));
    }
}

} // namespace korvane
