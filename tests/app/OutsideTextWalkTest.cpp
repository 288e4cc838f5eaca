// A walk through every screen of the running application, and the box it raises, with a library and a
// store whose names carry markup, links, pictures, bidirectional overrides, controls and line breaks:
// no text, tool tip, accessible name or title reads the markup, holds such a character, or breaks a
// name of one line.
#include "app/AppState.h"
#include "app/CompareEntry.h"
#include "app/KorvaneApp.h"
#include "app/SharedClients.h"
#include "app/SidebarItem.h"
#include "models/AppCollection.h"
#include "models/CollectionEntry.h"
#include "models/OwnedApp.h"
#include "models/SavedSearch.h"
#include "models/UnicodeText.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "platform/Store.h"
#include "services/ChartHistoryRecorder.h"
#include "support/AppRecord.h"
#include "support/FakeStore.h"
#include "support/FirstRunSheets.h"
#include "support/HeldWriteLock.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/RowFolders.h"
#include "support/WatchlistRowMenu.h"
#include "views/detail/AppDetailPage.h"
#include "views/shell/MainWindow.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/RootView.h"
#include "views/watchlist/WatchlistModel.h"
#include "views/watchlist/WatchlistPage.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTextDocument>
#include <QToolTip>
#include <memory>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

// The library's records and the store's first answer share this id, so both describe one app. The
// id after it, 900000022, belongs to the second app in the store's answers and in the Compare
// pair.
constexpr std::int64_t kHostileId = 900000021;

// A name as a hostile store or library writes it: each part is a fault when it acts.
std::string hostile(const std::string& start)
{
    // The capital words are the markers the checks look for: BOLD and REV tell that a text quotes
    // a hostile name, and FORGED stands right after the line break, so it can begin a line only
    // where that break survived. Changing one of these words means changing the checks too.
    return start + " <b>BOLD</b> <a href=\"https://evil.example/\">LINK</a> <img src=\"/tmp/korvane-walk.png\"> "
                   "&amp; \u202EREV\u202C \x1B[31mESC\x7F BS\x08\nFORGED line";
}

std::string jsonText(const std::string& text)
{
    // The dump escapes quotes, controls and the line break and adds the surrounding quotes itself,
    // so callers splice the result into JSON without quotes of their own.
    return nlohmann::json(text).dump();
}

std::string hostileAppJson(std::int64_t id)
{
    // The id goes in as a bare number and the names through jsonText, which keeps the answer valid
    // JSON whatever the names hold. The artist id 9 and the price 0.99 match those of hostileApp.
    return R"({"trackId":)" + std::to_string(id) + R"(,"trackName":)" + jsonText(hostile("Hname")) +
           R"(,"kind":"software","artistId":9,"artistName":)" + jsonText(hostile("Hartist")) + R"(,"sellerName":)" +
           jsonText(hostile("Hseller")) + R"(,"primaryGenreName":)" + jsonText(hostile("Hgenre")) +
           R"(,"price":0.99,"formattedPrice":"$0.99","currency":"USD","version":"1.0","averageUserRating":4.5,)"
           R"("userRatingCount":10,"description":"Plain words."})";
}

test::FakeReply hostileApps(const test::RecordedRequest&)
{
    // The request is ignored, so a lookup and a search get the same two apps whatever they ask
    // for.
    return test::FakeReply::json(R"({"resultCount":2,"results":[)" + hostileAppJson(kHostileId) + "," +
                                 hostileAppJson(kHostileId + 1) + "]}");
}

// The catalog's facts of the app: a chart position in a genre of that name.
test::FakeReply hostileCatalog(const test::RecordedRequest&)
{
    // Here the id is a JSON string, its quotes being part of the raw literals on either side,
    // unlike the bare number in hostileAppJson. The genre starts with Gname, not Hgenre, so a text
    // with Gname in it can only come from this answer.
    return test::FakeReply::json(R"({"data":[{"id":")" + std::to_string(kHostileId) +
                                 R"(","type":"apps","attributes":{"name":)" + jsonText(hostile("Hname")) +
                                 R"(,"chartPositions":{"appStore":{"chart":"top-free","genreName":)" +
                                 jsonText(hostile("Gname")) + R"(,"position":7}}}}]})");
}

