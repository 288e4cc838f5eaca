/*
 * Shows one developer's apps by turning the state of a loader into one of three stacked pages: a
 * skeleton, an unavailable view or the list area. Coming on screen, a storefront change while
 * visible and a refresh all end in load(), and the loader's changed signal ends in showState(),
 * which reads the loader afresh and picks the page. The sort order is applied only when the list
 * is filled, so choosing another one redraws without a new lookup. Country and platform come from
 * the shared app state, while the country of the listed apps comes from the loader, and the two
 * can differ.
 */
#include "views/developer/DeveloperPage.h"

#include "app/AppState.h"
#include "app/SharedClients.h"
#include "app/ShownText.h"
#include "app/WatchlistActions.h"
#include "components/AppResultsView.h"
#include "components/ContentUnavailableView.h"
#include "components/IconTable.h"
#include "components/RecordListLayout.h"
#include "components/ResultsSkeleton.h"
#include "components/StoreFailureNote.h"
#include "components/Theme.h"
#include "models/Storefront.h"
#include "views/shell/PageNavigation.h"

#include <QActionGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

QString sortTitle(SortOrder sort)
{
    return QString::fromUtf8(label(sort));
}

} // namespace

// The initialisers run in the order the header declares the members, so m_stack has to stay
// declared before m_skeleton and m_unavailable, which take it as parent. The developer argument is
// moved from here, so the body reads m_developer instead. The context is kept by reference and
// must outlive the page.
DeveloperPage::DeveloperPage(DeveloperRef developer, const PageContext& context, QWidget* parent)
    : Page(parent)
    , m_developer(std::move(developer))
    , m_context(context)
    , m_loader(context.clients.itunes, *context.clients.dataStore, context.clients.ratings, context.pool)
    , m_watched(new WatchedKeys(context.storeWorker, this))
    , m_stack(new QStackedWidget(this))
    , m_skeleton(new ResultsSkeleton(ResultsLayout::list, kPlaceholderCells, AppResultsView::gridColumns(), m_stack))
    , m_unavailable(new ContentUnavailableView(m_stack))
{
    setObjectName(QStringLiteral("developerPage"));
    setWindowTitle(ShownText::lineFrom(m_developer.name));
    m_skeleton->setObjectName(QStringLiteral("developerSkeleton"));
    m_unavailable->setObjectName(QStringLiteral("developerUnavailable"));
    m_stack->addWidget(m_skeleton);
    m_stack->addWidget(m_unavailable);
    m_retry = new QPushButton(tr("Try Again"), m_unavailable);
    m_retry->setObjectName(QStringLiteral("developerTryAgain"));
    connect(m_retry, &QPushButton::clicked, this, &DeveloperPage::refresh);
    m_unavailable->addAction(m_retry);
    // The list area has to be built before the first showState(), which may write to its count
    // label, note and results view.
    m_stack->addWidget(makeListArea());

    // m_subtitle is still null here. The title block sets it, and showState() writes to it without
    // a null check.
    QBoxLayout* titles = RecordListLayout::titleBlock(ShownText::lineFrom(m_developer.name), m_subtitle);
    RecordListLayout::pageColumn(*this, RecordListLayout::headerBar(titles), m_stack);

    connect(&m_loader, &DeveloperAppsLoader::changed, this, &DeveloperPage::showState);
    connect(&m_context.appState, &AppState::countryChanged, this, [this] {
        // A hidden page does not look anything up, since showEvent() loads with the country
        // current at that time. The state is redrawn either way, so that the subtitle names the
        // new storefront.
        if (isVisible()) {
            load();
        }
        showState();
    });
    showState();
}

