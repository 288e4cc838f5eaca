// What a screen reader hears, read through Qt's accessibility interfaces of the main window the
// application builds: values with their labels, toggles that act however they are pressed, a state
// shown as a mark also told, names that say what a control shows, and decoration left out.
#include "app/AppSignals.h"
#include "app/AppState.h"
#include "app/CollectionsLibrary.h"
#include "app/CompareEntry.h"
#include "app/KorvaneApp.h"
#include "app/Services.h"
#include "app/SharedClients.h"
#include "components/AccessibleParts.h"
#include "components/FilterBar.h"
#include "components/FilterForm.h"
#include "components/PlatformPicker.h"
#include "models/AlertRecord.h"
#include "models/AppFilters.h"
#include "models/DeveloperRef.h"
#include "models/OwnedApp.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "services/CollectionActions.h"
#include "services/DataStore.h"
#include "support/AppRecord.h"
#include "support/FakeStore.h"
#include "support/FirstRunSheets.h"
#include "support/PageHarness.h"
#include "support/PriceDataHost.h"
#include "support/QtTestMain.h"
#include "support/RowFolders.h"
#include "support/StoreFailures.h"
#include "support/TempXdg.h"
#include "views/charts/ChartsPage.h"
#include "views/collections/CollectionsPage.h"
#include "views/deals/DealsPage.h"
#include "views/deals/DealsToolbar.h"
#include "views/detail/AppDetailPage.h"
#include "views/detail/sections/DetailHeader.h"
#include "views/myapps/MyAppsFilterBar.h"
#include "views/search/SavedSearchesModel.h"
#include "views/search/SavedSearchesPage.h"
#include "views/search/SearchField.h"
#include "views/search/SearchPage.h"
#include "views/settings/AboutView.h"
#include "views/shell/Destinations.h"
#include "views/shell/MainWindow.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/RootView.h"
#include "views/shell/SidebarList.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

/// The places a screen reader reads, each with the fault its user met.
enum class Heard
{
    // Each value has one case in check(), which plays its scene, and one row in
    // eachPartReadsWhatItShows_data(). A new value needs both.
    informationValues,
    aboutCounts,
    searchPlatformToggle,
    searchLayoutToggle,
    searchPriceToggle,
    dealsPlatformToggle,
    chartTypeToggle,
    myAppsPlatformToggle,
    collectionMenuState,
    searchSortName,
    dealsSortName,
    chartsCategoryName,
    developerSortName,
    searchRows,
    watchlistRows,
    dealsRows,
    savedSearchRows,
    developerLinkName,
    ownedMark,
    ratingFailure,
    compareBadge,
    sidebarCells,
    dealsMagnifier,
    historyMagnifier,
    myAppsMagnifier,
    headerDecoration,
    activityDots,
    mainWindowName,
    settingsWindow,
    storefrontMenu,
    myAppsRows,
    compareColumnTitle,
    collectionRowToggle,
};

/// One part as a screen reader meets it.
struct Part
{
    // The role, name and actions are copied as the tree is read, so they stay good after the
    // interface they came from has gone.
    QAccessible::Role role;
    QString name;
    // Empty both for a part without an action interface and for one whose interface offers
    // nothing.
    QStringList actions;
    // Null for parts that are no object of their own, such as the cells of an item view. The
    // pointer is used straight after a walk, before the event loop can delete what it points to.
    QObject* object;
    bool focusable = false;
};

/// The parts under `interface` a screen reader reaches: those it is told are invisible, and what
/// they hold, it passes by.
void collect(QAccessibleInterface* interface, std::vector<Part>& parts, int depth = 0)
{
    // An invisible part ends its whole branch, so its children are not collected even if they are
    // visible themselves. The depth limit stops a tree that nests without end.
    if (interface == nullptr || !interface->isValid() || interface->state().invisible || depth > 80) {
        return;
    }
    QAccessibleActionInterface* actions = interface->actionInterface();
    // A part goes in before its children, so the list runs from the outside in and in the order of
    // the children.
    parts.push_back({interface->role(), interface->text(QAccessible::Name),
                     actions != nullptr ? actions->actionNames() : QStringList(), interface->object(),
                     bool(interface->state().focusable)});
    for (int i = 0; i < interface->childCount(); ++i) {
        collect(interface->child(i), parts, depth + 1);
    }
}

// Reads the whole tree below `root` once, without waiting. A null root gives an empty list, so
// callers can pass a lookup that found nothing.
std::vector<Part> partsOf(QObject* root)
{
    std::vector<Part> parts;
    collect(root != nullptr ? QAccessible::queryAccessibleInterface(root) : nullptr, parts);
    return parts;
}

/// The parts that `matches`, waited for while the page fills.
std::vector<Part> waitForParts(QObject* root, const std::function<bool(const Part&)>& matches)
{
    // The tree is read afresh on every poll, because a page can replace its parts as answers come
    // in. A wait that ends without a match gives an empty list, which the callers turn into their
    // message.
    std::vector<Part> found;
    [[maybe_unused]] const bool appeared = QTest::qWaitFor(
        [&] {
            // Matches of an earlier poll are dropped, as the widgets they point to may be gone by
            // now.
            found.clear();
            for (const Part& part : partsOf(root)) {
                if (matches(part)) {
                    found.push_back(part);
                }
            }
            return !found.empty();
        },
        test::kUnhurriedWaitMs);
    return found;
}

// The marker for a control without an interface differs from an empty name, so a failure message
// tells the two apart.
QString heardName(QObject* object)
{
    QAccessibleInterface* interface = object != nullptr ? QAccessible::queryAccessibleInterface(object) : nullptr;
    return interface != nullptr ? interface->text(QAccessible::Name) : u"<nothing>"_s;
}

/// Empty while a screen reader passes `widget` by; else what it hears.
QString readDecoration(QWidget& widget)
{
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(&widget);
    // No interface and an invisible one count alike here: in both cases nothing is read out.
    if (interface == nullptr || interface->state().invisible) {
        return {};
    }
    QAccessibleActionInterface* actions = interface->actionInterface();
    // The name and the actions go in with one call of arg, so a percent sign with a digit inside a
    // name is not taken for the next placeholder.
    return u"a part of role %1 named \"%2\" with actions [%3]"_s.arg(int(interface->role()))
        .arg(interface->text(QAccessible::Name), actions != nullptr ? actions->actionNames().join(u", ") : QString());
}

/// Performs the Toggle action a screen reader offers on the button.
QString toggle(QAbstractButton* button)
{
    // Acts through the accessibility interface and not through click(). Qt's own Toggle changes a
    // button's check without emitting clicked, so a control that listens for clicks alone would
    // show the new check and do nothing.
    QAccessibleInterface* interface = button != nullptr ? QAccessible::queryAccessibleInterface(button) : nullptr;
    QAccessibleActionInterface* actions = interface != nullptr ? interface->actionInterface() : nullptr;
    // A null button ends here too, so callers may pass the result of a failed lookup and still get
    // a message.
    if (actions == nullptr || !actions->actionNames().contains(QAccessibleActionInterface::toggleAction())) {
        return u"the button offers no Toggle"_s;
    }
    actions->doAction(QAccessibleActionInterface::toggleAction());
    // Empty means that the action was performed, not that it had its effect; callers check the
    // effect themselves.
    return {};
}

/// The last part under `interface` named `name`, or beginning with it followed by what its mark tells:
/// a section without a title reads as its first row, which comes after it.
QAccessibleInterface* partNamed(QAccessibleInterface* interface, const QString& name, int depth = 0)
{
    if (interface == nullptr || !interface->isValid() || depth > 80) {
        return nullptr;
    }
    // Going from the last child to the first makes the last match win over a section heading that
    // reads like its first row.
    for (int i = interface->childCount() - 1; i >= 0; --i) {
        if (QAccessibleInterface* found = partNamed(interface->child(i), name, depth + 1)) {
            return found;
        }
    }
    const QString heard = interface->text(QAccessible::Name);
    // The comma keeps longer words out: for `Compare` both `Compare` and `Compare, 3 apps in
    // Compare` match, while `Comparer` does not. A part with children is not taken, as its leaf is
    // the one that carries the action.
    return (heard == name || heard.startsWith(name + u", "_s)) && interface->childCount() == 0 ? interface : nullptr;
}

// Names a widget in a message: a QLineEdit called dealsSearch gives `QLineEdit dealsSearch`, and
// one without an object name gives its class alone.
QString describe(const QWidget& widget)
{
    const QString name = widget.objectName();
    return QString::fromLatin1(widget.metaObject()->className()) + (name.isEmpty() ? QString() : u" "_s + name);
}

/// What a screen reader misses of a widget the keyboard reaches: empty when it finds it, hears a name
/// that is no picture's, and reads a field's text.
QString unheardWidget(QWidget& widget)
{
    // An inner editor without a name of its own (a spin box's field) is read as the control it edits.
    QWidget* parent = widget.parentWidget();
    QAccessibleInterface* own = QAccessible::queryAccessibleInterface(&widget);
    const bool unnamed = own == nullptr || own->text(QAccessible::Name).trimmed().isEmpty();
    // The parent stands in when two things hold: the widget has no name, and the parent hands its
    // focus to this very widget. An editor with a name of its own is judged by that name.
    QWidget& heard = unnamed && parent != nullptr && parent->focusProxy() == &widget ? *parent : widget;
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(&heard);
    // The checks run from not being there at all down to a wrong value, and the first one that
    // fails is the one reported.
    if (interface == nullptr) {
        return u"is not there for a screen reader"_s;
    }
    if (interface->state().invisible) {
        return u"is hidden from a screen reader"_s;
    }
    if (interface->role() == QAccessible::Graphic) {
        return u"reads as a picture"_s;
    }
    if (interface->text(QAccessible::Name).trimmed().isEmpty()) {
        return u"has no name"_s;
    }
    // The text is compared when the field itself was heard; through a parent, the value read would
    // be the parent's. Other echo modes are left out because such a field does not show its text
    // as typed.
    auto* field = &heard == &widget ? qobject_cast<QLineEdit*>(&widget) : nullptr;
    if (field != nullptr && field->echoMode() == QLineEdit::Normal &&
        interface->text(QAccessible::Value) != field->text()) {
        return u"reads \"%1\" where it shows \"%2\""_s.arg(interface->text(QAccessible::Value), field->text());
    }
    return {};
}