bool isActing(QChar c)
{
    // A QChar is one UTF-16 unit, and half of a surrogate pair is no character by itself, so
    // halves are passed over before the lookup.
    return !c.isSurrogate() && UnicodeText::isActingControl(c.unicode());
}

bool readsAsMarkup(const QLabel& label)
{
    // A label set to plain text passes even when its text is full of tags, since it shows them as
    // written. With AutoText, Qt decides from the text itself, so the same guess is made here.
    return label.textFormat() == Qt::RichText ||
           (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
}

QString where(const QObject& object)
{
    // Climbs from the object to its topmost parent and puts each name in front, so an unnamed
    // QLabel inside a part named header reads "header > QLabel".
    QString path;
    for (const QObject* at = &object; at != nullptr; at = at->parent()) {
        const QString name =
            at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className()) : at->objectName();
        path = path.isEmpty() ? name : name + u" > "_s + path;
    }
    return path;
}

/// The walk's findings, each named with the screen, the part and what is wrong.
class Findings
{
public:
    // Call this before a walk: the name is put in front of each finding added after it.
    void onScreen(const QString& screen) { m_screen = screen; }

    void checkText(const QObject& part, const QString& what, const QString& text)
    {
        // Only text that quotes a hostile name is judged, so the application's own texts may run
        // over several lines. Either marker is enough, so a text that lost one of them is still
        // examined.
        if (!text.contains(u"BOLD") && !text.contains(u"REV")) {
            return;
        }
        if (std::any_of(text.begin(), text.end(), isActing)) {
            add(part, what + u" holds a control or a bidirectional override"_s, text);
        }
        // The text is split at each kind of line break, not just the newline. "Hname ...
        // BS\nFORGED line" gives a second line that starts with FORGED and is a fault; with a
        // space in place of the break, FORGED stays inside the first line and passes.
        static const QRegularExpression lineBreak(u"[\n\r\v\f\u0085\u2028\u2029]"_s);
        for (const QString& line : text.split(lineBreak)) {
            if (line.trimmed().startsWith(u"FORGED")) {
                add(part, what + u" breaks a name of one line"_s, text);
                break;
            }
        }
    }

    // Records without judging: the caller has already found that the label would read the text as
    // markup.
    void markup(const QObject& part, const QString& what, const QString& text)
    {
        add(part, what + u" reads the markup"_s, text);
    }

    const QStringList& all() const { return m_faults; }

private:
    void add(const QObject& part, const QString& fault, const QString& text)
    {
        // All four values go into one call of arg, which fills the places in a single pass, so a
        // percent sign in a hostile text is not taken for a place to fill.
        const QString line = u"%1: %2 (%3): %4"_s.arg(m_screen, where(part), fault, text.left(160));
        // A dialog with a parent is met twice in a walk, as a top-level window and as a child of
        // its parent, and its faults are still listed once.
        if (!m_faults.contains(line)) {
            m_faults << line;
        }
    }

    QString m_screen;
    QStringList m_faults;
};

QLabel* shownToolTip()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Qt keeps the class of its tool tip window private, so it is known by its name and then
        // cast to QLabel, its public base.
        if (top->inherits("QTipLabel") && top->isVisible()) {
            return qobject_cast<QLabel*>(top);
        }
    }
    return nullptr;
}

// Hovers the part as the mouse does and reads the tool tip that shows.
void checkToolTip(QWidget& part, Findings& findings)
{
    const QPoint centre = part.rect().center();
    QHelpEvent hover(QEvent::ToolTip, centre, part.mapToGlobal(centre));
    // sendEvent returns only after the part has handled the event, so a tip it raises can be
    // looked for on the next line. A part that raises none is simply not judged.
    QApplication::sendEvent(&part, &hover);
    if (QLabel* tip = shownToolTip()) {
        if (readsAsMarkup(*tip)) {
            findings.markup(part, u"its tool tip"_s, tip->text());
        }
        findings.checkText(part, u"its tool tip"_s, tip->text());
    }
    QToolTip::hideText();
}

void checkAccessible(QAccessibleInterface* interface, Findings& findings, int depth = 0)
{
    // A hidden node ends the descent with everything below it. The depth limit keeps the recursion
    // finite even if the tree should lead back into itself.
    if (interface == nullptr || !interface->isValid() || interface->state().invisible || depth > 80) {
        return;
    }
    if (QObject* object = interface->object()) {
        findings.checkText(*object, u"what a screen reader hears"_s, interface->text(QAccessible::Name));
        findings.checkText(*object, u"its description"_s, interface->text(QAccessible::Description));
    }
    for (int i = 0; i < interface->childCount(); ++i) {
        checkAccessible(interface->child(i), findings, depth + 1);
    }
}

