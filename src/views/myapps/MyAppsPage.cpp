/*
 * Shows the owned apps as a searchable, filtered and grouped list, and starts folder scans and
 * update checks. The constructor builds the widgets, connects the signals and then calls showOwned
 * once. Records flow from the live query through showOwned, which picks the outer page, to
 * showList, which derives rows, filter bar values and the inner page, and on to updateToolbar,
 * which reads the service's state. Filters, sort and search text live in the page, while the
 * grouping lives in the application defaults and returns through their change signal.
 */
#include "views/myapps/MyAppsPage.h"

#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/DesktopTexts.h"
#include "app/FileManager.h"
#include "app/MyAppsActions.h"
#include "app/MyAppsService.h"
#include "app/StoreWorker.h"
#include "app/WatchlistActions.h"
#include "components/AccessibleParts.h"
#include "components/AlertBox.h"
#include "components/AppContextMenu.h"
#include "components/ContentUnavailableView.h"
#include "components/IconTable.h"
#include "components/KeyboardPlace.h"
#include "components/LibraryReadFailureView.h"
#include "components/ListTabStop.h"
#include "components/RecordListLayout.h"
#include "components/RowKeys.h"
#include "components/SheetPresenter.h"
#include "components/StoreFailureNote.h"
#include "platform/ModelContext.h"
#include "platform/SettingsKeys.h"
#include "platform/UrlPolicy.h"
#include "views/collections/AddAppsSheet.h"
#include "views/myapps/MyAppsFilterBar.h"
#include "views/myapps/MyAppsListing.h"
#include "views/myapps/MyAppsModel.h"
#include "views/myapps/MyAppsRowDelegate.h"
#include "views/shell/PageNavigation.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