QWidget* DeveloperPage::makeListArea()
{
    m_listArea = new QWidget(m_stack);
    auto* column = new QVBoxLayout(m_listArea);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 8, 16, 8);
    m_count = new QLabel(m_listArea);
    m_count->setObjectName(QStringLiteral("developerAppCount"));
    m_count->setTextFormat(Qt::PlainText);
    m_count->setFont(Theme::font(Theme::TextStyle::caption));
    QPalette countPalette = m_count->palette();
    countPalette.setColor(QPalette::WindowText, Theme::secondary(countPalette));
    m_count->setPalette(countPalette);
    header->addWidget(m_count);
    header->addStretch(1);

    m_sortButton = new QToolButton(m_listArea);
    m_sortButton->setObjectName(QStringLiteral("developerSort"));
    m_sortButton->setPopupMode(QToolButton::InstantPopup);
    m_sortButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_sortButton->setIcon(iconForSymbol("arrow.up.arrow.down"));
    m_sortButton->setFocusPolicy(Qt::StrongFocus);
    m_sortButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* menu = new QMenu(tr("Sort"), m_sortButton);
    menu->addSection(tr("Sort"));
    // An action group is exclusive by default, so checking one order unchecks the previous one.
    auto* group = new QActionGroup(menu);
    for (SortOrder order : kAllSortOrders) {
        QAction* action = menu->addAction(sortTitle(order));
        action->setCheckable(true);
        action->setChecked(order == m_sort);
        // The order travels as an int in the action's data. The triggered handler casts it back,
        // and setSort() compares against it to find the action to check.
        action->setData(static_cast<int>(order));
        group->addAction(action);
    }
    // The group emits triggered when the user picks an action, not when setChecked() is called, so
    // the check marks set in setSort() do not call it again.
    connect(group, &QActionGroup::triggered, this,
            [this](QAction* action) { setSort(static_cast<SortOrder>(action->data().toInt())); });
    m_sortButton->setMenu(menu);
    m_sortButton->setText(sortTitle(m_sort));
    m_sortButton->setAccessibleName(tr("Sort: %1").arg(sortTitle(m_sort)));
    header->addWidget(m_sortButton);
    column->addLayout(header);
    m_staleNote = new StoreFailureNote(m_listArea);
    m_staleNote->setObjectName(QStringLiteral("developerStaleNote"));
    m_staleNote->setContentsMargins(16, 0, 16, 8);
    m_staleNote->setRetryable(true);
    connect(m_staleNote, &StoreFailureNote::retryRequested, this, &DeveloperPage::refresh);
    column->addWidget(m_staleNote);
    column->addWidget(RecordListLayout::divider(m_listArea));

    AppResultsView::Dependencies dependencies = AppResultsView::dependencies(m_context);
    dependencies.menuActions = AppContextMenu::watchActions(*m_watched, &m_context.collections);
    m_results = new AppResultsView(m_context.appState, std::move(dependencies), m_listArea);
    m_results->setResultsLayout(ResultsLayout::list);
    m_results->setShowsRank(false);
    m_results->followOwnedApps(m_context.storeWorker);
    // The storefront is read from the results view at the moment of activation, not from the app
    // state, whose country may have moved on while an older list is still on screen.
    connect(m_results, &AppResultsView::appActivated, this,
            [this](const ITunesApp& app) { openListedApp(*this, m_context.appState, app, m_results->storefront()); });
    column->addWidget(m_results, 1);
    // This has to follow the creation of both the results view and the sort button, as it is
    // handed the two.
    m_staleNote->setKeyboardHeir(*m_results, m_sortButton);
    return m_listArea;
}

QString DeveloperPage::title() const
{
    return ShownText::lineFrom(m_developer.name);
}

void DeveloperPage::refresh()
{
    // A running load is dropped first, so the lookup starts over even when the same developer and
    // country are already being asked for.
    m_loader.cancel();
    load();
}

QString DeveloperPage::storefrontName(const std::string& country)
{
    return QString::fromStdString(storefrontOrFirst(country).name);
}

QString DeveloperPage::subtitle() const
{
    return tr("Developer \u00b7 %1").arg(storefrontName(m_context.appState.country()));
}

QString DeveloperPage::staleText(const std::string& listedCountry, const std::string& askedCountry,
                                 const QString& reason)
{
    // The asked storefront fills %1 and the listed one %2, the reverse of the parameter order.
    // With "gb" listed and "us" asked, the text says that the US apps could not be loaded and that
    // the list is from the GB storefront; with "gb" for both, no storefront is named.
    const QString what = listedCountry == askedCountry
                             ? tr("Couldn't load the apps again; the list below was loaded earlier.")
                             : tr("Couldn't load the apps on the %1 storefront; the list below is from the %2 "
                                  "storefront.")
                                   .arg(storefrontName(askedCountry), storefrontName(listedCountry));
    return what + u' ' + reason;
}