/// Each control under `root` that a user can focus or act on and a screen reader cannot find, name or
/// read: the widgets the keyboard reaches, and the parts of the tree that take the keyboard or offer an action.
QStringList unheardControls(QWidget& root)
{
    // Two passes, because neither sees everything. Going through the widgets finds a control that
    // is absent from the accessibility tree, and walking the tree finds parts that are no widgets,
    // such as the cells of a list.
    QStringList faults;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        // A widget that hands the keyboard to a part of it is heard as that part.
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) != 0 &&
            widget->focusProxy() == nullptr) {
            const QString fault = unheardWidget(*widget);
            if (!fault.isEmpty()) {
                faults << describe(*widget) + u" "_s + fault;
            }
        }
    }
    for (const Part& part : partsOf(&root)) {
        // Text and other parts that neither take the keyboard nor offer an action are not
        // controls, so a lack of a name is not held against them.
        if (!part.focusable && part.actions.isEmpty()) {
            continue;
        }
        auto* widget = qobject_cast<QWidget*>(part.object);
        // A part without a widget has no class or object name to report, so its role number stands
        // in.
        const QString where = widget != nullptr ? describe(*widget) : u"a part of role %1"_s.arg(int(part.role));
        if (widget != nullptr && widget->focusProxy() != nullptr) {
            // Heard as the part it hands the keyboard to; a screen reader still meets it on its way.
            if (part.focusable && part.role == QAccessible::Client && part.name.trimmed().isEmpty()) {
                faults << where + u" is a focusable filler without a name"_s;
            }
            // The checks below are left to the part that receives the keyboard, which comes up in
            // the walk on its own.
            continue;
        }
        if (part.role == QAccessible::Graphic) {
            faults << where + u" offering [%1] reads as a picture"_s.arg(part.actions.join(u", "));
        } else if (part.name.trimmed().isEmpty()) {
            faults << where + u" offering [%1] has no name"_s.arg(part.actions.join(u", "));
        }
    }
    // Widgets of one class without object names are described alike, so several of them would
    // repeat the same line.
    faults.removeDuplicates();
    return faults;
}

/// The rows of `view` its keys reach: Home, then Down to the end. A list laid out as a grid of icons
/// moves by its rows and columns, which this does not follow: none for it.
std::optional<QSet<int>> rowsKeysReach(QAbstractItemView& view)
{
    auto* list = qobject_cast<QListView*>(&view);
    // An absent value means that the reach is not known. Callers have to tell it apart from an
    // empty set, which says that the keys reach no row.
    if (view.model() == nullptr || (list != nullptr && list->viewMode() != QListView::ListMode)) {
        return std::nullopt;
    }
    // A persistent index follows its row if the model changes while the keys are handled.
    const QPersistentModelIndex start = view.currentIndex();
    QSet<int> reached;
    QTest::keyClick(&view, Qt::Key_Home);
    // With 3 rows the loop runs for steps 0 to 3: it records row 0, then 1 and 2, and the last
    // round meets row 2 again, which the set absorbs. A heading that the keys skip is never
    // current and stays out.
    for (int step = 0; step <= view.model()->rowCount() && view.model() != nullptr; ++step) {
        if (view.currentIndex().isValid()) {
            reached.insert(view.currentIndex().row());
        }
        QTest::keyClick(&view, Qt::Key_Down);
    }
    if (start.isValid()) {
        // The walk moved the current row, so the row it started from is made current again for the
        // checks that follow.
        view.setCurrentIndex(start);
    }
    return reached;
}

/// Performs `action` and waits until `done`; whether it came.
bool actsWithin(QAccessibleActionInterface& actions, const QString& action, const std::function<bool()>& done)
{
    // The effect is polled for up to two seconds, since an action may take hold only when the
    // event loop runs.
    actions.doAction(action);
    return QTest::qWaitFor(done, 2000);
}

/// What the Toggle a screen reader offers on the rows of `view` fails to do: a row with a check flips
/// it (and back), and a row the keys never reach (a heading) takes no keyboard and offers no Toggle.
QStringList rowActionFaults(QAbstractItemView& view)
{
    QStringList faults;
    // A Toggle can rebuild the page and delete the view with it, so from here on the view is
    // followed through a pointer that turns null.
    const QPointer<QAbstractItemView> guarded = &view;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&view);
    // A view without a table interface or a model has no rows to judge and reports nothing.
    if (table == nullptr || table->tableInterface() == nullptr || view.model() == nullptr) {
        return faults;
    }
    // Taken before any row is toggled, so the rows reached are those of the list as it was found.
    const std::optional<QSet<int>> reached = rowsKeysReach(view);
    const QString where = describe(view);
    // Fetches the cell by its row each time instead of keeping the interface, which may not
    // outlive a change of the model. Null when the view has gone or reads as no table.
    const auto cellAt = [guarded](int row) -> QAccessibleInterface* {
        QAccessibleInterface* list = guarded != nullptr ? QAccessible::queryAccessibleInterface(guarded) : nullptr;
        return list != nullptr && list->tableInterface() != nullptr ? list->tableInterface()->cellAt(row, 0) : nullptr;
    };
    // At most 40 rows are tried, which bounds the time: each Toggle may wait two seconds. A list
    // of 200 rows is judged by its first 40.
    for (int row = 0; guarded != nullptr && row < std::min(view.model()->rowCount(), 40); ++row) {
        QAccessibleInterface* cell = cellAt(row);
        QAccessibleActionInterface* actions = cell != nullptr ? cell->actionInterface() : nullptr;
        if (actions == nullptr || cell->state().invisible ||
            !actions->actionNames().contains(QAccessibleActionInterface::toggleAction())) {
            continue;
        }
        // The first line of the name is enough for a message: a row read as `App 1`, a line break
        // and a price is reported as `App 1`.
        const QString name = cell->text(QAccessible::Name).section(u'\n', 0, 0);
        const QAccessible::State state = cell->state();
        // Where the reach is not known, as for a grid of icons, this check is skipped and the
        // check state below is still tried.
        if (state.focusable && reached && !reached->contains(row)) {
            faults << u"%1: the row \"%2\" takes the keyboard and offers Toggle, but its keys never come to it"_s.arg(
                where, name);
        }
        if (state.checkable) {
            // Copied before the action, because the state read from the cell afterwards is the new
            // one.
            const bool before = state.checked;
            // Makes a condition that holds once the row's check differs from `from`:
            // flipped(before) waits for the turn and flipped(!before) for the way back. A row that
            // has gone does not count as flipped.
            const auto flipped = [&cellAt, row](bool from) {
                return [&cellAt, row, from] {
                    QAccessibleInterface* now = cellAt(row);
                    return now != nullptr && bool(now->state().checked) != from;
                };
            };
            if (!actsWithin(*actions, QAccessibleActionInterface::toggleAction(), flipped(before))) {
                faults << u"%1: Toggle on \"%2\" leaves it %3"_s.arg(where, name,
                                                                     before ? u"checked"_s : u"unchecked"_s);
            } else if (QAccessibleInterface* again = cellAt(row); again != nullptr && again->actionInterface()) {
                // The second Toggle puts the check back, so that the rows after this one meet the
                // list as it was. Its outcome is not reported.
                static_cast<void>(actsWithin(*again->actionInterface(), QAccessibleActionInterface::toggleAction(),
                                             flipped(!before)));
            }
        }
    }
    return faults;
}