namespace {

// What a search field takes beside its text: the frame, the magnifier and the clear button.
constexpr int kSearchFieldChrome = 64;

// A scan belongs to the service, not the page: it runs to its end, and its alert shows only while
// the page that started it is still there.
QCoro::Task<> runScan(MyAppsService& service, std::string country, QPointer<MyAppsPage> page)
{
    // The country and the page pointer are parameters by value, so the coroutine keeps its own
    // copies across this wait. The service is held by reference and must outlive the scan. The
    // QPointer turns null when the page is destroyed, which the test after the wait relies on.
    co_await service.scan(std::move(country));
    if (page) {
        page->showScanOutcome();
    }
}

QToolButton* toolbarButton(const QString& text, std::string_view symbol, const QString& help, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setIcon(iconForSymbol(symbol));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setToolTip(help);
    // A QToolButton takes focus by Tab alone by default; this lets a click focus it as well.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

MyAppsRow::Kind kindAt(const QModelIndex& index)
{
    // An invalid index gives an empty variant, whose toInt() is 0, the value of Kind::banner.
    // Callers therefore test isValid() before they ask for the kind.
    return static_cast<MyAppsRow::Kind>(index.data(MyAppsModel::KindRole).toInt());
}

} // namespace

MyAppsPage::MyAppsPage(const PageContext& context, QWidget* parent)
    : Page(parent)
    , m_context(context)
    , m_owned(new LiveQuery<std::vector<OwnedApp>>(
          context.storeWorker, modelNames<OwnedApp>(),
          [](ModelContext& store) {
              // The query captures nothing of the page. Its name order is only the order of
              // arrival: visibleApps sorts again by the chosen sort.
              FetchDescriptor byName;
              byName.sortBy = {{"name", true}};
              return store.fetch<OwnedApp>(byName);
          },
          this))
    , m_ownedKeys(new OwnedKeys(context.storeWorker, this))
    , m_watched(new WatchedKeys(context.storeWorker, this))
    , m_model(new MyAppsModel(context.images, this))
{
    setObjectName(QStringLiteral("myAppsPage"));
    setWindowTitle(title());

    // titleBlock also sets m_subtitle, the label that updateToolbar later fills with the status
    // line, so it has to run before the label is named.
    QBoxLayout* titles = RecordListLayout::titleBlock(title(), m_subtitle);
    m_subtitle->setObjectName(QStringLiteral("myAppsStatus"));
    auto* bar = RecordListLayout::headerBar(titles);

    // These builders come before the rest of the layout: the outer stack takes m_empty and
    // m_listPage, and the failure note below is given m_listStack.
    buildToolbar(*bar);
    buildEmptyState();
    buildListPage();

    m_content = new QStackedWidget;
    m_content->addWidget(m_empty);
    m_content->addWidget(m_listPage);
    m_readFailure = new LibraryReadFailureView(*m_owned, tr("Couldn't read My Apps: %1"));
    m_content->addWidget(m_readFailure);
    // What the last update check could not ask the store stands under the date of the last one that could.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_updateFailure = new StoreFailureNote(body);
    m_updateFailure->setObjectName(QStringLiteral("updateCheckFailure"));
    m_updateFailure->setContentsMargins(16, 0, 16, 8);
    m_updateFailure->setRetryable(true);
    connect(m_updateFailure, &StoreFailureNote::retryRequested, this, &MyAppsPage::checkForUpdates);
    column->addWidget(m_updateFailure);
    column->addWidget(m_content, 1);
    m_updateFailure->setKeyboardHeir(*m_listStack, m_content);
    RecordListLayout::pageColumn(*this, bar, body);

    // The sheet adds and removes through the store; the page follows with its live query.
    m_addSheet = new SheetPresenter(
        [this](std::function<void()> dismiss) -> QWidget* {
            return new AddAppsSheet(m_context, AddDestination::myApps(), std::move(dismiss));
        },
        *this);

    connect(m_owned, &LiveQueryBase::changed, this, &MyAppsPage::showOwned);
    connect(&m_context.appState.defaults(), &AppDefaults::changed, this, [this](const QString& key) {
        // Other settings report through the same signal; only the grouping changes what this list
        // shows.
        if (key == QLatin1String(SettingsKeys::myAppsGrouping.key)) {
            showList();
        }
    });
    MyAppsService& service = m_context.myApps;
    // Each of these signals touches only the status line, the buttons and the failure note, so the
    // rows are not derived again for every progress step. Records that a scan or check changes
    // come in through the live query instead.
    for (auto signal :
         {&MyAppsService::isScanningChanged, &MyAppsService::progressChanged, &MyAppsService::isCheckingUpdatesChanged,
          &MyAppsService::lastUpdateCheckChanged, &MyAppsService::lastUpdateErrorChanged}) {
        connect(&service, signal, this, &MyAppsPage::updateToolbar);
    }
    // Gives the page its first content without waiting for a signal. It has to stay last, since it
    // runs through showList and updateToolbar and uses widgets from all the steps above.
    showOwned();
}

void MyAppsPage::buildToolbar(QLayout& bar)
{
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("myAppsSearch"));
    m_search->setPlaceholderText(tr("Name, developer or bundle ID"));
    m_search->setAccessibleName(tr("Search My Apps"));
    m_search->setClearButtonEnabled(true);
    AccessibleParts::markDecorative(*m_search->addAction(iconForSymbol("magnifyingglass"), QLineEdit::LeadingPosition));
    // Wide enough for its placeholder beside the magnifier and the clear button.
    const int placeholder = m_search->fontMetrics().horizontalAdvance(m_search->placeholderText());
    m_search->setMinimumWidth(placeholder + kSearchFieldChrome);
    // The maximum must not fall below the minimum when a translated placeholder is long. A
    // placeholder of 150 pixels gives a range of 214 to 240; one of 200 gives 264 for both, which
    // fixes the width.
    m_search->setMaximumWidth(std::max(240, m_search->minimumWidth()));
    // Typing, the clear button and setSearch all arrive here. The signal's text is ignored because
    // showList reads the field itself.
    connect(m_search, &QLineEdit::textChanged, this, [this] { showList(); });
    bar.addWidget(m_search);

    // A named command of the bar is a push button, as on the other pages; the scan and the update
    // check are labelled tool buttons.
    m_add = new QPushButton(iconForSymbol("plus"), tr("Add App"), this);
    m_add->setToolTip(tr("Search the App Store and add apps you own, including iPhone and iPad apps"));
    m_add->setObjectName(QStringLiteral("addApp"));
    // m_addSheet is created after the toolbar, so the lambda reads the member at the click and not
    // while the bar is built.
    connect(m_add, &QPushButton::clicked, this, [this] { m_addSheet->present(); });
    bar.addWidget(m_add);

