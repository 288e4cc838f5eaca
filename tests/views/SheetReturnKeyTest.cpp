// Return in a sheet or prompt, opened as the pages open them: after any number of Tabs, Return or Space
// on a focused button presses that button, Return on a result row of Add Apps adds its app (and, once
// added or just acted on, presses Done), and Return anywhere else presses the sheet's default button.
#include "app/CollectionsLibrary.h"
#include "components/AppStyle.h"
#include "components/ControlKeys.h"
#include "components/HistoryDetailSheet.h"
#include "components/LinkButton.h"
#include "components/SheetPresenter.h"
#include "models/AppCollection.h"
#include "models/PricePoint.h"
#include "models/SavedSearch.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "support/AppRecord.h"
#include "support/DesktopPalettes.h"
#include "support/FakeStore.h"
#include "support/MenuActions.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/TabWalk.h"
#include "views/collections/AddAppsModel.h"
#include "views/collections/AddAppsRowDelegate.h"
#include "views/collections/AddAppsSheet.h"
#include "views/collections/CollectionNameDialog.h"
#include "views/collections/CollectionsPage.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/sections/PriceHistorySection.h"
#include "views/search/SearchField.h"
#include "views/search/SearchPage.h"
#include "views/shell/Destinations.h"
#include "views/shell/Page.h"
#include "views/watchlist/AlertSettingsSheet.h"
#include "views/watchlist/MoveStorefrontSheet.h"
#include "views/watchlist/WatchCardDelegate.h"
#include "views/watchlist/WatchlistModel.h"
#include "views/watchlist/WatchlistPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>
#include <memory>

using namespace korvane;

namespace {

// What a case left behind: the push button that was pressed (its text), and what the field held
// when Return was pressed.
struct Pressed
{
    // Compared as text with the list of buttons whose clicked signal fired, so it has to match the
    // button's text to the letter.
    QString button;
    // outcomeFault looks for this text in the store: as a name for a collection or saved search,
    // as a number for a price target.
    QString field;
};

// The sheet given the keyboard, as the window manager gives it to a window that opens.
bool isActive(QWidget* sheet)
{
    // Activation is asked for once the sheet is visible; a sheet that does not show within the
    // wait gives false instead of hanging the case.
    if (!QTest::qWaitFor([sheet] { return sheet->isVisible(); })) {
        return false;
    }
    // QApplication::focusWidget() is null while no window of the application is active, and the
    // tests send their keys to that widget. The request is not enough, so the next line waits
    // until the sheet really is the active window.
    sheet->activateWindow();
    const bool active = QTest::qWaitFor([sheet] { return QApplication::activeWindow() == sheet; });
    return active;
}

// The sheets and prompts with a default button, as their pages open them.
void addSheetRows()
{
    // The sheet's text is a key, not just a label: openSheet, showPageOf and outcomeFault compare
    // it word for word, so a name changed here has to change there too. The tests that walk the
    // Tab chain fetch this column and leave defaultButton unread.
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("defaultButton");
    QTest::newRow("new collection") << "New Collection"
                                    << "Create";
    QTest::newRow("save search") << "Save Search"
                                 << "Save";
    QTest::newRow("configure alerts") << "Configure Alerts"
                                      << "Done";
    QTest::newRow("move to storefront") << "Move to Storefront"
                                        << "Move";
    QTest::newRow("add apps") << "Add Apps"
                              << "Done";
    // Shares the "Add Apps" prefix with the row above, so the same page and the same opening steps
    // serve both. The ending "with results" makes openSheet wait for the search to list something
    // before it returns.
    QTest::newRow("add apps with results") << "Add Apps with results"
                                           << "Done";
    QTest::newRow("price history") << "Price History"
                                   << "Done";
}

// A control of a sheet that Return presses or opens itself, as Space does, rather than the sheet's
// default: a button of any kind but a push button (the dialog's own rule), a check box or a radio
// button, and the add-apps sheet's result row.
bool takesReturnItself(const QWidget& focus)
{
    // The result list is no button, so it is known by its object name. The cast below is unchecked
    // and relies on that name being given to a QListView.
    if (focus.objectName() == QLatin1String("addAppsResults")) {
        // A row already added takes no Return: it presses Done.
        const QModelIndex current = static_cast<const QListView&>(focus).currentIndex();
        // With no current row the index is invalid and the answer is false, so Return on the list
        // is then expected to press the default button.
        return current.isValid() && !current.data(AddAppsModel::IsAddedRole).toBool();
    }
    // A tool button gives true. A push button, a check box and a radio button give false, and so
    // does whatever is no button at all, such as a line edit or a combo box: for those Return has
    // to end in a press of a push button.
    return qobject_cast<const QAbstractButton*>(&focus) != nullptr &&
           qobject_cast<const QPushButton*>(&focus) == nullptr && qobject_cast<const QCheckBox*>(&focus) == nullptr &&
           qobject_cast<const QRadioButton*>(&focus) == nullptr;
}

// Used for failure messages, where the focus may be missing altogether, so null is accepted.
QString focusName(const QWidget* focus)
{
    if (focus == nullptr) {
        return QStringLiteral("nothing");
    }
    // A tool button reading Mac comes out as its class name followed by “Mac”; a button without
    // text falls through to the class name alone.
    if (const auto* button = qobject_cast<const QAbstractButton*>(focus);
        button != nullptr && !button->text().isEmpty()) {
        return QStringLiteral("%1 \u201C%2\u201D")
            .arg(QString::fromLatin1(focus->metaObject()->className()), button->text());
    }
    return QString::fromLatin1(focus->metaObject()->className());
}

} // namespace