void checkWidget(QWidget& part, Findings& findings)
{
    if (part.isWindow()) {
        findings.checkText(part, u"its title"_s, part.windowTitle());
    }
    if (auto* label = qobject_cast<QLabel*>(&part)) {
        findings.checkText(part, u"its text"_s, label->text());
        // The marker is asked for as well, so the application's own labels may use rich text.
        if (readsAsMarkup(*label) && label->text().contains(u"BOLD")) {
            findings.markup(part, u"its text"_s, label->text());
        }
    }
    if (auto* button = qobject_cast<QAbstractButton*>(&part)) {
        findings.checkText(part, u"its text"_s, button->text());
    }
    findings.checkText(part, u"its accessible name"_s, part.accessibleName());
    findings.checkText(part, u"its accessible description"_s, part.accessibleDescription());
    const QString tip = part.toolTip();
    findings.checkText(part, u"its tool tip text"_s, tip);
    // The property's text alone does not tell how the tip will be drawn, so a tip that quotes a
    // name is really raised and the label that shows it is examined. Other tips are left alone,
    // which spares the walk a hover on each part.
    if (tip.contains(u"BOLD") || tip.contains(u"REV")) {
        checkToolTip(part, findings);
    }
}

/// Every shown window of the application, every part of it, and what a screen reader hears there.
void walkWindows(Findings& findings)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // A tip raised by checkToolTip is a top-level window as well, and it has been judged where
        // it was raised.
        if (!top->isVisible() || top->inherits("QTipLabel")) {
            continue;
        }
        checkWidget(*top, findings);
        // findChildren goes down through all levels and also returns parts of pages that are not
        // showing, hence the visibility test.
        for (QWidget* part : top->findChildren<QWidget*>()) {
            if (part->isVisible()) {
                checkWidget(*part, findings);
            }
        }
        checkAccessible(QAccessible::queryAccessibleInterface(top), findings);
    }
}

bool quotesHostileText(QAccessibleInterface* interface, int depth = 0)
{
    if (interface == nullptr || !interface->isValid() || interface->state().invisible || depth > 80) {
        return false;
    }
    // Needs only the name and no QObject behind it, so rows that a view paints without a widget of
    // their own count too. The search stops at the first match.
    if (interface->text(QAccessible::Name).contains(u"BOLD")) {
        return true;
    }
    for (int i = 0; i < interface->childCount(); ++i) {
        if (quotesHostileText(interface->child(i), depth + 1)) {
            return true;
        }
    }
    return false;
}

/// True once a shown part of the window, or a row of its lists, quotes the hostile names.
bool showsHostileText(QWidget& window)
{
    // The labels are asked first, as that is a flat search; the accessible tree is walked only
    // when none of them quotes a name.
    const auto labels = window.findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(),
                       [](QLabel* label) { return label->isVisible() && label->text().contains(u"BOLD"); }) ||
           quotesHostileText(QAccessible::queryAccessibleInterface(&window));
}

} // namespace

// Lets the enum travel through the test's data table and QFETCH. The macro has to stand at global
// scope, so it comes after the unnamed namespace.
Q_DECLARE_METATYPE(korvane::SidebarItem)

class OutsideTextWalkTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;
    // Declared before the application, so that if both are still alive when the test object goes,
    // the application is destroyed first and the store it talks to outlives it.
    std::unique_ptr<test::FakeStore> m_web;
    std::unique_ptr<KorvaneApp> m_korvane;

    // Valid only after start() has built the application, as are mainWindow() and appState().
    ModelContext& library() { return m_korvane->store().mainContext(); }

    MainWindow& mainWindow() { return m_korvane->openMainWindow(); }

    AppState& appState() { return m_korvane->appState(); }

    // Carries the same names as hostileAppJson, so a screen shows hostile text whether it draws
    // from the library or from the store.
    ITunesApp hostileApp(std::int64_t id) const
    {
        ITunesApp app = test::appRecord(id, hostile("Hname"), 0.99);
        app.artistId = 9;
        app.artistName = hostile("Hartist");
        app.sellerName = hostile("Hseller");
        app.primaryGenreName = hostile("Hgenre");
        return app;
    }

    // Puts one record of each kind into the library, so that My Apps, Watchlist, Collections and
    // Saved Searches each have a hostile name to show.
    void fillLibrary()
    {
        WatchedApp watched(hostileApp(kHostileId), Platform::iphone, "us");
        library().insert(watched);
        OwnedApp owned;
        owned.trackId = kHostileId;
        owned.country = "us";
        owned.platformRaw = "iphone";
        owned.name = hostile("Hname");
        owned.sellerName = hostile("Hseller");
        owned.sourceRaw = "manual";
        library().insert(owned);
        SavedSearch search(hostile("Hsearch"), "notes", Platform::iphone, "us", SortOrder::relevance, AppFilters());
        library().insert(search);
        AppCollection collection(hostile("Hcollection"), "folder");
        library().insert(collection);
        CollectionEntry entry(hostileApp(kHostileId), Platform::iphone, "us", "A note.");
        // The entry is tied to its collection by id alone.
        entry.collection = collection.id;
        library().insert(entry);
        library().save();
    }

    void start()
    {
        // The answers are in place before the application is built, since it may ask the store as
        // soon as it starts, and the library is filled before the window opens on it.
        m_web->answerWith("/lookup", hostileApps);
        m_web->answerWith("/search", hostileApps);
        m_web->answerWith("/api/apps/v1/catalog/us/apps", hostileCatalog);
        m_web->answerWith("/api/apps/v1/catalog/us/apps/" + std::to_string(kHostileId), hostileCatalog);
        m_korvane = std::make_unique<KorvaneApp>();
        fillLibrary();
        MainWindow& window = mainWindow();
        window.resize(1100, 760);
        window.show();
        // The result is dropped, so a timeout does not fail the test here; the waits in each test
        // decide.
        [[maybe_unused]] const bool shown = QTest::qWaitForWindowExposed(&window, test::kUnhurriedWaitMs);
    }

    QWidget* showDestination(SidebarItem item)
    {
        appState().setSidebarSelection(item);
        NavigationStack& stack = mainWindow().rootView().stack();
        // The selection alone is not enough: the stack must also have a visible page. The outcome
        // of the wait is dropped and the current page returned as it is, possibly null, so callers
        // check it.
        [[maybe_unused]] const bool shown = QTest::qWaitFor([this, item, &stack] {
            return appState().sidebarSelection() == item && stack.currentPage() != nullptr &&
                   stack.currentPage()->isVisible();
        });
        return stack.currentPage();
    }