    m_scan = toolbarButton(tr("Scan Applications Folder"), "magnifyingglass.circle",
                           DesktopTexts::text(DesktopTexts::kScanFolderHelp), this);
    m_scan->setObjectName(QStringLiteral("scanApplicationsFolder"));
    connect(m_scan, &QToolButton::clicked, this, &MyAppsPage::scanApplicationsFolder);
    bar.addWidget(m_scan);
    m_check = toolbarButton(
        tr("Check for Updates"), "arrow.clockwise",
        tr("Check the App Store for newer versions of your apps. My Apps also checks each time you open it."), this);
    m_check->setObjectName(QStringLiteral("checkForUpdates"));
    connect(m_check, &QToolButton::clicked, this, &MyAppsPage::checkForUpdates);
    bar.addWidget(m_check);
    m_activity = new QProgressBar(this);
    // A range of 0 to 0 makes the bar a busy indicator with no percentage; updateToolbar shows it
    // only while a scan or a check runs.
    m_activity->setRange(0, 0);
    m_activity->setTextVisible(false);
    m_activity->setFixedSize(48, 8);
    m_activity->setAccessibleName(tr("Working"));
    bar.addWidget(m_activity);
}

void MyAppsPage::buildEmptyState()
{
    m_empty = new ContentUnavailableView;
    m_empty->setObjectName(QStringLiteral("myAppsEmpty"));
    m_empty->setSymbol(QStringLiteral("square.stack.3d.up"));
    m_empty->setTitle(tr("No Apps Yet"));
    m_empty->setDescription(tr("Scan your Applications folder to find apps you already own, or right-click any app in "
                               "Korvane and choose \u201CAdd to My Apps\u201D."));
    // Kept as a member because updateToolbar disables it together with the toolbar's scan button,
    // so neither can start a second scan during the first.
    m_emptyScan = new QPushButton(tr("Scan Applications Folder…"));
    m_emptyScan->setObjectName(QStringLiteral("emptyScan"));
    connect(m_emptyScan, &QPushButton::clicked, this, &MyAppsPage::scanApplicationsFolder);
    m_empty->addAction(m_emptyScan);
}

// The filter bar over the list, or over the no-matches view when the filters hide every app.
void MyAppsPage::buildListPage()
{
    m_filterBar = new MyAppsFilterBar;
    connect(m_filterBar, &MyAppsFilterBar::filtersChanged, this, &MyAppsPage::setFilters);
    connect(m_filterBar, &MyAppsFilterBar::sortChanged, this, &MyAppsPage::setSort);
    connect(m_filterBar, &MyAppsFilterBar::groupingChanged, this, [this](const QString& raw) {
        // The choice is only stored here. The list is regrouped when the defaults report the
        // changed key, so a change made elsewhere in the application takes the same path.
        m_context.appState.defaults().set(SettingsKeys::myAppsGrouping.key, raw.toStdString());
    });

    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("myAppsList"));
    m_list->setModel(m_model);
    takeTabOnlyWithRows(*m_list);
    m_list->setItemDelegate(new MyAppsRowDelegate(m_list));
    // With uniform sizes the view would take one item's size for all of them, while this list
    // mixes a banner, headings and apps.
    m_list->setUniformItemSizes(false);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The filter sees a mouse release before the view does, which lets eventFilter keep a click on
    // a row's menu button from opening the app.
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QListView::clicked, this, &MyAppsPage::openRow);
    new RowKeys(*m_list, [this](const QModelIndex& index) { openRow(index); });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        // For a scroll area Qt reports this position in viewport coordinates, so it suits indexAt
        // as it is and is mapped to the screen from the viewport, not from the list.
        showMenu(m_list->indexAt(position), m_list->viewport()->mapToGlobal(position), true);
    });

    m_noMatches = new ContentUnavailableView;
    m_noMatches->setObjectName(QStringLiteral("myAppsNoMatches"));
    m_noMatches->setSymbol(QStringLiteral("line.3.horizontal.decrease.circle"));
    m_noMatches->setTitle(tr("No Matches"));
    auto* clear = new QPushButton(tr("Clear"));
    clear->setObjectName(QStringLiteral("clearMyAppsFilters"));
    KeyboardPlace::neverHandTo(*clear);
    connect(clear, &QPushButton::clicked, this, [this] {
        // Resets the filters but leaves the sort and the grouping. The list is first rebuilt with
        // the old search text; clearing a field that holds text then rebuilds it through
        // textChanged, while an already empty field sends no signal and needs none.
        setFilters(OwnedFilters());
        m_search->clear();
    });
    m_noMatches->addAction(clear);

    m_listStack = new QStackedWidget;
    QWidget* inset = RecordListLayout::insetList(*m_list, tr("My apps"));
    // The list keeps its distance from the divider above it as well.
    inset->layout()->setContentsMargins(16, 12, 16, 8);
    // The list has to be added first: showList returns to it by index 0, because the inset around
    // it is not kept in a member.
    m_listStack->addWidget(inset);
    m_listStack->addWidget(m_noMatches);

    m_listPage = new QWidget;
    auto* column = new QVBoxLayout(m_listPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_filterBar);
    column->addWidget(RecordListLayout::divider(m_listPage));
    column->addWidget(m_listStack, 1);
}