QString DeveloperPage::countText(std::size_t count)
{
    // Only exactly one takes the singular, so zero would read "0 apps", though showState() asks
    // for a count only when something is listed.
    return count == 1 ? tr("1 app") : tr("%1 apps").arg(count);
}

// Callable from code as well as from the menu, so it brings the button text, the accessible name
// and the check marks into line itself before the list is sorted again.
void DeveloperPage::setSort(SortOrder sort)
{
    m_sort = sort;
    m_sortButton->setText(sortTitle(sort));
    m_sortButton->setAccessibleName(tr("Sort: %1").arg(sortTitle(sort)));
    for (QAction* action : m_sortButton->menu()->actions()) {
        // The menu's section title is an action too, but not a checkable one, and carries no
        // order.
        if (action->isCheckable()) {
            action->setChecked(action->data().toInt() == static_cast<int>(sort));
        }
    }
    showState();
}

std::vector<ITunesApp> DeveloperPage::shownApps() const
{
    // Sorted anew on each call from the loader's current apps, so no sorted copy can fall behind a
    // reload or a change of order.
    return sortApps(m_sort, m_loader.apps());
}

void DeveloperPage::load()
{
    m_loader.load(m_developer.artistId, m_context.appState.country());
}

void DeveloperPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored.
    // Those keep the list as it is; only a show made by the application itself starts a load.
    if (!event->spontaneous()) {
        load();
    }
}

void DeveloperPage::hideEvent(QHideEvent* event)
{
    Page::hideEvent(event);
    // By the same test, minimising the window lets a running load finish, while navigating away
    // cancels it.
    if (!event->spontaneous()) {
        m_loader.cancel();
    }
}

// The placeholder while the first results, or those of a newly chosen storefront, are missing; the
// error or the empty state only while nothing is listed. A reload in the same storefront keeps the
// previous list on screen; a failed one in another keeps it with a note that says whose it is.
void DeveloperPage::showState()
{
    m_subtitle->setText(subtitle());
    const auto& apps = m_loader.apps();
    // With apps from "gb" listed and "us" asked, this is true: the placeholder covers the list
    // while the load runs, and if that load fails the last branch brings the "gb" list back with
    // its note.
    const bool otherStorefront = m_loader.appsCountry() != m_loader.askedCountry();
    // Loading is tested before the error, so a retry with nothing listed shows the placeholder
    // even if the loader still holds the earlier message.
    if ((apps.empty() || otherStorefront) && m_loader.isLoading()) {
        m_content = Content::placeholder;
        m_stack->setCurrentWidget(m_skeleton);
    } else if (apps.empty() && m_loader.errorMessage()) {
        m_content = Content::error;
        // The error and empty states share one view, so each branch sets the symbol, title,
        // description and button visibility, or parts of the other state would remain.
        m_unavailable->setSymbol(QStringLiteral("wifi.exclamationmark"));
        m_unavailable->setTitle(tr("Couldn't Load Apps"));
        m_unavailable->setDescription(*m_loader.errorMessage());
        m_retry->setVisible(true);
        m_stack->setCurrentWidget(m_unavailable);
    } else if (apps.empty()) {
        m_content = Content::empty;
        m_unavailable->setSymbol(QStringLiteral("app.dashed"));
        m_unavailable->setTitle(tr("No Apps Found"));
        m_retry->setVisible(false);
        // Both values go into one arg() call, so a "%2" inside a developer's name stays as text
        // and is not replaced by the storefront.
        m_unavailable->setDescription(
            tr("No other apps by %1 on the %2 storefront.")
                .arg(ShownText::lineFrom(m_developer.name), storefrontName(m_context.appState.country())));
        m_stack->setCurrentWidget(m_unavailable);
    } else {
        m_content = Content::list;
        if (const auto& error = m_loader.errorMessage()) {
            m_staleNote->showFailure(staleText(m_loader.appsCountry(), m_context.appState.country(), *error));
        } else {
            // The note outlives a single load, so a list without an error has to take down the
            // failure shown before it.
            m_staleNote->clearFailure();
        }
        m_count->setText(countText(apps.size()));
        // A list kept from another storefront is acted on, and opened, in that one.
        m_results->setApps(shownApps(), {m_loader.appsCountry(), m_context.appState.platform()});
        m_stack->setCurrentWidget(m_listArea);
    }
}

} // namespace korvane