/// What an action a screen reader offers on a control fails to do: Show Menu opens a menu, Toggle on
/// a check box or switch turns it over (and back), and Press is offered only by a control in use.
QString controlActionFault(QWidget& control, QAccessibleActionInterface& actions)
{
    // The offers are tried in turn, Press, then Show Menu, then Toggle, and the first that fails
    // is the answer. Press itself is not performed, since its effect differs from control to
    // control.
    const QStringList offered = actions.actionNames();
    const QString where = describe(control);
    if (offered.contains(QAccessibleActionInterface::pressAction()) && !control.isEnabled()) {
        return where + u" offers Press while out of use"_s;
    }
    if (offered.contains(QAccessibleActionInterface::showMenuAction())) {
        // A menu that runs until it closes is closed as it shows.
        bool opened = false;
        QTimer closer;
        // Records that a pop-up was there and closes it at once, so no menu stays open over the
        // page for the next control.
        QObject::connect(&closer, &QTimer::timeout, [&opened] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                opened = true;
                popup->close();
            }
        });
        // Started before the action, because a menu that runs its own loop holds doAction until it
        // closes. The timer fires inside that loop; without it the test would hang here.
        closer.start(10);
        actions.doAction(QAccessibleActionInterface::showMenuAction());
        // A menu that opens after doAction has returned is given another second. If it was seen
        // during the call, the wait ends at once.
        const bool shown = QTest::qWaitFor([&opened] { return opened; }, 1000);
        closer.stop();
        if (!shown) {
            return where + u" offers Show Menu but opens none"_s;
        }
    }
    auto* button = qobject_cast<QAbstractButton*>(&control);
    // A checked button in an exclusive set stays checked when toggled, so it could neither be
    // turned off nor put back. The segment controls have scenes of their own in check().
    const bool exclusive = button != nullptr && (button->group() != nullptr || button->autoExclusive());
    if (offered.contains(QAccessibleActionInterface::toggleAction()) && button != nullptr && button->isCheckable() &&
        !exclusive && button->isEnabled()) {
        const QPointer<QAbstractButton> guarded = button;
        const bool before = button->isChecked();
        // A button that has gone counts as turned, since the page was made anew in answer to the
        // action. Without the guard the condition would read a deleted button.
        const auto turned = [guarded](bool from) {
            return [guarded, from] {
                return guarded == nullptr || guarded->isChecked() != from;
            };
        };
        if (!actsWithin(actions, QAccessibleActionInterface::toggleAction(), turned(before))) {
            return where + (before ? u" stays checked on Toggle"_s : u" stays unchecked on Toggle"_s);
        }
        if (guarded != nullptr) {
            // Turned back so that a setting changed here does not alter the page for the controls
            // that follow.
            static_cast<void>(actsWithin(actions, QAccessibleActionInterface::toggleAction(), turned(!before)));
        }
    }
    return {};
}

/// Each action offered under `root` that does not do what it names, on the controls a user reaches.
QStringList actionFaults(QWidget& root)
{
    QStringList faults;
    // A dialog a control opens on the way (a confirmation) is answered No.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
    });
    // Runs during the whole walk, because a confirmation that blocks inside an action can be
    // answered only from its own event loop.
    closer.start(50);
    // Lists are judged by their rows here and left out of the controls below, so no list is tried
    // twice.
    for (QAbstractItemView* view : root.findChildren<QAbstractItemView*>()) {
        if (view->isVisible() && view->isEnabled() && view->focusPolicy() != Qt::NoFocus) {
            faults << rowActionFaults(*view);
        }
    }
    // The controls are gathered as guarded pointers before any is used, because one control's
    // action may delete others further down the list.
    QList<QPointer<QWidget>> controls;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (qobject_cast<QAbstractItemView*>(widget) == nullptr) {
            controls << widget;
        }
    }
    for (const QPointer<QWidget>& control : controls) {
        // Tested when its turn comes and not when gathered: an action before it may have hidden or
        // deleted it.
        if (control == nullptr || !control->isVisible() || AccessibleParts::isDecorative(*control)) {
            continue;
        }
        QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(control);
        QAccessibleActionInterface* actions = interface != nullptr ? interface->actionInterface() : nullptr;
        if (actions == nullptr || interface->state().invisible || actions->actionNames().isEmpty()) {
            continue;
        }
        const QString fault = controlActionFault(*control, *actions);
        if (!fault.isEmpty()) {
            faults << fault;
        }
    }
    faults.removeDuplicates();
    return faults;
}

// Answers a lookup with one record for each id asked for: `101,102` gives App 101 and App 102. The
// maker and seller carry an ampersand, which Qt takes as a shortcut mark in button text, so a name
// that loses it can be noticed.
test::FakeReply lookedUp(const test::RecordedRequest& request)
{
    std::string apps;
    const std::string ids = test::queryValue(request, "id");
    for (std::size_t start = 0; start < ids.size();) {
        // Without a further comma, find gives its largest value, and the minimum turns that into
        // the end of the text. The last id is then taken whole, and `start` moves past the end,
        // which ends the loop.
        const std::size_t end = std::min(ids.find(',', start), ids.size());
        const std::string id = ids.substr(start, end - start);
        apps += std::string(apps.empty() ? "" : ",") + R"({"trackId":)" + id + R"(,"trackName":"App )" + id +
                R"(","kind":"software","artistId":9,"artistName":"Foo & Bar Labs",)"
                R"("sellerName":"Cultured Code GmbH & Co. KG","price":0.99,"formattedPrice":"$0.99",)"
                R"("currency":"USD"})";
        start = end + 1;
    }
    return test::FakeReply::json(R"({"resultCount":1,"results":[)" + apps + "]}");
}

// The same two apps for every query, one free and one at $2.99, so a row's price can be told from
// its neighbour's. The searchRows scene owns id 2 to put the In My Apps mark on the second.
test::FakeReply searchFound()
{
    return test::FakeReply::json(
        R"({"resultCount":2,"results":[{"trackId":1,"trackName":"App 1","kind":"software","price":0,)"
        R"("formattedPrice":"Free","currency":"USD"},{"trackId":2,"trackName":"App 2","kind":"software",)"
        R"("price":2.99,"formattedPrice":"$2.99","currency":"USD"}]})");
}

} // namespace

/// The windows and pages the application builds, each walked whole.
enum class Place
{
    // The place also decides how open() reads the number beside it: a SidebarItem here and a tab's
    // position for settingsTab. The app and developer pages pay it no heed.
    destination,
    appPage,
    developerPage,
    settingsTab,
};

// Lets the test tables carry these enums as columns, through addColumn and QFETCH.
Q_DECLARE_METATYPE(Heard)
Q_DECLARE_METATYPE(Place)

class AccessibilityTreeTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;
    // The published prices' address is read once per process: one host for the whole run.
    std::unique_ptr<test::FakeStore> m_priceData;
    // Declared after the store whose address it holds, so it would also be destroyed before that
    // store.
    std::unique_ptr<test::ScopedEnv> m_priceDataAddress;
    // The store that the application asks, made anew for each test row, so one row's answers do
    // not reach the next.
    std::unique_ptr<test::FakeStore> m_web;
    // Null until start() builds it. It is declared last and so goes first, before the stores it
    // sends requests to.
    std::unique_ptr<KorvaneApp> m_korvane;

    // Needs start() to have run, like the other helpers here that reach into the application.
    ModelContext& library() { return m_korvane->store().mainContext(); }

    // Asks the application for its window every time; the helpers count on getting the one that
    // start() showed.
    MainWindow& mainWindow() { return m_korvane->openMainWindow(); }

    NavigationStack& stack() { return mainWindow().rootView().stack(); }

    AppState& appState() { return m_korvane->appState(); }

    // Builds and shows the application. init() has to come first, as it sets the folders and the
    // store's address that the application is to use.
    void start()
    {
        m_korvane = std::make_unique<KorvaneApp>();
        MainWindow& window = mainWindow();
        window.resize(1100, 760);
        window.show();
        [[maybe_unused]] const bool shown = QTest::qWaitForWindowExposed(&window, test::kUnhurriedWaitMs);
    }

    // Returns the page on top once it is visible and the selection has taken. When the wait runs
    // out it returns whatever is on top, perhaps nothing, so callers cast the result and test it.
    QWidget* showDestination(SidebarItem item)
    {
        appState().setSidebarSelection(item);
        [[maybe_unused]] const bool shown = QTest::qWaitFor([this, item] {
            // The selection alone is not enough: it can change before the page on the stack has
            // followed.
            return appState().sidebarSelection() == item && stack().currentPage() != nullptr &&
                   stack().currentPage()->isVisible();
        });
        return stack().currentPage();
    }

    // Puts an owned app into the library as one added by hand. The platform is a raw value such as
    // `iphone` or `mac`. The scenes call it before they open the page that is to show the app.
    void own(std::int64_t id, const char* platform)
    {
        OwnedApp owned;
        owned.trackId = id;
        owned.country = "us";
        owned.platformRaw = platform;
        owned.name = "App " + std::to_string(id);
        owned.sourceRaw = "manual";
        library().insert(owned);
        library().save();
    }

    /// The page of an iPhone app by "Foo & Bar Labs", sold by "Cultured Code GmbH & Co. KG", with a genre
    /// and an age rating, as the store looks it up; `shape` changes it.
    AppDetailPage* openAppPage(const std::function<void(ITunesApp&)>& shape = {})
    {
        appState().setPlatform(Platform::iphone);
        ITunesApp app = test::appRecord(101, "App 101", 0.99);
        app.artistId = 9;
        app.artistName = "Foo & Bar Labs";
        app.sellerName = "Cultured Code GmbH & Co. KG";
        app.primaryGenreName = "Productivity";
        app.contentAdvisoryRating = "4+";
        // Runs after the fields are set, so it can overwrite or clear any of them, as the
        // ratingFailure scene does with the rating.
        if (shape) {
            shape(app);
        }
        // Hands the app to the application, which opens the page itself, hence the wait below and
        // no direct push.
        appState().setPendingApp(app);
        AppDetailPage* page = nullptr;
        // The cast gives null while another page is on top, so the wait goes on until the app's
        // page is current. If that never happens, null is returned.
        [[maybe_unused]] const bool pushed =
            QTest::qWaitFor([&] { return (page = qobject_cast<AppDetailPage*>(stack().currentPage())) != nullptr; },
                            test::kUnhurriedWaitMs);
        return page;
    }

    SearchPage* searchFor(const QString& term)
    {
        // The answer is in place before the first key is typed, as typing is what starts the
        // search.
        m_web->answer("/search", searchFound());
        auto* page = qobject_cast<SearchPage*>(showDestination(SidebarItem::search));
        if (page != nullptr) {
            // Typed key by key, so the field takes the same path as for a user.
            QTest::keyClicks(page->searchField().lineEdit(), term);
            [[maybe_unused]] const bool found = QTest::qWaitFor(
                [page] {
                    // The visible filter bar is the sign that results are shown. If it does not
                    // come, the page is returned all the same, and the callers test for the bar.
                    auto* bar = page->findChild<FilterBar*>();
                    return bar != nullptr && bar->isVisible();
                },
                test::kUnhurriedWaitMs);
        }
        return page;
    }

    /// Empty when a part of `root` is named `name`; else the names heard that come nearest.
    static QString named(QObject* root, const QString& name, const QString& near)
    {
        // The name has to match whole, so a value read without its label, or with more after it,
        // does not pass.
        if (!waitForParts(root, [&name](const Part& part) { return part.name == name; }).empty()) {
            return {};
        }
        QStringList heard;
        for (const Part& part : partsOf(root)) {
            // Keeps the message short: of all the names on the page, the ones that contain `near`
            // are listed.
            if (part.name.contains(near)) {
                heard << part.name;
            }
        }
        return u"no part reads \"%1\"; heard: %2"_s.arg(name, heard.join(u" | "));
    }

    /// Empty when the row named as shown starts with `start` and says each of `said`.
    static QString rowReads(QObject* root, const QString& start, const QStringList& said)
    {
        // The list itself is left out, so that its own name cannot pass for a row's.
        const auto isRow = [&start](const Part& part) {
            return part.name.startsWith(start) && part.role != QAccessible::List;
        };
        // Parts of a row (the In My Apps mark) may come with a later read: wait for the whole reading.
        const auto reads = [&](const Part& part) {
            return isRow(part) &&
                   std::all_of(said.begin(), said.end(), [&](const QString& text) { return part.name.contains(text); });
        };
        if (!waitForParts(root, reads).empty()) {
            return {};
        }
        // The second wait separates two failures: no row with that start at all, and a row that
        // lacks some of the words.
        const auto rows = waitForParts(root, isRow);
        if (rows.empty()) {
            return u"no row reads %1"_s.arg(start);
        }
        // A last look at the rows just read, since one may have gained its words after the first
        // wait ended.
        for (const Part& row : rows) {
            bool whole = true;
            for (const QString& part : said) {
                whole = whole && row.name.contains(part);
            }
            if (whole) {
                return {};
            }
        }
        return u"the row reads \"%1\", not %2"_s.arg(rows.front().name, said.join(u", "));
    }

    // Plays one scene in the application that start() has just built: it sets the answers and the
    // library, opens the page, then reads or toggles. Empty text means that it passed. Waits whose
    // result is cast away are judged by the check after them, which reports a control that did not
    // come.
    QString check(Heard heard)
    {
        switch (heard) {
        case Heard::informationValues: {
            m_web->answerWith("/lookup", lookedUp);
            AppDetailPage* page = openAppPage();
            // The ampersand has to be read too; a name treated as button text would lose it.
            return named(page, u"Seller: Cultured Code GmbH & Co. KG"_s, u"Seller"_s);
        }
        case Heard::aboutCounts: {
            appState().setShowAbout(true);
            AboutView* about = nullptr;
            const bool loaded = QTest::qWaitFor(
                [&] {
                    about = mainWindow().findChild<AboutView*>();
                    return about != nullptr && about->isLoaded();
                },
                test::kUnhurriedWaitMs);
            if (!loaded) {
                return u"About never read its counts"_s;
            }
            // The expected number is taken from the view itself, so the scene does not depend on
            // how many apps are known.
            return named(about, u"Apps known: "_s + about->countText(0), u"Apps known"_s);
        }
        case Heard::searchPlatformToggle: {
            // Starts on the Mac, so that iPhone is unchosen and Toggle has something to change.
            appState().setPlatform(Platform::mac);
            auto* page = qobject_cast<SearchPage*>(showDestination(SidebarItem::search));
            auto* picker = page != nullptr ? page->findChild<PlatformPicker*>() : nullptr;
            const QString fault = toggle(picker != nullptr ? picker->button(Platform::iphone) : nullptr);
            if (!fault.isEmpty()) {
                return fault;
            }
            return QTest::qWaitFor([this] { return appState().platform() == Platform::iphone; })
                       ? QString()
                       : u"iPhone is toggled on but the search stays on the Mac"_s;
        }
        case Heard::searchLayoutToggle: {
            SearchPage* page = searchFor(u"notes"_s);
            auto* bar = page != nullptr ? page->findChild<FilterBar*>() : nullptr;
            if (bar == nullptr) {
                return u"the search shows no filter bar"_s;
            }
            std::vector<ResultsLayout> chosen;
            // Listens while the row runs only.
            QObject listening;
            // The lambda writes to a local vector, so the connection has to end with this scope.
            // `listening` is its context object and takes the connection along when it is
            // destroyed.
            connect(bar, &FilterBar::resultsLayoutChanged, &listening,
                    [&chosen](ResultsLayout layout) { chosen.push_back(layout); });
            const QString fault = toggle(bar->layoutButton(ResultsLayout::list));
            if (!fault.isEmpty()) {
                return fault;
            }
            // The whole list is compared: a layout signalled twice, or another one on the way,
            // fails as well.
            return chosen == std::vector{ResultsLayout::list}
                       ? QString()
                       : u"List is toggled on but the results keep their layout"_s;
        }
        case Heard::searchPriceToggle: {
            SearchPage* page = searchFor(u"notes"_s);
            auto* bar = page != nullptr ? page->findChild<FilterBar*>() : nullptr;
            if (bar == nullptr) {
                return u"the search shows no filter bar"_s;
            }
            // The form is looked for after the popover opens, and a bar that has none by then
            // gives an empty list of buttons.
            bar->toggleFilterPopover();
            QAbstractButton* free = nullptr;
            for (auto* segment : bar->filterForm() != nullptr ? bar->filterForm()->findChildren<QAbstractButton*>()
                                                              : QList<QAbstractButton*>()) {
                // Keeps the last button that reads Free. If none does, `free` stays null and
                // toggle() reports it.
                free = segment->text() == u"Free"_s ? segment : free;
            }
            QString fault = toggle(free);
            if (fault.isEmpty() && !QTest::qWaitFor([bar] { return bar->filters().price == PriceFilter::free; })) {
                fault = u"Free is toggled on but the results keep every price"_s;
            }
            // Reached with and without a fault, so the popover is closed in both cases.
            bar->toggleFilterPopover();
            return fault;
        }
        case Heard::dealsPlatformToggle: {
            auto* page = qobject_cast<DealsPage*>(showDestination(SidebarItem::deals));
            if (page == nullptr) {
                return u"Deals did not open"_s;
            }
            QWidget* picker = page->toolbar().findChild<QWidget*>(u"dealPlatformPicker"_s);
            QAbstractButton* unchosen = nullptr;
            for (auto* button :
                 picker != nullptr ? picker->findChildren<QAbstractButton*>() : QList<QAbstractButton*>()) {
                // Takes the first segment that is not checked, whichever platform the page starts
                // with. Toggling the chosen one would change nothing.
                unchosen = unchosen == nullptr && !button->isChecked() ? button : unchosen;
            }
            int chosen = 0;
            // Listens while the row runs only.
            QObject listening;
            connect(&page->toolbar(), &DealsToolbar::platformChosen, &listening, [&chosen] { ++chosen; });
            const QString fault = toggle(unchosen);
            if (!fault.isEmpty()) {
                return fault;
            }
            // Exactly one signal: none means that the deals were not told, and two that the choice
            // was made twice.
            return chosen == 1 ? QString() : u"a platform is toggled on but the deals stay as they were"_s;
        }
        case Heard::chartTypeToggle: {
            appState().setPlatform(Platform::iphone);
            // The charts fail to load here. The scene needs no rows, since it reads the page's
            // chart type alone.
            m_web->answerPrefix("/us/iphone/charts/", test::failingReply(test::StoreFailure::serverError));
            auto* page = qobject_cast<ChartsPage*>(showDestination(SidebarItem::charts));
            if (page == nullptr) {
                return u"Top Charts did not open"_s;
            }
            // Picks the type that is not shown, whichever one the page starts with.
            const ChartType other = page->chartType() == ChartType::topPaid ? ChartType::topFree : ChartType::topPaid;
            const QString fault = toggle(page->chartTypeButton(other));
            if (!fault.isEmpty()) {
                return fault;
            }
            return QTest::qWaitFor([page, other] { return page->chartType() == other; })
                       ? QString()
                       : u"a chart is toggled on but the page shows the other"_s;
        }
        case Heard::myAppsPlatformToggle: {
            // One owned Mac app, so that the page has something to filter.
            own(101, "mac");
            QWidget* page = showDestination(SidebarItem::myApps);
            auto* bar = page != nullptr ? page->findChild<MyAppsFilterBar*>() : nullptr;
            if (bar == nullptr) {
                return u"My Apps shows no filter bar"_s;
            }
            int chosen = 0;
            // Listens while the row runs only.
            QObject listening;
            connect(bar, &MyAppsFilterBar::filtersChanged, &listening, [&chosen] { ++chosen; });
            const QString fault = toggle(bar->platformSegment(OwnedFilters::PlatformFilter::mac));
            if (!fault.isEmpty()) {
                return fault;
            }
            // The signal is counted at once, without a wait, so it has to be sent while the Toggle
            // is carried out.
            return chosen == 1 ? QString() : u"Mac is toggled on but My Apps shows every platform"_s;
        }
        case Heard::collectionMenuState: {
            m_web->answerWith("/lookup", lookedUp);
            CollectionsLibrary& collections = m_korvane->services().collections();
            // One collection holds app 101, the app whose page is opened, and the other is empty,
            // which gives the menu one item to check and one to leave unchecked.
            collections.create("Work & Play",
                               FirstEntry{test::appRecord(101, "App 101", 0.99), Platform::iphone, "us"});
            collections.create("Games", std::nullopt);
            collections.waitForWrites();
            // Writing and reading back are two steps: waitForWrites ends the first, and this wait
            // the second. Until the collections have been read, value_or counts them as none.
            if (!QTest::qWaitFor([&collections] {
                    return collections.collections().value_or(std::vector<FiledCollection>{}).size() == 2;
                })) {
                return u"the collections were never read"_s;
            }
            AppDetailPage* page = openAppPage();
            QToolButton* button = nullptr;
            if (!QTest::qWaitFor([&] {
                    // Looked up on each poll, since the page may put the button in, or show it,
                    // after its answers arrive.
                    button = page != nullptr ? page->findChild<QToolButton*>(u"addToCollectionMenu"_s) : nullptr;
                    return button != nullptr && button->isVisible();
                })) {
                return u"the page shows no Add to Collection"_s;
            }
            QMenu* menu = button->menu();
            // Filled as it opens.
            emit menu->aboutToShow();
            QString fault;
            QAccessibleInterface* items = QAccessible::queryAccessibleInterface(menu);
            // Both states are asked for, as a menu that checks every item would pass the first
            // alone. The faults add up, so one message can name both items.
            for (const auto& [name, holds] : {std::pair{u"Work & Play"_s, true}, std::pair{u"Games"_s, false}}) {
                QAccessibleInterface* item = nullptr;
                for (int i = 0; i < items->childCount(); ++i) {
                    item = items->child(i)->text(QAccessible::Name) == name ? items->child(i) : item;
                }
                // When the name is not found, the whole menu goes into the message, which shows
                // how the item reads instead.
                if (item == nullptr) {
                    QStringList names;
                    for (int i = 0; i < items->childCount(); ++i) {
                        names << items->child(i)->text(QAccessible::Name);
                    }
                    fault += u"no item reads %1 (the menu reads %2); "_s.arg(name, names.join(u" | "));
                } else if (!item->state().checkable || bool(item->state().checked) != holds) {
                    fault += u"%1 reads as %2%3; "_s.arg(name, item->state().checked ? u"checked"_s : u"not checked"_s,
                                                         item->state().checkable ? u""_s : u" (not checkable)"_s);
                }
            }
            return fault;
        }
        case Heard::searchSortName: {
            SearchPage* page = searchFor(u"notes"_s);
            auto* bar = page != nullptr ? page->findChild<FilterBar*>() : nullptr;
            return bar == nullptr ? u"the search shows no filter bar"_s
                                  : expectName(bar->sortButton(), u"Sort: Default"_s);
        }
        case Heard::dealsSortName: {
            auto* page = qobject_cast<DealsPage*>(showDestination(SidebarItem::deals));
            return page == nullptr ? u"Deals did not open"_s
                                   : expectName(&page->toolbar().sortButton(), u"Sort: Newest"_s);
        }
        case Heard::chartsCategoryName: {
            appState().setPlatform(Platform::iphone);
            m_web->answerPrefix("/us/iphone/charts/", test::failingReply(test::StoreFailure::serverError));
            auto* page = qobject_cast<ChartsPage*>(showDestination(SidebarItem::charts));
            return page == nullptr ? u"Top Charts did not open"_s
                                   : expectName(page->categoryButton(), u"Category: All Categories"_s);
        }
        case Heard::developerSortName: {
            m_web->answerWith("/lookup", lookedUp);
            // Pushed straight onto the stack, so the scene needs no app page to come from.
            stack().push(DeveloperRef{9, "Foo Labs"});
            QToolButton* sort = nullptr;
            // The outcome of the wait is not tested: if the button did not come, `sort` is null
            // and expectName says so.
            static_cast<void>(QTest::qWaitFor([&] {
                sort = stack().currentPage() != nullptr
                           ? stack().currentPage()->findChild<QToolButton*>(u"developerSort"_s)
                           : nullptr;
                return sort != nullptr;
            }));
            return expectName(sort, u"Sort: Recently Updated"_s);
        }
        case Heard::searchRows: {
            // App 2 is owned and App 1 is not, so the mark is asked of the second row and the
            // price of both.
            own(2, "iphone");
            appState().setPlatform(Platform::iphone);
            SearchPage* page = searchFor(u"notes"_s);
            // The comma in `App 1, ` keeps a name such as App 10 from matching. The two results
            // are joined, so the text is empty only when both rows pass.
            return rowReads(page, u"App 1, "_s, {u"Free"_s}) +
                   rowReads(page, u"App 2, "_s, {u"$2.99"_s, u"In My Apps"_s});
        }
        case Heard::watchlistRows: {
            // The lookup is refused, so the row has to draw on the record inserted below.
            m_web->answerWith("/lookup", [](const test::RecordedRequest&) { return test::FakeReply::withStatus(400); });
            WatchedApp watched(test::appRecord(77, "App 77", 0.99), Platform::iphone, "us");
            // Above the record's 0.99, which makes the drop from 4.99 to 0.99 that the row has to
            // tell.
            watched.priceWhenAdded = 4.99;
            library().insert(watched);
            library().save();
            own(77, "iphone");
            QWidget* page = showDestination(SidebarItem::watchlist);
            return rowReads(page, u"App 77, "_s, {u"0.99"_s, u"down from"_s, u"4.99"_s, u"In My Apps"_s});
        }
        case Heard::dealsRows: {
            appState().setCountry("us");
            ITunesApp app = test::appRecord(21, "Sketch", 4.99);
            app.currency = "USD";
            DataStore& dataStore = *m_korvane->services().clients().dataStore;
            // The deal comes from recording one app twice, first at 4.99 and then at 0.99, a cut
            // of about 80 per cent. The order counts: the other way round it would be a rise.
            dataStore.recordApps({app}, "us");
            app.price = 0.99;
            dataStore.recordApps({app}, "us");
            m_web->answerWith("/lookup", lookedUp);
            auto* page = qobject_cast<DealsPage*>(showDestination(SidebarItem::deals));
            return rowReads(page, u"Sketch, "_s, {u"down from"_s, u"% off"_s});
        }
        case Heard::savedSearchRows: {
            auto* page = qobject_cast<SavedSearchesPage*>(showDestination(SidebarItem::savedSearches));
            if (page == nullptr) {
                return u"Saved Searches did not open"_s;
            }
            const SavedSearchesModel& model = page->model();
            for (int row = 0; row < model.rowCount(); ++row) {
                // The first preset is enough. The rows before it, of other kinds, are passed over.
                if (model.kind(row) == SavedSearchesModel::Kind::preset) {
                    const QModelIndex index = model.index(row);
                    const QString title = index.data(Qt::DisplayRole).toString();
                    // Title and detail are taken from the model, so the scene holds whatever the
                    // presets are called.
                    return rowReads(page->list(), title + u", "_s,
                                    {index.data(SavedSearchesModel::DetailRole).toString()});
                }
            }
            return u"Saved Searches shows no preset"_s;
        }
        case Heard::developerLinkName: {
            m_web->answerWith("/lookup", lookedUp);
            AppDetailPage* page = openAppPage();
            QWidget* link = nullptr;
            static_cast<void>(
                QTest::qWaitFor([&] { return (link = page->findChild<QWidget*>(u"developerLink"_s)) != nullptr; }));
            return expectName(link, u"Cultured Code GmbH & Co. KG"_s);
        }
        case Heard::ownedMark: {
            // Owned on the same platform and in the same storefront as the page openAppPage opens,
            // so the mark belongs to this very app.
            own(101, "iphone");
            m_web->answerWith("/lookup", lookedUp);
            AppDetailPage* page = openAppPage();
            const auto marks = waitForParts(page, [](const Part& part) { return part.name == u"In My Apps"_s; });
            if (marks.empty()) {
                return u"no part reads In My Apps"_s;
            }
            // Every part that reads In My Apps is tested, so a button hidden behind a correct text
            // is found too. It has to be plain text and offer no action with Press in its name.
            for (const Part& mark : marks) {
                if (mark.role != QAccessible::StaticText || !mark.actions.filter(u"Press"_s).isEmpty()) {
                    return u"In My Apps reads as role %1 with actions [%2]"_s.arg(int(mark.role))
                        .arg(mark.actions.join(u", "));
                }
            }
            return {};
        }
        case Heard::ratingFailure: {
            // The lookup and everything under /api/ fail, so no answer can fill in the rating that
            // is cleared below.
            m_web->answerWith("/lookup", [](const test::RecordedRequest&) { return test::FakeReply::withStatus(400); });
            m_web->answerPrefix("/api/", test::failingReply(test::StoreFailure::serverError));
            AppDetailPage* page = openAppPage([](ITunesApp& app) {
                // The name expected of the stars ends in this very sentence, so the reason of the
                // failure has to be read along with the fact.
                app.flagsFailure = "The App Store is not answering.";
                app.userRatingCount.reset();
                app.averageUserRating.reset();
            });
            QWidget* stars = nullptr;
            static_cast<void>(
                QTest::qWaitFor([&] { return (stars = page->findChild<QWidget*>(u"headerRating"_s)) != nullptr; }));
            return expectName(stars, u"Rating couldn't be loaded: The App Store is not answering."_s);
        }
        case Heard::compareBadge: {
            std::vector<CompareEntry> entries;
            // Three entries, to match the `3 apps` in the expected name.
            for (std::int64_t id : {101, 102, 103}) {
                entries.push_back({test::appRecord(id, "App " + std::to_string(id), 0.99), Platform::iphone, "us"});
            }
            appState().setCompareSelection(entries);
            return named(&mainWindow(), u"Compare, 3 apps in Compare"_s, u"3"_s);
        }
        case Heard::sidebarCells: {
            // Rows with a count and rows without, a section with a title and one without.
            appState().setCompareSelection({{test::appRecord(101, "App 101", 0.99), Platform::iphone, "us"}});
            SidebarList& sidebar = mainWindow().rootView().sidebar();
            // The count appears some time after the selection is set. Without this wait the walk
            // could pass before the row with a count exists.
            if (!QTest::qWaitFor([&sidebar] { return !sidebar.badgeText(SidebarItem::compare).isEmpty(); })) {
                return u"Compare shows no count"_s;
            }
            QStringList names;
            int empty = 0;
            for (const Part& part : partsOf(&sidebar)) {
                // A name made of blanks alone counts as empty, since nothing of it is spoken.
                empty += part.name.trimmed().isEmpty() ? 1 : 0;
                names << part.name;
            }
            return empty == 0 ? QString() : u"%1 empty parts are read; heard: %2"_s.arg(empty).arg(names.join(u" | "));
        }
        case Heard::dealsMagnifier:
            return fieldSymbols(showDestination(SidebarItem::deals), u"dealsSearch"_s);
        case Heard::historyMagnifier:
            return fieldSymbols(showDestination(SidebarItem::history), u"historyFilter"_s);
        case Heard::myAppsMagnifier:
            // One owned app comes first, so that the page shows its list and the field above it.
            own(101, "mac");
            return fieldSymbols(showDestination(SidebarItem::myApps), u"myAppsSearch"_s);
        case Heard::headerDecoration: {
            m_web->answerWith("/lookup", lookedUp);
            AppDetailPage* page = openAppPage();
            // The genre is the sign that the header has been filled; walking earlier could find
            // too few parts and pass.
            if (!QTest::qWaitFor([page] { return page->findChild<QWidget*>(u"headerGenre"_s) != nullptr; })) {
                return u"the header shows no genre"_s;
            }
            QString fault;
            for (const Part& part : partsOf(page)) {
                // The whole page is read for the dot, not the header alone.
                if (part.name == u"·"_s) {
                    fault += u"a separating dot is read; "_s;
                }
            }
            auto* header = page->findChild<DetailHeader*>();
            for (QLabel* label : header != nullptr ? header->findChildren<QLabel*>() : QList<QLabel*>()) {
                // Picks out the pictures that are mere decoration: shown, with an image, and with
                // neither text nor an accessible name. A picture with a name is meant to be read
                // and is left alone.
                if (label->isVisible() && label->text().isEmpty() && label->accessibleName().isEmpty() &&
                    !label->pixmap().isNull()) {
                    const QString read = readDecoration(*label);
                    fault += read.isEmpty() ? QString() : u"an unnamed picture is read as "_s + read + u"; "_s;
                }
            }
            return fault;
        }
        case Heard::activityDots: {
            // Switched on before Settings opens, so that the colour keys are there when the window
            // is built.
            m_korvane->defaults().setBoolean(SettingsKeys::showMaintenanceRating.key, true);
            QWidget* settings = openSettings();
            QString fault;
            int dots = 0;
            for (QWidget* dot : settings != nullptr ? settings->findChildren<QWidget*>() : QList<QWidget*>()) {
                // Compared by the end of the class name, since a class in a namespace carries that
                // in front.
                if (QByteArray(dot->metaObject()->className()).endsWith("MaintenanceLegendDot") && dot->isVisible()) {
                    ++dots;
                    fault += readDecoration(*dot);
                }
            }
            // Finding no keys is a failure of its own, as otherwise a window without any would
            // pass.
            return dots == 0 ? u"Settings shows no colour keys"_s : fault;
        }
        case Heard::mainWindowName:
            return expectName(&mainWindow(), u"Korvane"_s);
        case Heard::settingsWindow: {
            QWidget* settings = openSettings();
            QAccessibleInterface* interface =
                settings != nullptr ? QAccessible::queryAccessibleInterface(settings) : nullptr;
            if (interface == nullptr) {
                return u"Settings did not open"_s;
            }
            // Both the role and the name have to be right, and the message gives both as they were
            // read.
            return interface->role() == QAccessible::Window && interface->text(QAccessible::Name) == u"Settings"_s
                       ? QString()
                       : u"Settings reads as role %1 named \"%2\""_s.arg(int(interface->role()))
                             .arg(interface->text(QAccessible::Name));
        }
        case Heard::myAppsRows: {
            // The row has to say four things from this record: its seller, its state, its version
            // and its source. The raw source `manual` is to be read as Manual.
            OwnedApp owned;
            owned.trackId = 55;
            owned.country = "us";
            owned.platformRaw = "mac";
            owned.name = "Things 3";
            owned.sellerName = "Cultured Code GmbH & Co. KG";
            owned.installedVersion = "3.12.6";
            owned.sourceRaw = "manual";
            library().insert(owned);
            library().save();
            QWidget* page = showDestination(SidebarItem::myApps);
            return rowReads(page, u"Things 3, "_s,
                            {u"Cultured Code GmbH & Co. KG"_s, u"Not installed"_s, u"3.12.6"_s, u"Manual"_s});
        }
        case Heard::compareColumnTitle: {
            m_web->answerWith("/lookup", lookedUp);
            // The title under test has an ampersand and a dash in it; the second app makes the
            // comparison one of two.
            appState().setCompareSelection(
                {{test::appRecord(101, "Clear – Tasks, Reminders & To-Do Lists", 0.99), Platform::iphone, "us"},
                 {test::appRecord(102, "Notes", 0.99), Platform::iphone, "us"}});
            const QString name = u"Clear – Tasks, Reminders & To-Do Lists"_s;
            QWidget* page = showDestination(SidebarItem::compare);
            QAbstractButton* title = nullptr;
            static_cast<void>(QTest::qWaitFor([&] {
                for (auto* button :
                     page != nullptr ? page->findChildren<QAbstractButton*>() : QList<QAbstractButton*>()) {
                    // Found by the button's own text and then judged by its accessible name, so a
                    // title shown right but read wrong is caught.
                    title = button->text() == name ? button : title;
                }
                return title != nullptr;
            }));
            return expectName(title, name);
        }
        case Heard::collectionRowToggle: {
            CollectionsLibrary& collections = m_korvane->services().collections();
            collections.create("Work & Play", std::nullopt);
            collections.create("Games", std::nullopt);
            collections.waitForWrites();
            auto* page = qobject_cast<CollectionsPage*>(showDestination(SidebarItem::collections));
            // The rows arrive after the page opens, and both collections have to be listed before
            // one can be chosen over the other.
            if (page == nullptr || !QTest::qWaitFor([page] { return page->list().model()->rowCount() == 2; })) {
                return u"Collections shows no two collections"_s;
            }
            // Takes the collection that is not on show, whichever the page opened with; toggling
            // the shown one would prove nothing. With none on show it takes Games.
            const QString other =
                page->shownCollection() != nullptr && page->shownCollection()->collection.name == "Games"
                    ? u"Work & Play"_s
                    : u"Games"_s;
            QAccessibleInterface* row = partNamed(QAccessible::queryAccessibleInterface(&page->list()), other);
            QAccessibleActionInterface* actions = row != nullptr ? row->actionInterface() : nullptr;
            if (actions == nullptr || !actions->actionNames().contains(QAccessibleActionInterface::toggleAction())) {
                return other + u" offers no Toggle"_s;
            }
            actions->doAction(QAccessibleActionInterface::toggleAction());
            // Reads the page anew at each call, so the wait and the message both use the state of
            // the moment.
            const auto shown = [page] {
                return page->shownCollection() != nullptr
                           ? QString::fromStdString(page->shownCollection()->collection.name)
                           : u"nothing"_s;
            };
            return QTest::qWaitFor([&] { return shown() == other; }, 3000)
                       ? QString()
                       : u"Toggle on %1 shows %2"_s.arg(other, shown());
        }
        case Heard::storefrontMenu: {
            // Another country than the `us` of the other scenes, so a menu that opens on some
            // fixed item is less likely to pass by chance.
            appState().setCountry("gb");
            QWidget* page = showDestination(SidebarItem::search);
            auto* picker = page != nullptr ? page->findChild<QToolButton*>() : nullptr;
            for (auto* button : page != nullptr ? page->findChildren<QToolButton*>() : QList<QToolButton*>()) {
                // Picked by the start of its name, as the rest of the name depends on the
                // storefront.
                picker = button->accessibleName().startsWith(u"Storefront:"_s) ? button : picker;
            }
            if (picker == nullptr || picker->menu() == nullptr) {
                return u"Search shows no storefront menu"_s;
            }
            QMenu* menu = picker->menu();
            // popup returns at once, while exec would hold the test until someone closed the menu.
            menu->popup(picker->mapToGlobal(QPoint(0, picker->height())));
            static_cast<void>(QTest::qWaitFor([menu] { return menu->isVisible(); }));
            // Read while the menu is open, because closing it can clear the active item.
            QAction* current = menu->activeAction();
            const QString opened = current != nullptr ? current->text() : u"no item"_s;
            menu->close();
            // The country code in the item's data is compared and not its text, so the check does
            // not hang on how a country is written.
            return current != nullptr && current->data().toString() == u"gb"_s
                       ? QString()
                       : u"the storefront menu opens on %1"_s.arg(opened);
        }
        }
        return u"no such place"_s;
    }

    // Waits up to two seconds for the control to read exactly `name`, and accepts a null object,
    // so callers can pass a lookup that failed. Three messages tell apart a control that is not
    // there, one that was replaced and one with another name.
    static QString expectName(QObject* object, const QString& name)
    {
        if (object == nullptr) {
            return u"the control is not there"_s;
        }
        // A page made anew as its answers come may replace the control meanwhile.
        const QPointer<QObject> guarded = object;
        QString heard;
        // `heard` keeps the last reading, so after a wait that ran out the message tells what was
        // read in place of the name.
        static_cast<void>(
            QTest::qWaitFor([&] { return guarded != nullptr && (heard = heardName(guarded)) == name; }, 2000));
        if (guarded == nullptr) {
            return u"the control was made anew before it read \"%1\"; it read \"%2\""_s.arg(name, heard);
        }
        return heard == name ? QString() : u"it reads \"%1\", not \"%2\""_s.arg(heard, name);
    }

    /// Empty while the field named `name` is read with its text and the symbols inside it are passed by.
    static QString fieldSymbols(QWidget* page, const QString& name)
    {
        auto* field = page != nullptr ? page->findChild<QLineEdit*>(name) : nullptr;
        if (field == nullptr || !QTest::qWaitFor([field] { return field->isVisible(); })) {
            return u"the field is not shown"_s;
        }
        // The field itself reads its name and what is typed in it.
        QTest::keyClicks(field, u"notes"_s);
        // unheardWidget compares the value that is read with the text that is shown, so the word
        // just typed has to come through along with a name.
        QString fault = unheardWidget(*field);
        fault = fault.isEmpty() ? QString() : u"the field "_s + fault + u"; "_s;
        // The half of the field decides: in a field 200 wide, a symbol centred at 12 is judged,
        // and a button centred at 185 is not.
        for (QToolButton* symbol : field->findChildren<QToolButton*>()) {
            // The clear button that typing brings is a control, not decoration.
            // The leading symbol only: the clear button that typing brings is a control of its own.
            if (symbol->isVisible() && symbol->geometry().center().x() < field->width() / 2) {
                const QString read = readDecoration(*symbol);
                fault += read.isEmpty() ? QString() : u"the field's symbol is read as "_s + read;
            }
        }
        return fault;
    }

    /// A library with something on every page: apps owned, watched, filed, compared, alerted and priced twice.
    void fillLibrary()
    {
        // Storefront, platform and answers come before the records, so whatever the application
        // asks for as these arrive is answered in the same way on every run.
        appState().setCountry("us");
        appState().setPlatform(Platform::iphone);
        m_web->answerWith("/lookup", lookedUp);
        m_web->answer("/search", searchFound());
        m_web->answerPrefix("/us/iphone/charts/", test::failingReply(test::StoreFailure::serverError));
        own(101, "iphone");
        // One app on each of two platforms, so a page that filters by platform has something to
        // show and something to hide.
        own(102, "mac");
        WatchedApp watched(test::appRecord(77, "App 77", 0.99), Platform::iphone, "us");
        watched.priceWhenAdded = 4.99;
        library().insert(watched);
        AlertRecord alert;
        alert.trackId = 77;
        alert.country = "us";
        alert.platformRaw = "iphone";
        alert.appName = "App 77";
        alert.kindRaw = "priceDrop";
        alert.oldPriceText = "$4.99";
        alert.newPriceText = "$0.99";
        // Under "Today".
        alert.date = Date::now();
        library().insert(alert);
        library().save();
        ITunesApp priced = test::appRecord(21, "Sketch", 4.99);
        DataStore& dataStore = *m_korvane->services().clients().dataStore;
        // Recorded at 4.99 and then at 0.99, which gives the deals and the price history a drop to
        // show.
        dataStore.recordApps({priced}, "us");
        priced.price = 0.99;
        dataStore.recordApps({priced}, "us");
        CollectionsLibrary& collections = m_korvane->services().collections();
        collections.create("Work & Play", FirstEntry{test::appRecord(101, "App 101", 0.99), Platform::iphone, "us"});
        // Filing happens in the background; waiting here keeps a page that opens next from meeting
        // a collection half written.
        collections.waitForWrites();
        appState().setCompareSelection({{test::appRecord(101, "App 101", 0.99), Platform::iphone, "us"},
                                        {test::appRecord(102, "App 102", 2.99), Platform::iphone, "us"}});
    }

    /// The page or window of `place`; `which` names the destination or the Settings tab.
    QWidget* open(Place place, int which)
    {
        // Each branch returns once its page is there. Null stands for a page that did not open,
        // which the tests report as such.
        switch (place) {
        case Place::destination: {
            const auto item = static_cast<SidebarItem>(which);
            if (item == SidebarItem::search) {
                // Goes through a search and not just to the page, so that the walk meets results
                // and the filter bar in place of the start screen.
                return searchFor(u"notes"_s);
            }
            return showDestination(item);
        }
        case Place::appPage:
            return openAppPage();
        case Place::developerPage: {
            stack().push(DeveloperRef{9, "Foo Labs"});
            QWidget* page = nullptr;
            static_cast<void>(QTest::qWaitFor([&] {
                page = stack().currentPage();
                // The sort button is the sign that the page has been filled; the page alone is on
                // the stack before that.
                return page != nullptr && page->findChild<QToolButton*>(u"developerSort"_s) != nullptr;
            }));
            return page;
        }
        case Place::settingsTab: {
            QWidget* settings = openSettings();
            auto* tabs = settings != nullptr ? settings->findChild<QTabWidget*>() : nullptr;
            // A number past the last tab gives null and so fails the test, which shows when the
            // data rows name more tabs than there are.
            if (tabs == nullptr || which >= tabs->count()) {
                return nullptr;
            }
            tabs->setCurrentIndex(which);
            // The whole window is returned and not the tab, so the tab bar itself is walked as
            // well.
            return settings;
        }
        }
        return nullptr;
    }

    // Opens Settings by the application's signal and looks for the window by object name among the
    // visible top-level widgets. Null when it does not show within the wait.
    QWidget* openSettings()
    {
        emit m_korvane->appSignals().openSettings();
        QWidget* settings = nullptr;
        static_cast<void>(QTest::qWaitFor([&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                settings = top->objectName() == u"SettingsView"_s && top->isVisible() ? top : settings;
            }
            return settings != nullptr;
        }));
        return settings;
    }