// A case runs in three steps. showPageOf puts the page into m_page with the data its sheet needs,
// openSheet opens the sheet from that page and leaves the keyboard in it, and outcomeFault
// compares the store, the clipboard or the sheet itself with what the pressed button promises. The
// page has to be there before openSheet, which casts m_page to the page type that goes with the
// sheet's name. Sheets are held in a QPointer, since a closed one may delete itself while the test
// still refers to it.
class SheetReturnKeyTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::FakeStore> m_web;
    // Pages are made from this harness's context, so it has to outlive m_page.
    std::unique_ptr<test::PageHarness> m_harness;
    // One page at a time. The sheets are looked up as its children, so openSheet and fromRowMenu
    // depend on which page is here.
    std::unique_ptr<QWidget> m_page;
    // Where the open move sheet was told to move the entry.
    std::string m_moveTarget;

    // The tests fetch through this anew on every poll, so that a wait sees what the page has
    // written meanwhile.
    ModelContext& mainContext() { return m_harness->store->mainContext(); }

    // Makes the page and replaces the one before. The reference returned is good until m_page is
    // next reset.
    QWidget& showPage(SidebarItem item)
    {
        m_page.reset(Destinations::standard().row(item).makePage(*m_harness->context));
        m_page->resize(1000, 700);
        m_page->show();
        // A page that did not become active is no failure here: isActive asks again for the sheet
        // itself, which is the window the keys go to.
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(m_page.get(), korvane::test::kUnhurriedWaitMs);
        return *m_page;
    }

    // The id 7 is the one in the /lookup reply that init sets up, so a move to another storefront
    // finds this app there.
    void watchNotes(std::optional<double> target)
    {
        WatchedApp row(test::appRecord(7, "Notes", 4.99), Platform::iphone, "us");
        row.targetPrice = target;
        mainContext().insert(row);
        mainContext().save();
    }

    // The watchlist row's menu, as its button opens it, then the named item.
    QDialog* fromRowMenu(const QString& item)
    {
        // Needs the watchlist page in m_page and at least one watched entry, as the cast is
        // unchecked and front() is undefined on an empty list. showPageOf sees to both.
        auto& page = static_cast<WatchlistPage&>(*m_page);
        // The row as stored: a move of the round before has reached the list.
        const std::string stored = mainContext().fetch<WatchedApp>().front().country;
        // The row count alone would not do: there is one row both before and after a move. After a
        // round that moved the entry from us to de, the wait lasts until the list shows de as
        // well.
        if (!QTest::qWaitFor([&page, &stored] {
                return page.model().rowCount() == 1 && page.model().watched().front().country == stored;
            })) {
            return nullptr;
        }
        // The delegate works out where the menu button lies within the row's rectangle. visualRect
        // is in viewport coordinates, so the click goes to the viewport and not to the list.
        const QRect row = page.list().visualRect(page.model().index(0));
        QTest::mouseClick(page.list().viewport(), Qt::LeftButton, {}, WatchCardDelegate::menuButtonRect(row).center());
        QMenu* menu = nullptr;
        // The assignment inside the condition is meant: the wait ends as soon as a menu is found,
        // and leaves it in the variable. Only direct children of the page count, so a menu deeper
        // in the page is not mistaken for the row's.
        if (!QTest::qWaitFor([&] { return (menu = page.findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly)); })) {
            return nullptr;
        }
        // Triggering an action from code does not close its menu as a click would, so the menu is
        // closed by hand; left open, the popup would keep taking the keys meant for the sheet.
        test::actionNamed(*menu, item)->trigger();
        menu->close();
        // Looked for without a wait, so the sheet has to exist by the time trigger() returns. A
        // closed sheet still waiting for its deletion could be found here instead, which is why
        // the tests deliver deferred deletions between two openings.
        return page.findChild<QDialog*>();
    }

    /// The sheet a case opens, as its page opens it, with the keyboard where a user has it before the
    /// Tabs: in the field after typing `typed`, or on the control chosen.
    QDialog* openSheet(const QString& sheet, int round)
    {
        // The round makes each text its own: round 0 types "Mine 0" and round 3 "Mine 3", so a
        // name stored by an earlier round cannot satisfy the check of a later one.
        const QString typed = QStringLiteral("Mine %1").arg(round);
        if (sheet == QLatin1String("New Collection")) {
            auto& page = static_cast<CollectionsPage&>(*m_page);
            page.newCollectionButton().click();
            CollectionNameDialog* prompt = page.namePrompt();
            // A prompt that opened but did not become active is still returned, without the typed
            // text; the caller then finds out where the keyboard is. The price history is the
            // exception, giving null in that case.
            if (prompt != nullptr && isActive(prompt)) {
                QTest::keyClicks(&prompt->nameField(), typed);
            }
            return prompt;
        }
        if (sheet == QLatin1String("Save Search")) {
            auto& page = static_cast<SearchPage&>(*m_page);
            // Connected before the click, because the prompt is read from the signal's first
            // argument right after it.
            QSignalSpy shown(&page, &SearchPage::savePromptShown);
            page.saveButton()->click();
            auto* prompt = shown.isEmpty() ? nullptr : shown.first().first().value<QDialog*>();
            if (prompt != nullptr && isActive(prompt)) {
                auto* field = prompt->findChild<QLineEdit*>();
                // Typing then replaces whatever name the prompt opened with.
                field->selectAll();
                QTest::keyClicks(field, typed);
            }
            return prompt;
        }
        if (sheet == QLatin1String("Configure Alerts")) {
            QDialog* alerts = fromRowMenu(QStringLiteral("Configure Alerts…"));
            if (alerts != nullptr && isActive(alerts)) {
                auto* target = alerts->findChild<QLineEdit*>(QStringLiteral("targetPrice"));
                target->setFocus(Qt::OtherFocusReason);
                target->selectAll();
                // Round 0 types 2.10, round 1 types 2.11 and round 12 types 2.22. Adding 10 keeps
                // two decimals, and each value differs from the last, so a target left from the
                // round before does not pass as saved.
                QTest::keyClicks(target, QStringLiteral("2.%1").arg(10 + round));
            }
            return alerts;
        }
        if (sheet == QLatin1String("Move to Storefront")) {
            QDialog* move = fromRowMenu(QStringLiteral("Move to Storefront…"));
            if (move != nullptr && isActive(move)) {
                auto* picker = move->findChild<QComboBox*>(QStringLiteral("storefrontPicker"));
                // The target is the storefront the entry is not in: an entry in us goes to de, and
                // after that move the next round sends it back to us. It is kept in the member
                // because the sheet may be gone when outcomeFault needs it.
                m_moveTarget = mainContext().fetch<WatchedApp>().front().country == "de" ? "us" : "de";
                picker->setFocus(Qt::OtherFocusReason);
                // Chosen by the storefront's code stored with the item, so the wording or order of
                // the list does not matter.
                picker->setCurrentIndex(picker->findData(QString::fromStdString(m_moveTarget)));
            }
            return move;
        }
        if (sheet.startsWith(QLatin1String("Add Apps"))) {
            auto& page = static_cast<CollectionsPage&>(*m_page);
            page.addAppButton().click();
            QDialog* shown = page.addAppsSheet().dialog();
            if (shown != nullptr && isActive(shown)) {
                QTest::keyClicks(shown->findChild<AddAppsSheet*>()->searchField().lineEdit(), QStringLiteral("sk"));
                // Straight after the typing the search has not run; or once its results show.
                if (sheet.endsWith(QLatin1String("with results"))) {
                    auto* results = shown->findChild<QListView*>(QStringLiteral("addAppsResults"));
                    // The outcome of the wait is dropped and the sheet is returned either way. A
                    // test that depends on rows being there has to check the row count itself.
                    [[maybe_unused]] const bool listed =
                        QTest::qWaitFor([results] { return results->isVisible() && results->model()->rowCount() > 0; });
                }
            }
            return shown;
        }
        if (sheet == QLatin1String("Price History")) {
            m_page->findChild<LinkButton*>(QStringLiteral("viewPriceDetails"))->click();
            auto* history = m_page->findChild<HistoryDetailSheet*>();
            // There is nothing to type here, so the keyboard stays where the sheet put it.
            return history != nullptr && isActive(history) ? history : nullptr;
        }
        // A name that no branch knows ends up here, and the callers report it as a sheet that did
        // not open.
        return nullptr;
    }

    /// The sheet's own page, with what its sheet works on.
    void showPageOf(const QString& sheet)
    {
        if (sheet == QLatin1String("New Collection")) {
            showPage(SidebarItem::collections);
            // The prompt is opened from this page next, so the stored collections are loaded
            // first. A QTRY_VERIFY that fails here returns from this helper alone and the calling
            // test runs on, unless it asks whether the test has failed.
            QTRY_VERIFY(m_harness->context->collections.isLoaded());
        } else if (sheet.startsWith(QLatin1String("Add Apps"))) {
            // Created when there is none yet, so a second call in the same test, as for the dark
            // palette, goes on with the collection of the first.
            if (mainContext().fetch<AppCollection>().empty()) {
                m_harness->context->collections.create("Tools", std::nullopt, [](const AppCollection&) {});
            }
            showPage(SidebarItem::collections);
            auto& page = static_cast<CollectionsPage&>(*m_page);
            // openSheet clicks the page's add button straight after this, so the page has to be
            // showing a collection by then.
            QTRY_VERIFY(page.shownCollection() != nullptr);
        } else if (sheet == QLatin1String("Save Search")) {
            auto& page = static_cast<SearchPage&>(showPage(SidebarItem::search));
            QTest::keyClicks(page.searchField().lineEdit(), QStringLiteral("notes"));
            // click() does nothing on a disabled button, so the prompt could not open before the
            // typed term has enabled Save.
            QTRY_VERIFY(page.saveButton()->isEnabled());
        } else if (sheet == QLatin1String("Configure Alerts") || sheet == QLatin1String("Move to Storefront")) {
            // One entry, the second time the page opens as the first.
            if (mainContext().fetch<WatchedApp>().empty()) {
                // The starting target of 3.0 differs from what the rounds type, such as 2.10 or
                // 1.11, so a sheet that saved nothing is noticed.
                watchNotes(3.0);
            }
            showPage(SidebarItem::watchlist);
        } else if (sheet == QLatin1String("Price History")) {
            // The section as an app's page holds it, with two prices recorded.
            auto* state = new AppDetailState(test::appRecord(5, "Weather", 2.99), "us", Platform::iphone,
                                             m_harness->context->appState, this);
            // m_page takes this widget over below and the section goes with it as its child. The
            // state is a child of the test object instead, so it outlives the section that refers
            // to it.
            auto* page = new QWidget;
            auto* section = new PriceHistorySection(*state, page);
            page->resize(700, 500);
            section->resize(700, 500);
            // Given after the section was built, so the section has to pick the prices up from the
            // state's change. The wait at the end is for the link that the sheet is opened with.
            state->setPriceHistory({PricePointData{parseIso8601("2026-01-01T12:00:00Z").value(), 4.99},
                                    PricePointData{parseIso8601("2026-02-01T12:00:00Z").value(), 2.99}},
                                   {});
            m_page.reset(page);
            m_page->show();
            QVERIFY(QTest::qWaitForWindowActive(m_page.get(), korvane::test::kUnhurriedWaitMs));
            QTRY_VERIFY(m_page->findChild<LinkButton*>(QStringLiteral("viewPriceDetails")) != nullptr);
        }
    }

    /// Empty when what the case pressed did what that button says; else what went wrong. The sheet
    /// may delete itself once it closes: it is held by a guard that goes null then.
    QString outcomeFault(const QString& sheet, const Pressed& pressed, const QPointer<QDialog>& dialog)
    {
        // Read once, on entry. That suits the sheets that close within the key press; the move,
        // which has to ask the store first, waits for its closing separately below.
        const bool closed = dialog == nullptr || !dialog->isVisible();
        if (sheet == QLatin1String("New Collection") || sheet == QLatin1String("Save Search")) {
            if (!closed) {
                return QStringLiteral("the prompt stays open");
            }
            // Spaces around the typed name are not expected in the store: "Mine 2 " is looked for
            // as "Mine 2".
            const std::string name = pressed.field.trimmed().toStdString();
            const auto stored = [&] {
                if (sheet == QLatin1String("Save Search")) {
                    const auto searches = mainContext().fetch<SavedSearch>();
                    // A search among all of them, because the names of earlier rounds are still
                    // stored beside this one.
                    return std::any_of(searches.begin(), searches.end(),
                                       [&](const SavedSearch& search) { return search.name == name; });
                }
                const auto collections = mainContext().fetch<AppCollection>();
                return std::any_of(collections.begin(), collections.end(),
                                   [&](const AppCollection& collection) { return collection.name == name; });
            };
            // For Cancel it is enough that the prompt closed; the store is not looked at.
            if (pressed.button == QLatin1String("Cancel")) {
                return QString();
            }
            if (!QTest::qWaitFor(stored)) {
                return QStringLiteral("nothing named \u201C%1\u201D was stored").arg(pressed.field);
            }
            return QString();
        }
        if (sheet == QLatin1String("Configure Alerts")) {
            if (!closed) {
                return QStringLiteral("the sheet stays open");
            }
            const double typed = pressed.field.toDouble();
            // There is no separate case for Cancel: whichever button was pressed, the field's
            // value has to reach the entry.
            if (!QTest::qWaitFor([&] { return mainContext().fetch<WatchedApp>().front().targetPrice == typed; })) {
                return QStringLiteral("the target %1 was not saved").arg(pressed.field);
            }
            return QString();
        }
        if (sheet == QLatin1String("Move to Storefront")) {
            if (pressed.button == QLatin1String("Cancel")) {
                return closed ? QString() : QStringLiteral("the sheet stays open");
            }
            const std::string target = m_moveTarget;
            // First the entry has to change its country, then the sheet has to go. Both are waited
            // for, since the move depends on a reply that arrives after the key press.
            if (!QTest::qWaitFor([&] { return mainContext().fetch<WatchedApp>().front().country == target; })) {
                return QStringLiteral("the entry was not moved to %1").arg(QString::fromStdString(target));
            }
            return QTest::qWaitFor([&] { return dialog == nullptr || !dialog->isVisible(); })
                       ? QString()
                       : QStringLiteral("the sheet stays open after the move");
        }
        // Copy is the one press that has to leave the sheet open. The text must begin with the
        // heading Date and a tab. The sheet is then closed here, so the next round can open a new
        // one.
        if (sheet == QLatin1String("Price History") && pressed.button == QLatin1String("Copy")) {
            if (closed) {
                return QStringLiteral("Copy closed the sheet");
            }
            if (!QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Date\t"))) {
                return QStringLiteral("Copy put no rows on the clipboard");
            }
            dialog->reject();
            return QString();
        }
        // Reached by both Add Apps cases and by the price history's Done, for which closing is the
        // whole outcome.
        return closed ? QString() : QStringLiteral("the sheet stays open");
    }