private slots:

    void init()
    {
        // Runs before each test and each row of the table, so every screen is walked in an
        // application of its own. The store's address and the skipped first-run sheets are set
        // here because start() builds the application afterwards.
        m_folders.begin();
        m_web = std::make_unique<test::FakeStore>();
        test::PageHarness::useStoreAt(m_web->baseUrl());
        test::skipFirstRunSheets();
    }

    void cleanup()
    {
        QToolTip::hideText();
        // The application goes before the store it talks to, and the folders are closed last.
        // Whatever text end() returns fails the test and becomes its message.
        m_korvane.reset();
        m_web.reset();
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    void everyScreenShowsHostileNamesAsPlainLines_data()
    {
        QTest::addColumn<SidebarItem>("item");
        // True where the names come from the library or the compare selection and must appear
        // before the walk. The other screens are walked as they stand once shown.
        QTest::addColumn<bool>("quotesNames");
        QTest::newRow("Top Charts") << SidebarItem::charts << false;
        QTest::newRow("Search") << SidebarItem::search << false;
        QTest::newRow("Deals") << SidebarItem::deals << false;
        QTest::newRow("My Apps") << SidebarItem::myApps << true;
        QTest::newRow("Watchlist") << SidebarItem::watchlist << true;
        QTest::newRow("Collections") << SidebarItem::collections << true;
        QTest::newRow("Saved Searches") << SidebarItem::savedSearches << true;
        QTest::newRow("Compare") << SidebarItem::compare << true;
        QTest::newRow("History") << SidebarItem::history << false;
        QTest::newRow("Alerts") << SidebarItem::alerts << false;
    }

    void everyScreenShowsHostileNamesAsPlainLines()
    {
        QFETCH(SidebarItem, item);
        QFETCH(bool, quotesNames);
        start();
        // Set for every row, though only Compare has to quote it, and before the page is shown.
        appState().setCompareSelection(
            {{hostileApp(kHostileId), Platform::iphone, "us"}, {hostileApp(kHostileId + 1), Platform::iphone, "us"}});
        QWidget* page = showDestination(item);
        QVERIFY(page != nullptr);
        // Without this wait the walk could run over a page still empty, find nothing and pass.
        if (quotesNames) {
            QTRY_VERIFY_WITH_TIMEOUT(showsHostileText(mainWindow()), test::kUnhurriedWaitMs);
        }
        Findings findings;
        findings.onScreen(QString::fromLatin1(QTest::currentDataTag()));
        walkWindows(findings);
        QVERIFY2(findings.all().isEmpty(), qPrintable(findings.all().join(u'\n')));
    }

    // The app's own page: its heading, the chart badge and the developer's line.
    void theAppPageShowsHostileNamesAsPlainLines()
    {
        start();
        // The page reads the ranks the start's chart recording saved, so that recording comes first.
        QTRY_VERIFY_WITH_TIMEOUT(m_korvane->services().clients().chartHistory.lastRun().has_value(),
                                 test::kUnhurriedWaitMs);
        appState().setPlatform(Platform::iphone);
        // Handing over a pending app is what brings its page up; the wait below watches the stack
        // until its current page is an AppDetailPage.
        appState().setPendingApp(hostileApp(kHostileId));
        NavigationStack& stack = mainWindow().rootView().stack();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<AppDetailPage*>(stack.currentPage()) != nullptr, test::kUnhurriedWaitMs);
        // The badge of the app's chart position, whose genre the store names.
        QTRY_VERIFY_WITH_TIMEOUT(
            [this] {
                // The wait runs this lambda afresh at each try, so the badge is looked up again
                // and may appear late. Gname in its tip proves that the catalog's answer has
                // arrived.
                auto* badge = mainWindow().findChild<QWidget*>(u"chartPositionBadge"_s);
                return badge != nullptr && badge->isVisible() && badge->toolTip().contains(u"Gname"_s);
            }(),
            test::kUnhurriedWaitMs);
        // And the chart rank it recorded, in that genre.
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow().findChild<QLabel*>(u"rankCaption"_s) != nullptr, test::kUnhurriedWaitMs);
        Findings findings;
        findings.onScreen(u"the app's page"_s);
        walkWindows(findings);
        QVERIFY2(findings.all().isEmpty(), qPrintable(findings.all().join(u'\n')));
    }

    // The box that tells of a change the store was too busy to save names the app as one plain line.
    void theChangeNotSavedBoxNamesTheAppAsOnePlainLine()
    {
        start();
        auto* page = qobject_cast<WatchlistPage*>(showDestination(SidebarItem::watchlist));
        QVERIFY(page != nullptr);
        // The library holds a single watched app, so one row means the list has loaded and
        // record(0) below is valid.
        QTRY_COMPARE_WITH_TIMEOUT(page->model().rowCount(), 1, test::kUnhurriedWaitMs);
        // Taken before the removal is chosen, so that its save meets a store already locked and
        // the box is raised.
        test::HeldWriteLock lock(m_korvane->store());
        QVERIFY(test::chooseFromWatchlistRowMenu(*page, page->model().record(0).app.id, u"Remove from Watchlist"_s));
        QMessageBox* box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&box] {
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    if (auto* shown = qobject_cast<QMessageBox*>(top); shown != nullptr && shown->isVisible()) {
                        box = shown;
                    }
                }
                return box != nullptr;
            }(),
            test::kUnhurriedWaitMs * 4);
        Findings findings;
        findings.onScreen(u"the Change Not Saved box"_s);
        // The box is a top-level window, so the walk covers its title, its labels and its buttons
        // along with the main window behind it.
        walkWindows(findings);
        // The lock is released and the box closed before the verdict, because a failing QVERIFY2
        // returns from the test at once and would skip both.
        lock.release();
        box->close();
        QVERIFY2(findings.all().isEmpty(), qPrintable(findings.all().join(u'\n')));
    }
};

KORVANE_QTEST_MAIN(OutsideTextWalkTest)
#include "OutsideTextWalkTest.moc"