private slots:

    void initTestCase()
    {
        // The store has to exist first, since its address is what the variable is set to.
        m_priceData = std::make_unique<test::FakeStore>();
        m_priceDataAddress = std::make_unique<test::ScopedEnv>("KORVANE_PRICE_DATA_URL", m_priceData->baseUrl());
    }

    void cleanupTestCase()
    {
        // The variable goes before the store, so it does not name a store that is no longer there.
        m_priceDataAddress.reset();
        m_priceData.reset();
    }

    void init()
    {
        // The folders come first, so that what is made below, and later by start(), finds the
        // row's own folders.
        m_folders.begin();
        // A manifest without storefronts, so no published prices mix with those the tests record
        // themselves.
        test::PriceDataHost::serveManifest(*m_priceData, R"({"schema":1,"storefronts":[]})");
        m_web = std::make_unique<test::FakeStore>();
        // Has to be done before start(), as the application built there is to ask this store and
        // no other.
        test::PageHarness::useStoreAt(m_web->baseUrl());
        test::skipFirstRunSheets();
    }

    void cleanup()
    {
        // Settings is a window of its own, so it is closed here and not left to go with the main
        // window.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == u"SettingsView"_s) {
                top->close();
            }
        }
        // The application goes before the store it asks, and the folders are ended last, when
        // nothing of the application is left that could hold a file in them.
        m_korvane.reset();
        m_web.reset();
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    void everyControlIsHeard_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<int>("which");
        // A control that shows once the page has filled, waited for before the walk.
        QTest::addColumn<QString>("shownLast");
        for (const Destination& destination : Destinations::standard().rows()) {
            QString shownLast;
            // These destinations show the named control once their records have been read. The
            // others have no such sign, so their text stays empty and the tests walk them without
            // that wait.
            switch (destination.item) {
            case SidebarItem::deals:
                shownLast = u"dealsSearch"_s;
                break;
            case SidebarItem::history:
                shownLast = u"historyFilter"_s;
                break;
            case SidebarItem::myApps:
                shownLast = u"myAppsSearch"_s;
                break;
            case SidebarItem::alerts:
                shownLast = u"alertsList"_s;
                break;
            default:
                break;
            }
            QTest::addRow("%s", qPrintable(destination.title))
                << Place::destination << static_cast<int>(destination.item) << shownLast;
        }
        QTest::newRow("app page") << Place::appPage << 0 << u"developerLink"_s;
        QTest::newRow("developer page") << Place::developerPage << 0 << u"developerSort"_s;
        // Four rows for tabs 0 to 3. open() gives null for a tab that is not there, so the row
        // then fails instead of passing unseen.
        for (int tab = 0; tab < 4; ++tab) {
            QTest::addRow("Settings tab %d", tab) << Place::settingsTab << tab << QString();
        }
    }

    void everyControlIsHeard()
    {
        QFETCH(Place, place);
        QFETCH(int, which);
        QFETCH(QString, shownLast);
        start();
        fillLibrary();
        // Guarded, because the page may be replaced while the test waits for its answers, and each
        // later use asks whether it is still there.
        const QPointer<QWidget> root = open(place, which);
        QVERIFY2(root != nullptr, "the page did not open");
        if (!shownLast.isEmpty()) {
            QTRY_VERIFY2(root != nullptr && root->findChild<QWidget*>(shownLast) != nullptr &&
                             root->findChild<QWidget*>(shownLast)->isVisible(),
                         qPrintable(shownLast + u" never showed"_s));
        }
        QStringList faults;
        // Parts made as answers come are walked again until each is heard, or the wait ends.
        const bool heard = QTest::qWaitFor(
            [&] {
                // A page that has gone gives a fault of its own, so its absence is not taken for a
                // page without faults.
                faults = root != nullptr ? unheardControls(*root) : QStringList{u"the page went"_s};
                return faults.isEmpty();
            },
            3000);
        QVERIFY2(heard, qPrintable(faults.join(u"; "_s)));
    }

    // The same places as for hearing, so every page that is read is also acted on.
    void everyActionDoesWhatItNames_data() { everyControlIsHeard_data(); }

    // Every action a screen reader offers on a control of the page does what it names: Toggle on a row
    // with a check turns it over, and is offered only on a row the keys reach; Toggle on a check box
    // turns it over; Show Menu opens a menu; Press is offered only by a control in use.
    void everyActionDoesWhatItNames()
    {
        QFETCH(Place, place);
        QFETCH(int, which);
        QFETCH(QString, shownLast);
        start();
        fillLibrary();
        const QPointer<QWidget> root = open(place, which);
        QVERIFY2(root != nullptr, "the page did not open");
        if (!shownLast.isEmpty()) {
            QTRY_VERIFY2(root != nullptr && root->findChild<QWidget*>(shownLast) != nullptr &&
                             root->findChild<QWidget*>(shownLast)->isVisible(),
                         qPrintable(shownLast + u" never showed"_s));
        }
        // The page as it settles: every part heard, and its lists filled (an empty one stays so).
        static_cast<void>(QTest::qWaitFor(
            [&] {
                // Keeps waiting while some control is still unheard, but ends at once when the
                // page has gone, which the check after the wait then reports.
                if (root == nullptr || !unheardControls(*root).isEmpty()) {
                    return root == nullptr;
                }
                const QList<QAbstractItemView*> lists = root->findChildren<QAbstractItemView*>();
                return std::all_of(lists.begin(), lists.end(), [](const QAbstractItemView* list) {
                    // Hidden lists do not hold up the wait; a visible one has to have a row.
                    return !list->isVisible() || (list->model() != nullptr && list->model()->rowCount() > 0);
                });
            },
            3000));
        QVERIFY2(root != nullptr, "the page went");
        // Asked once, without repeating, because the walk performs the actions and a second round
        // would meet a page that the first has changed.
        const QStringList faults = actionFaults(*root);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
    }

    void aSidebarRowsActionOpensItsPage_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<QList<int>>("toggled");
        // Turns the enum values into plain numbers, as the two columns are declared with int. The
        // test casts them back.
        const auto row = [](SidebarItem shown, std::initializer_list<SidebarItem> toggled) {
            QList<int> items;
            for (const SidebarItem item : toggled) {
                items << static_cast<int>(item);
            }
            return std::pair{static_cast<int>(shown), items};
        };
        // The cases cover one step, two steps in a row, and a Toggle on the page that is already
        // shown, which has to leave it shown.
        for (const auto& [name, cases] :
             {std::pair{"on Top Charts, Watchlist", row(SidebarItem::charts, {SidebarItem::watchlist})},
              std::pair{"on Collections, History then Compare",
                        row(SidebarItem::collections, {SidebarItem::history, SidebarItem::compare})},
              std::pair{"on Search, Alerts then Top Charts",
                        row(SidebarItem::search, {SidebarItem::alerts, SidebarItem::charts})},
              std::pair{"on Deals, Deals itself", row(SidebarItem::deals, {SidebarItem::deals})}}) {
            QTest::newRow(name) << cases.first << cases.second;
        }
    }

    // The Toggle a screen reader offers on a row opens the row's page, and the highlight names it.
    void aSidebarRowsActionOpensItsPage()
    {
        QFETCH(int, shown);
        QFETCH(QList<int>, toggled);
        start();
        showDestination(static_cast<SidebarItem>(shown));
        SidebarList& sidebar = mainWindow().rootView().sidebar();
        // The rows are toggled one after the other in one window, so the second step starts from
        // the page the first one opened.
        for (const int raw : toggled) {
            const auto item = static_cast<SidebarItem>(raw);
            const QString title = Destinations::standard().row(item).title;
            // Found by the title alone, which also matches a row that reads a count after its
            // title.
            QAccessibleInterface* cell = partNamed(QAccessible::queryAccessibleInterface(&sidebar), title);
            QVERIFY2(cell != nullptr, qPrintable(u"no sidebar row reads "_s + title));
            QAccessibleActionInterface* actions = cell->actionInterface();
            QVERIFY2(actions != nullptr && actions->actionNames().contains(QAccessibleActionInterface::toggleAction()),
                     qPrintable(title + u" offers no Toggle"_s));
            actions->doAction(QAccessibleActionInterface::toggleAction());
            const auto highlighted = [&sidebar] {
                QStringList titles;
                for (const QTreeWidgetItem* selected : sidebar.selectedItems()) {
                    titles << selected->text(0);
                }
                return titles;
            };
            // Four things have to agree: the application's selection, a visible page, the
            // sidebar's own selection and the highlight. The highlight is compared as a whole
            // list, so the old row staying lit beside the new one fails.
            QTRY_VERIFY2(appState().sidebarSelection() == item && stack().currentPage() != nullptr &&
                             stack().currentPage()->isVisible() && sidebar.shownSelection() == item &&
                             highlighted() == QStringList{title},
                         qPrintable(u"Toggle on %1 shows %2 with [%3] highlighted"_s.arg(
                             title, Destinations::standard().row(appState().sidebarSelection()).title,
                             highlighted().join(u", "_s))));
        }
    }

    void eachPartReadsWhatItShows_data()
    {
        // One column is enough, since everything a scene needs is set up in its case of check().
        QTest::addColumn<Heard>("heard");
        QTest::newRow("Information: a value with its label") << Heard::informationValues;
        QTest::newRow("About: a count with its label") << Heard::aboutCounts;
        QTest::newRow("Search: Toggle on a platform") << Heard::searchPlatformToggle;
        QTest::newRow("Search: Toggle on a layout") << Heard::searchLayoutToggle;
        QTest::newRow("Search filters: Toggle on a price") << Heard::searchPriceToggle;
        QTest::newRow("Deals: Toggle on a platform") << Heard::dealsPlatformToggle;
        QTest::newRow("Top Charts: Toggle on a chart") << Heard::chartTypeToggle;
        QTest::newRow("My Apps: Toggle on a platform") << Heard::myAppsPlatformToggle;
        QTest::newRow("Add to Collection: a collection holding the app is checked") << Heard::collectionMenuState;
        QTest::newRow("Search: Sort reads the order") << Heard::searchSortName;
        QTest::newRow("Deals: Sort reads the order") << Heard::dealsSortName;
        QTest::newRow("Top Charts: Category reads the category") << Heard::chartsCategoryName;
        QTest::newRow("developer page: Sort reads the order") << Heard::developerSortName;
        QTest::newRow("Search: a result reads its price and In My Apps") << Heard::searchRows;
        QTest::newRow("Watchlist: a card reads its price, drop and In My Apps") << Heard::watchlistRows;
        QTest::newRow("Deals: a deal reads its prices and cut") << Heard::dealsRows;
        QTest::newRow("Saved Searches: a row reads its detail") << Heard::savedSearchRows;
        QTest::newRow("app page: the developer link keeps its &") << Heard::developerLinkName;
        QTest::newRow("app page: In My Apps is text, not a button") << Heard::ownedMark;
        QTest::newRow("app page: the stars read their failure") << Heard::ratingFailure;
        QTest::newRow("sidebar: the Compare count reads as a sentence") << Heard::compareBadge;
        QTest::newRow("sidebar: no cell reads empty") << Heard::sidebarCells;
        QTest::newRow("Deals: the field is read, its magnifier left out") << Heard::dealsMagnifier;
        QTest::newRow("History: the field is read, its magnifier left out") << Heard::historyMagnifier;
        QTest::newRow("My Apps: the field is read, its magnifier left out") << Heard::myAppsMagnifier;
        QTest::newRow("app page: dots and chevron are left out") << Heard::headerDecoration;
        QTest::newRow("Settings: the colour keys are left out") << Heard::activityDots;
        QTest::newRow("the main window is named") << Heard::mainWindowName;
        QTest::newRow("Settings is a window") << Heard::settingsWindow;
        QTest::newRow("the storefront menu opens on the storefront in use") << Heard::storefrontMenu;
        QTest::newRow("My Apps: a row reads its seller, state, version and source") << Heard::myAppsRows;
        QTest::newRow("Compare: a column title keeps its &") << Heard::compareColumnTitle;
        QTest::newRow("Collections: Toggle on a collection shows it") << Heard::collectionRowToggle;
    }

    void eachPartReadsWhatItShows()
    {
        QFETCH(Heard, heard);
        // The application is built anew for every row, so a scene can count on the library holding
        // just what it puts there.
        start();
        const QString fault = check(heard);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
};

KORVANE_QTEST_MAIN(AccessibilityTreeTest)
#include "AccessibilityTreeTest.moc"