MyAppsPage::~MyAppsPage() = default;

bool MyAppsPage::focusSearchField()
{
    // isVisible() is also false while the page itself is hidden, so the caller learns from the
    // result that the focus was not taken.
    if (!m_search->isVisible()) {
        return false;
    }
    m_search->setFocus(Qt::ShortcutFocusReason);
    m_search->selectAll();
    return true;
}

void MyAppsPage::scanApplicationsFolder()
{
    // The returned task is dropped on purpose of the call's form: a QCoro task goes on running
    // without being awaited, so this slot returns at the scan's first suspension.
    runScan(m_context.myApps, m_context.appState.country(), QPointer<MyAppsPage>(this));
}

void MyAppsPage::checkForUpdates()
{
    m_context.myApps.checkForUpdates();
}

void MyAppsPage::showScanOutcome()
{
    const MyAppsService& service = m_context.myApps;
    // A summary takes precedence over an error, and with neither of them nothing is shown.
    if (service.lastSummary()) {
        openScanAlert(QMessageBox::NoIcon, tr("Scan Complete"),
                      MyAppsListing::scanSummary(service.lastSummary()).value_or(QString()));
        return;
    }
    if (!service.lastError()) {
        return;
    }
    // A failure the store's worker counted: told in this box once, through the window's teller of
    // failures, which holds it back while Quit lists it.
    const QString failure = QString::fromStdString(*service.lastError());
    // The box may be opened later than this call, so the lambda holds the page through a QPointer
    // and its own copy of the failure text. When the page is gone by then it returns null and
    // opens no box.
    m_context.storeWorker.tellInOwnBox(
        MyAppsService::scanDescription(), failure, [self = QPointer<MyAppsPage>(this), failure]() -> QWidget* {
            if (!self) {
                return nullptr;
            }
            return self->openScanAlert(QMessageBox::Warning, tr("Couldn't Complete the Scan"), failure);
        });
}

QMessageBox* MyAppsPage::openScanAlert(QMessageBox::Icon icon, const QString& title, const QString& message)
{
    // One alert at a time: an earlier one is closed before the next is made, and its
    // WA_DeleteOnClose attribute then deletes it.
    if (m_alert) {
        m_alert->close();
    }
    m_alert = AlertBox::make(icon, title, title, QMessageBox::Ok, this);
    m_alert->setObjectName(QStringLiteral("myAppsAlert"));
    AlertBox::setInformativeText(*m_alert, message);
    // The title stands out from the message, as an alert's does.
    if (auto* heading = m_alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
    }
    m_alert->setAttribute(Qt::WA_DeleteOnClose);
    SheetPresenter::open(*m_alert);
    return m_alert;
}

const std::vector<OwnedApp>& MyAppsPage::ownedApps() const
{
    // Not known (the page tells a failed read): no rows, nor a count of them.
    static const std::vector<OwnedApp> unknown;
    // The function returns a reference, so the empty case needs an object that outlives the call.
    // An unread or failed query thus looks like an empty list here; callers that must tell them
    // apart ask isLoaded() or failed().
    return m_owned->rows() ? *m_owned->rows() : unknown;
}

QString MyAppsPage::statusLine() const
{
    const MyAppsService& service = m_context.myApps;
    // The braced values fill MyAppsActivity in the order its fields are declared, so a reordering
    // there has to be repeated here.
    return MyAppsListing::statusLine(ownedApps(), {service.progress(), service.isCheckingUpdates(),
                                                   service.lastUpdateCheck(), service.lastUpdateUnchecked()});
}

void MyAppsPage::setFilters(const OwnedFilters& filters)
{
    // Stored before showList runs, since that reads the member for the list, the banner and the
    // filter bar. A change from the banner or the Clear button therefore reaches the bar as well.
    m_filters = filters;
    showList();
}

void MyAppsPage::setSort(OwnedSort sort)
{
    m_sort = sort;
    showList();
}