private slots:

    // Return on a focused control as the application takes it.
    void initTestCase() { ControlKeys::install(); }

    void init()
    {
        // The /search reply lists one app, Sketch with the id 101, so the add-apps list has a
        // single row to act on. The /lookup reply holds Notes under the id 7, the same as the
        // entry made by watchNotes.
        m_web = std::make_unique<test::FakeStore>();
        m_web->answer("/search", test::FakeReply::json(R"({"resultCount":1,"results":[{"trackId":101,"trackName":)"
                                                       R"("Sketch","kind":"software","price":0,"currency":"USD"}]})"));
        m_web->answer("/lookup", test::FakeReply::json(R"({"resultCount":1,"results":[{"trackId":7,"trackName":)"
                                                       R"("Notes","price":2.99,"currency":"EUR"}]})"));
        test::PageHarness::useStoreAt(m_web->baseUrl());
        m_harness = test::PageHarness::fresh("sheet-keys");
        // Matches the storefront "us" that the tests use when they add an app or ask whether a
        // collection contains it.
        m_harness->state->setCountry("us");
        // Text left by an earlier case could otherwise pass for the rows that Copy should have put
        // there.
        QGuiApplication::clipboard()->clear();
    }

    void cleanup()
    {
        // The page goes before the harness whose context it was made from, and the fake store
        // last, as the harness was set up with its address.
        m_page.reset();
        m_harness.reset();
        m_web.reset();
    }

    void everyStopOfASheetShowsWhereTheKeyboardIs_data() { addSheetRows(); }

    // Tab round the sheet as it opens, in the application's style over the desktop's, light and dark:
    // each stop shows a mark of 3:1 and the stops follow the order they are drawn in.
    void everyStopOfASheetShowsWhereTheKeyboardIs()
    {
        QFETCH(QString, sheet);
        // The name is kept rather than the style object, because setStyle deletes the style it
        // replaces. The guard puts the old style back even when a failing check leaves the test
        // early.
        const QString found = QApplication::style()->name();
        const auto restoreStyle = qScopeGuard([&found] { QApplication::setStyle(found); });
        AppStyle::install();
        for (const bool dark : {false, true}) {
            // Set before the page is made, so that page and sheet are built in this palette. The
            // page is dropped at the end of the pass for the same reason: the dark pass needs a
            // new one.
            const test::ApplicationPaletteScope palette(test::desktopPalette(dark));
            showPageOf(sheet);
            QPointer<QDialog> dialog = openSheet(sheet, 0);
            QVERIFY2(dialog != nullptr, qPrintable(sheet + " did not open"));
            const std::vector<test::TabStop> stops = test::walkTabChain(*dialog);
            const QString look = dark ? QStringLiteral("dark: ") : QStringLiteral("light: ");
            // The two checks below look for faults among the stops, so a walk that met none would
            // pass them without having shown anything.
            QVERIFY2(stops.size() >= 2, qPrintable(look + "the sheet has fewer than two stops"));
            const QStringList faint = test::faintStops(stops);
            QVERIFY2(faint.isEmpty(), qPrintable(look + faint.join(QStringLiteral("; "))));
            const QStringList back = test::stepsAgainstDrawnOrder(stops);
            QVERIFY2(back.isEmpty(),
                     qPrintable(look + "Tab goes back against the drawn order: " + back.join(QStringLiteral("; "))));
            dialog->reject();
            QTRY_VERIFY(dialog == nullptr || !dialog->isVisible());
            // Carries out a deleteLater that is still pending, so that the next openSheet does not
            // find the closed sheet among the page's children.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            m_page.reset();
        }
    }

    void tabGoesRoundASheetAlone_data() { addSheetRows(); }

    // Tab round the sheet, then Shift+Tab: each goes round the sheet's own controls, every one of
    // them, and back to where it started; Escape then closes the sheet.
    void tabGoesRoundASheetAlone()
    {
        QFETCH(QString, sheet);
        showPageOf(sheet);
        QPointer<QDialog> dialog = openSheet(sheet, 0);
        QVERIFY2(dialog != nullptr, qPrintable(sheet + " did not open"));
        // Listed before the walk, as the measure for both directions: whatever is drawn as a
        // control has to turn up among the stops.
        const std::vector<QWidget*> drawn = test::drawnControls(*dialog);
        QStringList faults;
        // Faults are gathered over both directions and reported together, so one run shows what is
        // wrong with Tab and with Shift+Tab.
        for (const bool backwards : {false, true}) {
            const QString way = backwards ? QStringLiteral("Shift+Tab: ") : QStringLiteral("Tab: ");
            const test::TabRound round = test::walkTabRound(*dialog, backwards);
            for (const QString& fault : round.faults) {
                faults << way + fault;
            }
            const QStringList left = test::controlsLeftOut(drawn, round.stops);
            if (!left.isEmpty()) {
                QStringList met;
                for (const test::TabStop& stop : round.stops) {
                    // A control may have been destroyed since the walk passed it; its stop then
                    // holds null.
                    met << (stop.control != nullptr ? test::controlName(*stop.control) : QStringLiteral("deleted"));
                }
                faults << way + QStringLiteral("no stop on %1 (its stops: %2)")
                                    .arg(left.join(QStringLiteral(", ")), met.join(QStringLiteral(", ")));
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n   "))));
        // Sent to the focused control and not to the dialog, so the key has to find its way up to
        // the sheet as a real one does.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY2(dialog == nullptr || !dialog->isVisible(), "Escape left the sheet open");
    }

    void returnPressesTheFocusedButtonOrElseTheDefault_data() { addSheetRows(); }

    // The sheet opens afresh for each number of Tabs, from none to once round its chain and one
    // more; where the Tabs end in a field, the user types again before Return.
    void returnPressesTheFocusedButtonOrElseTheDefault()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, defaultButton);
        showPageOf(sheet);
        // A failed check inside showPageOf returned from that helper only; without this the test
        // would go on with a page that is not ready.
        if (QTest::currentTestFailed()) {
            return;
        }
        // Minus one means the length is not known yet. With three stops, the round with 3 Tabs
        // lands on the start again and sets it to 3; the loop then runs the round with 4 Tabs and
        // ends, five openings in all.
        int chainLength = -1;
        for (int tabs = 0; chainLength < 0 || tabs <= chainLength + 1; ++tabs) {
            QPointer<QDialog> dialog = openSheet(sheet, tabs);
            QVERIFY2(dialog != nullptr, qPrintable(QStringLiteral("%1 did not open").arg(sheet)));
            // Where openSheet left the keyboard. It has to be inside the sheet, or the Tabs would
            // walk the page behind it.
            QWidget* start = QApplication::focusWidget();
            QVERIFY2(
                start != nullptr && dialog->isAncestorOf(start),
                qPrintable(QStringLiteral("%1, round %2: the keyboard is on %3 in %4, not in the sheet")
                               .arg(sheet)
                               .arg(tabs)
                               .arg(focusName(start), start != nullptr ? start->window()->objectName() : QString())));
            for (int pressed = 0; pressed < tabs; ++pressed) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                // The first return to the start is the one that counts; in the longer round after
                // it the length is already set and stays.
                if (chainLength < 0 && QApplication::focusWidget() == start) {
                    chainLength = pressed + 1;
                }
            }
            QWidget* focus = QApplication::focusWidget();
            const QString where = QStringLiteral("%1 after %2 Tabs, on %3").arg(sheet).arg(tabs).arg(focusName(focus));
            QVERIFY2(focus != nullptr && dialog->isAncestorOf(focus),
                     qPrintable(where + ": the keyboard left the sheet"));
            // Such a control presses no push button, so the checks below do not fit it. Here the
            // sheet just has to survive the key, and the round ends by closing it.
            if (takesReturnItself(*focus)) {
                // What it does is checked by returnPressesAFocusedRowOrToolButtonOfTheSheet.
                QTest::keyClick(focus, Qt::Key_Return);
                QVERIFY2(dialog != nullptr && dialog->isVisible(), qPrintable(where + ": Return closed the sheet"));
                dialog->reject();
                QTRY_VERIFY(dialog == nullptr || !dialog->isVisible());
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                continue;
            }
            auto* field = qobject_cast<QLineEdit*>(focus);
            // Tab into a line edit selects its text, so the typing replaces it. After 2 Tabs the
            // alerts field holds 1.12, where openSheet had typed 2.12, so the saved value shows
            // which of the two was taken.
            if (field != nullptr && tabs > 0) {
                QTest::keyClicks(field, sheet == QLatin1String("Configure Alerts")
                                            ? QStringLiteral("1.%1").arg(10 + tabs)
                                            : QStringLiteral("AfterTab %1").arg(tabs));
            }
            // When the Tabs ended on something other than a field, the text that openSheet typed
            // is what has to be stored.
            if (field == nullptr) {
                field = dialog->findChild<QLineEdit*>(
                    sheet == QLatin1String("Configure Alerts") ? QStringLiteral("targetPrice") : QString());
            }
            auto* button = qobject_cast<QPushButton*>(focus);
            // Put together before the key is sent, since the press may close and delete the sheet
            // with its button and field. A focused push button is expected to be pressed itself;
            // anything else leads to the default.
            const Pressed expected{button != nullptr ? button->text() : defaultButton,
                                   field != nullptr ? field->text() : QString()};
            std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> clicks;
            // Every push button is watched, not just the expected one, so a press that reaches a
            // second button is seen too. The texts are copied because the buttons may be gone when
            // the list is read.
            for (QPushButton* each : dialog->findChildren<QPushButton*>()) {
                clicks.emplace_back(each->text(), std::make_unique<QSignalSpy>(each, &QAbstractButton::clicked));
            }

            // On a focused button Space presses it as Return does: the two take turns.
            const Qt::Key key = button != nullptr && tabs % 2 == 1 ? Qt::Key_Space : Qt::Key_Return;
            QTest::keyClick(focus, key);

            QStringList clicked;
            for (const auto& [text, spy] : clicks) {
                if (!spy->isEmpty()) {
                    clicked << text;
                }
            }
            // The list has to hold exactly the one text: no button pressed, another one, or two at
            // once fail alike.
            QVERIFY2(
                clicked == QStringList{expected.button},
                qPrintable(QStringLiteral("%1: %2 pressed %3, not \u201C%4\u201D")
                               .arg(where, key == Qt::Key_Space ? QStringLiteral("Space") : QStringLiteral("Return"),
                                    clicked.isEmpty() ? QStringLiteral("nothing") : clicked.join(u", "),
                                    expected.button)));
            // A clicked signal shows that the button was pressed, not that it worked, so the
            // effect is checked separately.
            const QString fault = outcomeFault(sheet, expected, dialog);
            QVERIFY2(fault.isEmpty(), qPrintable(where + ": " + fault));
            if (dialog != nullptr && dialog->isVisible()) {
                dialog->reject();
            }
            QTRY_VERIFY(dialog == nullptr || !dialog->isVisible());
            // A sheet that closed goes once the event loop runs on; its page opens the next one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QVERIFY2(chainLength > 0, "Tab never came back to where it started");
    }

    void returnPressesAFocusedRowOrToolButtonOfTheSheet_data()
    {
        // The control is either the object name of the result list or the text on a tool button;
        // the test tries both. Three keys for two controls give six rows.
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Space)}) {
            const char* name = key == Qt::Key_Return ? "Return" : key == Qt::Key_Enter ? "Enter" : "Space";
            QTest::addRow("add apps, a result row, %s", name) << "addAppsResults" << key;
            QTest::addRow("add apps, the platform Mac, %s", name) << "Mac" << key;
        }
    }

    // Tab from the field of the add-apps sheet, its results shown, to a result row (its "Add" showing)
    // or a tool button, then Return, Enter or Space: the row's app is added, or the button pressed, and
    // the sheet stays open.
    void returnPressesAFocusedRowOrToolButtonOfTheSheet()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        showPageOf(QStringLiteral("Add Apps"));
        QPointer<QDialog> dialog = openSheet(QStringLiteral("Add Apps with results"), 0);
        QVERIFY2(dialog != nullptr, "the sheet did not open");
        QPointer<AddAppsSheet> sheet = dialog->findChild<AddAppsSheet*>();
        // openSheet returns the sheet even when no results came, so the rows are checked here.
        QVERIFY(sheet != nullptr && sheet->model().rowCount() > 0);
        // Null is no match, so the Tab loop below can ask about a missing focus widget.
        const auto named = [&control](const QWidget* widget) {
            const auto* button = qobject_cast<const QAbstractButton*>(widget);
            return widget != nullptr &&
                   (widget->objectName() == control || (button != nullptr && button->text() == control));
        };
        // The limit of 20 ends the walk when the control is not in the chain; the check after it
        // then names the control.
        for (int presses = 0; presses < 20 && !named(QApplication::focusWidget()); ++presses) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(named(focus), qPrintable(control + " is no stop of the sheet's Tab chain"));
        // Nothing is added at the start, so a count of 1 afterwards comes from the key.
        QCOMPARE(sheet->addedCount(), 0);
        QSignalSpy done(&sheet->doneButton(), &QAbstractButton::clicked);

        // Key_Enter is the key of the number pad, and a real press of it carries the keypad
        // modifier.
        QTest::keyClick(focus, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

        QVERIFY2(done.isEmpty(), "Done was pressed");
        QVERIFY2(sheet != nullptr && dialog != nullptr && dialog->isVisible(), "the sheet closed");
        // The list and the tool button have different effects to look for: one app added, or the
        // search switched to the Mac platform. Both are waited for.
        if (control == QLatin1String("addAppsResults")) {
            QTRY_VERIFY2(sheet != nullptr && sheet->addedCount() == 1, "the row's app was not added");
        } else {
            QTRY_VERIFY2(sheet != nullptr && sheet->search().platform() == Platform::mac, "Mac was not chosen");
        }
        dialog->reject();
        QTRY_VERIFY(dialog == nullptr || !dialog->isVisible());
    }

    void returnNeverTakesBackWhatTheUserDid_data()
    {
        // addedBefore is the state stored before the sheet opens, addedAfter the state the act
        // should leave and the last Return should keep. A click on Add turns false into true, a
        // click on Added turns true into false, and "none" leaves it alone.
        QTest::addColumn<QString>("destination");
        QTest::addColumn<bool>("addedBefore");
        QTest::addColumn<QString>("act");
        QTest::addColumn<bool>("addedAfter");
        QTest::newRow("watchlist, the row's Add clicked") << "watchlist" << false << "click" << true;
        QTest::newRow("collection, the row's Added clicked") << "collection" << true << "click" << false;
        QTest::newRow("watchlist, the row's Added clicked") << "watchlist" << true << "click" << false;
        QTest::newRow("collection, Space on the row took the app out") << "collection" << true << "space" << false;
        QTest::newRow("collection, Return on the row added the app") << "collection" << false << "return" << true;
        QTest::newRow("watchlist, the keyboard on a row already added") << "watchlist" << true << "none" << true;
    }

    // Search in the Add Apps sheet, act on Sketch's row (its button clicked, Space or Return on it, or
    // the keyboard brought to it), then Return: the sheet's Done is pressed and the app stays as the
    // act left it. Return never takes back what the user just did, and never removes.
    void returnNeverTakesBackWhatTheUserDid()
    {
        QFETCH(QString, destination);
        QFETCH(bool, addedBefore);
        QFETCH(QString, act);
        QFETCH(bool, addedAfter);
        const bool watchlist = destination == QLatin1String("watchlist");
        // The same id 101 as in the /search reply, so that the result row stands for the app
        // stored beforehand.
        const ITunesApp sketch = test::appRecord(101, "Sketch");
        if (watchlist) {
            if (addedBefore) {
                // Stored before the page is shown, so the page starts out with the entry.
                WatchedApp watched(sketch, Platform::iphone, "us");
                mainContext().insert(watched);
                mainContext().save();
            }
            showPage(SidebarItem::watchlist);
        } else {
            showPageOf(QStringLiteral("Add Apps"));
            if (addedBefore) {
                CollectionsLibrary& collections = m_harness->context->collections;
                // front() is the collection that showPageOf made sure of. The write is waited for,
                // so the sheet opens on a collection that already holds the app.
                collections.add(mainContext().fetch<AppCollection>().front().id, sketch, Platform::iphone, "us");
                collections.waitForWrites();
            }
        }
        // From here on the two destinations are handled alike, as both pages hand out a presenter
        // for the same kind of sheet.
        SheetPresenter& presenter = watchlist ? static_cast<WatchlistPage&>(*m_page).addAppsSheet()
                                              : static_cast<CollectionsPage&>(*m_page).addAppsSheet();
        if (watchlist) {
            static_cast<WatchlistPage&>(*m_page).addAppButton().click();
        } else {
            static_cast<CollectionsPage&>(*m_page).addAppButton().click();
        }
        QPointer<QDialog> dialog = presenter.dialog();
        QVERIFY2(dialog != nullptr && isActive(dialog), "the sheet did not open");
        QPointer<AddAppsSheet> sheet = dialog->findChild<AddAppsSheet*>();
        QTest::keyClicks(sheet->searchField().lineEdit(), QStringLiteral("sk"));
        auto* results = dialog->findChild<QListView*>(QStringLiteral("addAppsResults"));
        QTRY_VERIFY(results->isVisible() && results->model()->rowCount() > 0);
        // A plain index, not a persistent one, so it is read only while the sheet is open and its
        // list keeps its row. After the last Return the store is asked instead.
        const QModelIndex row = results->model()->index(0, 0);
        const auto added = [&row] {
            return row.data(AddAppsModel::IsAddedRole).toBool();
        };
        // The act starts from a row that shows the stored state; otherwise a click meant for Added
        // could land while the row still says Add.
        QTRY_COMPARE(added(), addedBefore);

        if (act == QLatin1String("click")) {
            const QRect rect = results->visualRect(row);
            // The button's rectangle depends on whether the row is added, so the state before the
            // act is passed.
            QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
                              AddAppsRowDelegate::buttonRect(rect, addedBefore).center().toPoint());
        } else {
            for (int presses = 0; presses < 20 && QApplication::focusWidget() != results; ++presses) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            QVERIFY2(QApplication::focusWidget() == results, "Tab never reaches the results");
            // Reaching the list by Tab has to make the first row current, for the keys act on the
            // current row.
            QCOMPARE(results->currentIndex().row(), 0);
            if (act == QLatin1String("space")) {
                QTest::keyClick(results, Qt::Key_Space);
            } else if (act == QLatin1String("return")) {
                QTest::keyClick(results, Qt::Key_Return);
                QVERIFY2(dialog != nullptr && dialog->isVisible(), "Return on a row not added closed the sheet");
            }
        }
        // The act must have taken effect before the last Return is sent, since what that Return
        // does depends on whether the row is added.
        QTRY_COMPARE(added(), addedAfter);
        // Created after the act, so that it counts the last Return alone.
        QSignalSpy done(&sheet->doneButton(), &QAbstractButton::clicked);

        // The focus is left wherever the act put it, which is part of what is tested; if nothing
        // has it, the dialog itself gets the key.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : dialog.data(), Qt::Key_Return);

        QVERIFY2(done.size() == 1, qPrintable(QStringLiteral("Return on %1 did not press Done").arg(focusName(focus))));
        QTRY_VERIFY2(dialog == nullptr || !dialog->isVisible(), "the sheet stays open");
        // Asks the stored data, since the list's model may have gone with the sheet. For the
        // watchlist any entry will do, because Sketch is the only app this test puts there. For a
        // collection, a lookup without a value counts as not contained.
        const auto stored = [&] {
            if (watchlist) {
                return !mainContext().fetch<WatchedApp>().empty();
            }
            return m_harness->context->collections
                .contains(mainContext().fetch<AppCollection>().front().id, sketch.trackId, "us")
                .value_or(false);
        };
        // Both waits come before the read, so that a late write which undoes the act is caught and
        // not missed.
        m_harness->context->collections.waitForWrites();
        m_harness->context->storeWorker.waitForDone();
        QVERIFY2(stored() == addedAfter, addedAfter ? "Return took the app out" : "Return added the app back");
    }
};

KORVANE_QTEST_MAIN(SheetReturnKeyTest)
#include "SheetReturnKeyTest.moc"