void MyAppsPage::setSearch(const QString& text)
{
    // Goes through the field, whose textChanged rebuilds the list. Setting the text it already
    // holds sends no signal and rebuilds nothing.
    m_search->setText(text);
}

QString MyAppsPage::shownContent() const
{
    // The outer stack is asked first: the inner one may stand on "noMatches" behind the empty or
    // failed view, where it says nothing about what is seen.
    if (m_content->currentWidget() == m_empty) {
        return QStringLiteral("empty");
    }
    if (m_content->currentWidget() == m_readFailure) {
        return QStringLiteral("readFailure");
    }
    return m_listStack->currentWidget() == m_noMatches ? QStringLiteral("noMatches") : QStringLiteral("list");
}

std::string MyAppsPage::groupingRaw() const
{
    const auto& setting = SettingsKeys::myAppsGrouping;
    // The fallback applies while no grouping is stored. A stored text that names no grouping is
    // passed on as it is, and MyAppsListing::grouping turns it into none.
    return m_context.appState.defaults().defaults().string(setting.key).value_or(setting.fallback);
}

// Until the first read is in, the page shows an empty list: neither "No Apps Yet" nor "No Matches".
void MyAppsPage::showOwned()
{
    // A failed read is tested first, since ownedApps() is empty then too and would pass for an
    // empty library. A finished read with no apps gives the empty view, and all else the list
    // page. The cast gives both arms of the inner choice one pointer type.
    m_content->setCurrentWidget(m_owned->failed()                            ? m_readFailure
                                : m_owned->isLoaded() && ownedApps().empty() ? static_cast<QWidget*>(m_empty)
                                                                             : m_listPage);
    // Runs even when the list page is hidden, so that the filter bar, the rows and the toolbar
    // match the new records.
    showList();
}

void MyAppsPage::showList()
{
    const auto& owned = ownedApps();
    const QString search = m_search->text();
    m_visible = MyAppsListing::visibleApps(owned, m_filters, search, m_sort);
    // Counted over all owned apps, not the visible ones, so the banner's number does not depend on
    // the sort or on what is filtered out.
    const int updatable = MyAppsListing::updatableCount(owned);
    const std::string grouping = groupingRaw();
    std::optional<QString> banner;
    if (MyAppsListing::showsBanner(updatable, m_filters, search)) {
        banner = MyAppsListing::bannerText(updatable);
    }
    m_model->setRows(banner, MyAppsListing::rows(m_visible, MyAppsListing::grouping(grouping)));
    // Passes the page's state back to the bar along with both sizes: with 12 apps owned and 3
    // visible, it gets 3 and 12. The sellers come from all owned apps, so choosing one does not
    // remove the others from the choice.
    m_filterBar->setValues(m_filters, m_sort, grouping, MyAppsListing::developers(owned), m_visible.size(),
                           owned.size());
    // Before the first read the visible list is empty as well, and isLoaded() keeps that from
    // counting as no match. With 12 apps loaded and a search that fits none, the no-matches view
    // replaces the list.
    if (m_visible.empty() && m_owned->isLoaded()) {
        m_noMatches->setDescription(MyAppsListing::noMatchesText(search, owned.size()));
        m_listStack->setCurrentWidget(m_noMatches);
    } else {
        m_listStack->setCurrentIndex(0);
    }
    updateToolbar();
}

void MyAppsPage::updateToolbar()
{
    const MyAppsService& service = m_context.myApps;
    const bool scanning = service.isScanning();
    m_scan->setEnabled(!scanning);
    m_emptyScan->setEnabled(!scanning);
    // A check needs at least one owned app and waits for a running scan or check. The list may
    // become empty or filled without a service signal, which is why showList ends by calling this
    // method.
    m_check->setEnabled(!ownedApps().empty() && !scanning && !service.isCheckingUpdates());
    m_activity->setVisible(scanning || service.isCheckingUpdates());
    m_subtitle->setText(statusLine());
    if (const auto& failure = service.lastUpdateError()) {
        m_updateFailure->showFailure(QString::fromStdString(*failure));
    } else {
        m_updateFailure->clearFailure();
    }
    // As the watchlist's: Try Again stands ready but while a check or a scan runs, which the activity
    // shows; a check over a My Apps that could not be read reads it again.
    m_updateFailure->retryButton().setEnabled(!scanning && !service.isCheckingUpdates());
}

void MyAppsPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // Every showing asks for an update check; the service turns it away while one runs.
    if (!event->spontaneous()) {
        // Only shows made by the application get here. Spontaneous ones come from the window
        // system, as when a minimized window is restored, and start no check.
        checkForUpdates();
    }
}

void MyAppsPage::openRow(const QModelIndex& index)
{
    if (!index.isValid()) {
        return;
    }
    switch (kindAt(index)) {
    case MyAppsRow::Kind::banner: {
        // Starts from the current filters and changes only the status. The banner needs a list
        // without active filters, so it leaves the list once this one is set.
        OwnedFilters changed = m_filters;
        changed.status = OwnedFilters::StatusFilter::updates;
        setFilters(changed);
        break;
    }
    case MyAppsRow::Kind::app: {
        // The record's own storefront and platform, not the ones chosen in the application now.
        const OwnedApp& app = m_model->record(index.row()).app;
        // The app is a reference into the model's records, which the next setRows replaces, so
        // what the navigation needs is put into an AppRef first.
        openFromPage(*this, m_context.appState, AppRef{app.trackId, app.country, app.platform(), app.name});
        break;
    }
    case MyAppsRow::Kind::header:
        break;
    }
}

void MyAppsPage::showMenu(const QModelIndex& index, const QPoint& globalPosition, bool context)
{
    if (!index.isValid() || kindAt(index) != MyAppsRow::Kind::app) {
        return;
    }
    const OwnedApp& app = m_model->record(index.row()).app;
    // A right-click gives the full context menu, the row's own button the shorter one. Both belong
    // to app rows only; a banner or heading has returned above.
    QMenu* menu = context ? makeContextMenu(app, this) : makeRowMenu(app, this);
    // popup() returns at once while the menu stays open, so the menu lives on the heap and deletes
    // itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

void MyAppsPage::addRevealItems(QMenu& menu, const OwnedApp& app)
{
    if (!app.installedPath) {
        return;
    }
    // Copied for the actions below, which run after this method has returned and perhaps after the
    // model has replaced the record.
    const std::string path = *app.installedPath;
    menu.addAction(DesktopTexts::text(DesktopTexts::kRevealInFileManager), this, [path] { FileManager::reveal(path); });
    menu.addAction(tr("Open"), this,
                   [path] { QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path))); });
    // Added only along with the items above, so an app without an installed path starts its menu
    // with the next group.
    menu.addSeparator();
}

QMenu* MyAppsPage::makeRowMenu(const OwnedApp& app, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    addRevealItems(*menu, app);
    // The link comes from the record and goes to the desktop's URL handler, which picks a program
    // by scheme. A missing link or one that is not https gets no menu item.
    if (app.trackViewUrl && UrlPolicy::isHttps(*app.trackViewUrl)) {
        const QUrl url(QString::fromStdString(*app.trackViewUrl));
        menu->addAction(iconForSymbol("arrow.up.forward.app"), tr("View in App Store"), this,
                        [url] { QDesktopServices::openUrl(url); });
    }
    menu->addSeparator();
    QAction* remove =
        menu->addAction(tr("Remove from My Apps"), this, [this, trackId = app.trackId, country = app.country] {
            m_ownedKeys->remove(trackId, country);
        });
    remove->setObjectName(QStringLiteral("removeFromMyApps"));
    return menu;
}

QMenu* MyAppsPage::makeContextMenu(const OwnedApp& app, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    addRevealItems(*menu, app);
    AppMenuActions actions = AppContextMenu::watchActions(*m_watched, &m_context.collections);
    // Extends the actions made on the line before, so it has to run before addItems receives them.
    AppContextMenu::followOwned(actions, *m_ownedKeys);
    AppContextMenu::addItems(*menu, app.asITunesApp(), m_context.appState, actions, {app.country, app.platform()});
    return menu;
}

bool MyAppsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint position = mouse->position().toPoint();
        const QModelIndex index = m_list->indexAt(position);
        // The validity test stands before kindAt, which would take an invalid index for a banner.
        // The position, visualRect and the button's rectangle all use viewport coordinates, so
        // they compare without mapping.
        if (index.isValid() && mouse->button() == Qt::LeftButton && kindAt(index) == MyAppsRow::Kind::app &&
            MyAppsRowDelegate::menuButtonRect(m_list->visualRect(index)).contains(position)) {
            showMenu(index, m_list->viewport()->mapToGlobal(position), false);
            // Ends the release here. Passed on, it would let the view emit clicked, and openRow
            // would open the app behind the menu.
            return true;
        }
    }
    return Page::eventFilter(watched, event);
}

} // namespace korvane
