/*
 * Checks the header section of an app's detail page through the widgets it shows. Most tests fill
 * an ITunesApp, wrap it in an AppDetailState, put a DetailHeader on that state, then look up child
 * widgets by object name and compare their text, tooltip or presence. Later changes go in through
 * the state's setters, and the header has to follow them. One test pushes a whole page on a
 * NavigationStack to measure the layout, and the last calls the header's static helpers directly.
 * Each test runs on a harness of its own, made in init() and dropped in cleanup().
 */
#include "views/detail/sections/DetailHeader.h"

#include "components/CapsuleBadge.h"
#include "components/LinkButton.h"
#include "components/MaintenanceBadge.h"
#include "components/MonetizationBadge.h"
#include "components/RatingStars.h"
#include "components/StoreFailureNote.h"
#include "components/Theme.h"
#include "platform/AppPaths.h"
#include "support/AppRecord.h"
#include "support/InkedColumns.h"
#include "support/LocaleGuard.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/sections/DetailSections.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/Page.h"
#include "views/shell/PushedPages.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <memory>

using namespace korvane;

// QTest keeps the cells of a data table by metatype, so the optional and string columns used below
// need one for addColumn and QFETCH.
Q_DECLARE_METATYPE(std::optional<std::string>)
Q_DECLARE_METATYPE(std::optional<std::int64_t>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::string)
using namespace Qt::StringLiterals;

namespace {

// Searches the whole tree below the header, not just its direct children, and gives null when no
// widget has both that object name and that type. Tests rely on the null to prove a part absent;
// the default type matches a part of whatever widget class.
template <class Widget = QWidget>
Widget* part(QWidget* header, const char* name)
{
    return header->findChild<Widget*>(QLatin1String(name));
}

QString textOf(QWidget* header, const char* name)
{
    auto* label = part<QLabel>(header, name);
    return label ? label->text() : u"<none>"_s;
}

// Chart, genre and position are fixed, so both rows of theChartBadge() can expect "#12 in
// Productivity" while the link varies.
ChartPosition topFree(std::optional<std::string> url)
{
    return {"top-free", "Productivity", 12, std::move(url)};
}

} // namespace

class DetailHeaderTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::LocaleGuard> m_locale;
    // Remade for each test and each data row. page() and header() dereference it, so they work
    // only between init() and cleanup().
    std::unique_ptr<test::PageHarness> m_app;

    // The test object is the state's parent, so callers use the plain pointer without owning it.
    // It is built on the current harness's app state, which is why each test makes its own.
    AppDetailState* page(ITunesApp app, std::string country = "us")
    {
        return new AppDetailState(std::move(app), std::move(country), Platform::iphone, *m_app->state, this);
    }

    // The header has no parent and belongs to the caller. As a local of the test it is gone before
    // cleanup() drops the harness whose context it was given.
    std::unique_ptr<DetailHeader> header(AppDetailState& state)
    {
        return std::make_unique<DetailHeader>(state, *m_app->context);
    }

private slots:

    // Expected texts such as "$0.99" depend on the region's formats, so the locale and time zone
    // are pinned once for the whole run.
    void initTestCase() { m_locale = std::make_unique<test::LocaleGuard>("en_US.UTF-8", "UTC"); }

    // QTest calls this before each test function and again for each row of a data table, so rows
    // don't share a harness either.
    void init()
    {
        // The counter gives each harness its own file, header-1.store, then header-2.store, so a
        // test doesn't open the store an earlier one wrote.
        static int opened = 0;
        m_app = std::make_unique<test::PageHarness>(AppPaths::dataDir() /
                                                    ("header-" + std::to_string(++opened) + ".store"));
        // theBadgeRowFollowsTheSettingAndTheState() writes false under this key. Removing it puts
        // the next test back on the default, under which the maintenance badge shows.
        m_app->defaults->remove("showMaintenanceRating");
    }

    void cleanup() { m_app.reset(); }

    // The builder hands back a plain QWidget pointer, and with a null parent the test has to own
    // the result. The cast proves which class the builder really made.
    void thePagesBuilderMakesTheHeader()
    {
        AppDetailState* state = page(test::appRecord(3, "Weather"));
        std::unique_ptr<QWidget> made(detailHeaderBuilder()(*state, *m_app->context, nullptr));
        QVERIFY(qobject_cast<DetailHeader*>(made.get()));
    }

    // The first three columns go into the app, the last two are what should show. A seller name
    // goes before an artist name, and the artist id decides between a link and a plain label. An
    // id without a name, as in the last row, gives neither.
    void theDeveloperLine_data()
    {
        QTest::addColumn<std::optional<std::string>>("seller");
        QTest::addColumn<std::optional<std::string>>("artist");
        QTest::addColumn<std::optional<std::int64_t>>("artistId");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("plain");
        const QString none = u"<none>"_s;
        QTest::newRow("seller wins") << std::optional<std::string>("Skies Ltd") << std::optional<std::string>("Jo Sky")
                                     << std::optional<std::int64_t>(9) << u"Skies Ltd"_s << none;
        QTest::newRow("artist only") << std::optional<std::string>() << std::optional<std::string>("Jo Sky")
                                     << std::optional<std::int64_t>(9) << u"Jo Sky"_s << none;
        QTest::newRow("no artist id") << std::optional<std::string>("Skies Ltd") << std::optional<std::string>()
                                      << std::optional<std::int64_t>() << none << u"Skies Ltd"_s;
        QTest::newRow("no developer") << std::optional<std::string>() << std::optional<std::string>()
                                      << std::optional<std::int64_t>(9) << none << none;
    }

    void theDeveloperLine()
    {
        QFETCH(std::optional<std::string>, seller);
        QFETCH(std::optional<std::string>, artist);
        QFETCH(std::optional<std::int64_t>, artistId);
        QFETCH(QString, link);
        QFETCH(QString, plain);
        ITunesApp app = test::appRecord(3, "Weather");
        app.sellerName = seller;
        app.artistName = artist;
        app.artistId = artistId;
        auto shown = header(*page(app));
        auto* button = part<LinkButton>(shown.get(), "developerLink");
        QCOMPARE(button ? button->text() : u"<none>"_s, link);
        QCOMPARE(textOf(shown.get(), "developerName"), plain);
        if (button) {
            QCOMPARE(button->toolTip(), u"See all apps by "_s + link);
            // The spy records signals emitted after it is made, so it has to exist before the
            // click.
            QSignalSpy requested(shown.get(), &DetailHeader::developerRequested);
            button->click();
            QCOMPARE(requested.count(), 1);
            // Dereferencing the id holds here: the row without one expects no button, and a button
            // there would have ended the test at the comparison above.
            QCOMPARE(requested.front().at(0).value<std::int64_t>(), *artistId);
            QCOMPARE(requested.front().at(1).toString(), link);
        }
    }

    // An empty tagline from the catalog counts as a value, not as a gap. Without enrichment the
    // app's own "Rain or shine" shows; once the catalog says "", the label goes away instead of
    // falling back to it.
    void theCatalogsTaglineWinsEvenEmpty()
    {
        ITunesApp app = test::appRecord(3, "Weather");
        app.tagline = "Rain or shine";
        AppDetailState* state = page(app);
        auto shown = header(*state);
        QCOMPARE(textOf(shown.get(), "headerTagline"), u"Rain or shine"_s);
        AppEnrichment enrichment;
        enrichment.tagline = "";
        state->setEnrichment(enrichment);
        // Checked without waiting, so the header must have taken the old label out of its tree by
        // the time setEnrichment() returns.
        QVERIFY(!part(shown.get(), "headerTagline"));
    }

    // An unknown price reads "Free" in green just as 0.0 does. Of the four link cases the https
    // one alone gives a store button: a missing link, text that is no URL and plain http leave it
    // out.
    void thePriceAndTheStoreButton_data()
    {
        QTest::addColumn<std::optional<double>>("price");
        QTest::addColumn<std::optional<std::string>>("link");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("green");
        QTest::addColumn<bool>("button");
        QTest::newRow("free, https") << std::optional(0.0) << std::optional<std::string>("https://apps.example.com/id3")
                                     << u"Free"_s << true << true;
        QTest::newRow("paid, no link") << std::optional(0.99) << std::optional<std::string>() << u"$0.99"_s << false
                                       << false;
        QTest::newRow("not a url") << std::optional<double>() << std::optional<std::string>("not a link") << u"Free"_s
                                   << true << false;
        QTest::newRow("plain http") << std::optional(0.99) << std::optional<std::string>("http://apps.example.com/id3")
                                    << u"$0.99"_s << false << false;
    }

    void thePriceAndTheStoreButton()
    {
        QFETCH(std::optional<double>, price);
        QFETCH(std::optional<std::string>, link);
        QFETCH(QString, text);
        QFETCH(bool, green);
        QFETCH(bool, button);
        ITunesApp app = test::appRecord(3, "Weather", price);
        app.currency = "USD";
        app.trackViewUrl = link;
        auto shown = header(*page(app));
        auto* priceLabel = part<QLabel>(shown.get(), "headerPrice");
        QCOMPARE(priceLabel->text(), text);
        const QColor drawn = priceLabel->palette().color(QPalette::WindowText);
        // The drawn colour is compared with the theme's green for the label's own palette, so no
        // colour value is fixed here, and a paid price has to differ from that green.
        QCOMPARE(drawn == Theme::green(priceLabel->palette()), green);
        QCOMPARE(part<QPushButton>(shown.get(), "viewInAppStore") != nullptr, button);
    }

    // The tooltip spells out a known storefront, "us" as United States, and falls back to the code
    // in capitals for an unknown one, "xx" as XX. The badge can be clicked when the chart position
    // carries a link.
    void theChartBadge_data()
    {
        QTest::addColumn<std::string>("country");
        QTest::addColumn<std::optional<std::string>>("url");
        QTest::addColumn<QString>("help");
        QTest::addColumn<bool>("clickable");
        QTest::newRow("us with a link") << std::string("us")
                                        << std::optional<std::string>("https://apps.example.com/charts/top-free")
                                        << u"Top Free in Productivity — position 12 on the United States storefront"_s
                                        << true;
        QTest::newRow("unknown storefront, no link")
            << std::string("xx") << std::optional<std::string>()
            << u"Top Free in Productivity — position 12 on the XX storefront"_s << false;
    }

    void theChartBadge()
    {
        QFETCH(std::string, country);
        QFETCH(std::optional<std::string>, url);
        QFETCH(QString, help);
        QFETCH(bool, clickable);
        AppDetailState* state = page(test::appRecord(3, "Weather"), country);
        auto shown = header(*state);
        // No badge may exist before the enrichment arrives, so the one found afterwards was added
        // in answer to setEnrichment().
        QVERIFY(!part(shown.get(), "chartPositionBadge"));
        AppEnrichment enrichment;
        enrichment.chartPosition = topFree(url);
        state->setEnrichment(enrichment);
        auto* badge = part<CapsuleBadge>(shown.get(), "chartPositionBadge");
        QVERIFY(badge);
        QCOMPARE(badge->text(), u"#12 in Productivity"_s);
        QCOMPARE(badge->toolTip(), help);
        QCOMPARE(badge->isInteractive(), clickable);
    }

    void theBadgeRowFollowsTheSettingAndTheState()
    {
        ITunesApp app = test::appRecord(3, "Weather", 0.0);
        app.primaryGenreName = "Weather";
        app.contentAdvisoryRating = "4+";
        AppDetailState* state = page(app);
        auto shown = header(*state);
        QVERIFY(shown->maintenanceBadge());
        // Nothing has been learned about the app's upkeep yet: the badge is still there and says
        // "Unknown" rather than being left out.
        QCOMPARE(shown->maintenanceBadge()->text(), u"Unknown"_s);
        QCOMPARE(textOf(shown.get(), "headerGenre"), u"Weather"_s);
        QCOMPARE(textOf(shown.get(), "headerAdvisory"), u"4+"_s);
        QVERIFY(!part(shown.get(), "inMyApps"));

        // The owned app has the page's track id, 3, but the storefront "jp" while the page is on
        // "us". The mark has to appear all the same, so ownership is matched across storefronts.
        OwnedApp owned;
        owned.trackId = 3;
        owned.country = "jp";
        state->setOwnedApps({{owned}});
        QVERIFY(part(shown.get(), "inMyApps"));

        m_app->defaults->setBoolean("showMaintenanceRating", false);
        // The state's setters are checked at once, but a change of the stored setting is given
        // time to reach the header through the event loop.
        QTRY_VERIFY(!shown->maintenanceBadge());
        QVERIFY(part<MonetizationBadge>(shown.get(), "monetizationBadge"));
    }

    // The column holds object names, so one test body serves both badges. It looks them up as
    // QAbstractButton, a base class both share.
    void aBadgesPopoverStaysOpenWhileTheCatalogsFailureComesAndGoes_data()
    {
        QTest::addColumn<QString>("badge");
        QTest::newRow("maintenance") << u"maintenanceBadge"_s;
        QTest::newRow("purchase details") << u"monetizationBadge"_s;
    }

    // The catalog's failure arrives after the page showed (a time-out takes its while), and goes once
    // the catalog answers: only its note changes, and a popover the user opened on a badge stays open.
    void aBadgesPopoverStaysOpenWhileTheCatalogsFailureComesAndGoes()
    {
        QFETCH(QString, badge);
        ITunesApp app = test::appRecord(3, "Weather", 4.99);
        app.hasInAppPurchases = true;
        AppDetailState* state = page(app);
        auto shown = header(*state);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        auto* pressed = shown->findChild<QAbstractButton*>(badge);
        QVERIFY(pressed != nullptr && pressed->isVisible());
        pressed->click();
        // Finds the popover as a direct child of the badge that is a window of its own and
        // visible. Ordinary children inside the badge are not windows and are passed over.
        const auto openPopup = [pressed]() -> QWidget* {
            for (QWidget* child : pressed->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (child->isWindow() && child->isVisible()) {
                    return child;
                }
            }
            return nullptr;
        };
        QTRY_VERIFY(openPopup() != nullptr);
        // The QPointer turns null when the popover is deleted, so the check in the loop can tell a
        // destroyed popover without touching freed memory.
        const QPointer<QWidget> popup = openPopup();
        // The first pass sets the failure and the second clears it. The note widget has to exist
        // in both; what changes is whether its text tells of the time-out.
        for (const std::optional<QString>& reason :
             {std::optional(u"The request timed out."_s), std::optional<QString>()}) {
            state->setFailure(DetailTask::enrichment, reason);
            const auto* note = shown->findChild<StoreFailureNote*>();
            QVERIFY(note != nullptr);
            QCOMPARE(note->text().contains(u"timed out"_s), reason.has_value());
            // What the header let go of is deleted once control is back in the event loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Had the header rebuilt its badge, the old one would live on until its deferred
            // deletion, and without the flush just before, this check would still find the popover
            // open.
            QVERIFY2(popup != nullptr && popup->isVisible(),
                     qPrintable(u"the popover closed as the failure was "_s + (reason ? u"told"_s : u"cleared"_s)));
        }
    }

    // The detail page as the navigation pushes it: a long name takes the row's width before it wraps,
    // a very long developer name gives way instead of widening the page, and a right-to-left name in
    // the bar sits beside Back.
    void longAndRightToLeftNamesKeepTheirPlace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("developer");
        QTest::newRow("a long name") << u"Focus To-Do: Pomodoro & Tasks"_s << u"Skies Ltd"_s;
        QTest::newRow("a right-to-left name")
            << u"\u05DE\u05E9\u05D9\u05DE\u05D5\u05EA \u05D5\u05EA\u05D6\u05DB\u05D5\u05E8\u05D5\u05EA"_s
            << u"Skies Ltd"_s;
        QTest::newRow("an 88-character developer")
            << u"Weather"_s
            << u"Northern Lights Software Development and Consulting Services International Holdings Ltd"_s;
    }

    void longAndRightToLeftNamesKeepTheirPlace()
    {
        QFETCH(QString, name);
        QFETCH(QString, developer);
        ITunesApp app = test::appRecord(3, name.toStdString());
        app.sellerName = developer.toStdString();
        app.artistId = 9;
        // The stack calls this for the value pushed on it, so the header is measured inside the
        // page that makePushedPage() builds, with the bar and Back around it, not alone.
        NavigationStack stack([this](const NavigationValue& value) { return makePushedPage(value, *m_app->context); });
        stack.setRoot(new Page);
        // About what the smallest main window leaves beside the sidebar.
        stack.resize(680, 700);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack, korvane::test::kUnhurriedWaitMs));
        stack.push(app);
        QTRY_VERIFY(stack.findChild<DetailHeader*>() != nullptr);
        auto* header = stack.findChild<DetailHeader*>();
        QTRY_VERIFY(header->isVisible());

        auto* title = part<QLabel>(header, "headerName");
        QVERIFY(title != nullptr);
        QTRY_VERIFY(title->width() > 0);
        // The width the name needs on a single line in the title's own font. A title at least this
        // wide has no need to wrap.
        const int oneLine = title->fontMetrics().horizontalAdvance(name);
        QVERIFY2(title->width() >= oneLine,
                 qPrintable(u"the name is %1 px wide for %2 px of text"_s.arg(title->width()).arg(oneLine)));
        // The height the label asks for at one pixel more than the text's width is that of a
        // single line, so a wrapped title would be taller and fail.
        QCOMPARE(title->height(), title->heightForWidth(oneLine + 1));

        auto* link = part<LinkButton>(header, "developerLink");
        QVERIFY(link != nullptr);
        // The link's area in the header's coordinates. An overlong developer name that isn't cut
        // down would reach past the header's right edge.
        const QRect linkArea(link->mapTo(header, QPoint(0, 0)), link->size());
        QVERIFY2(header->rect().contains(linkArea), "the developer's link runs past the header");
        for (auto* scroll : stack.findChildren<QScrollArea*>()) {
            QVERIFY2(!scroll->horizontalScrollBar()->isVisible(), "the page scrolls sideways");
        }

        auto* back = stack.findChild<QPushButton*>(u"backButton"_s);
        auto* barTitle = stack.findChild<QLabel*>(u"navigationTitle"_s);
        QVERIFY(back != nullptr && barTitle != nullptr);
        const test::InkedColumns ink = test::inkedColumns(*barTitle);
        // Dividing by the ratio turns a column of the rendered image into widget coordinates: at
        // ratio 2, column 10 lies at x = 5. The ink is measured instead of the label's edge,
        // because right-to-left text may sit at the far side of a label that itself starts beside
        // Back.
        const int titleStart = barTitle->mapTo(&stack, QPoint(static_cast<int>(ink.first / ink.ratio), 0)).x();
        const int backEnd = back->mapTo(&stack, QPoint(back->width(), 0)).x();
        QVERIFY2(titleStart - backEnd < 24,
                 qPrintable(u"the bar's title starts %1 px after Back"_s.arg(titleStart - backEnd)));
    }

    void derivedValues()
    {
        ITunesApp app = test::appRecord(3, "Weather");
        AppEnrichment enrichment;
        enrichment.platform.deviceFamilies = {"iphone", "ipad"};
        QCOMPARE(DetailHeader::platformCheckedApp(app, enrichment).deviceFamilies, enrichment.platform.deviceFamilies);
        // The catalog's device families fill in when the app has none; once the app has its own
        // list, here "mac", that one is kept.
        app.deviceFamilies = std::vector<std::string>{"mac"};
        QCOMPARE(DetailHeader::platformCheckedApp(app, enrichment).deviceFamilies, app.deviceFamilies);
        enrichment.editorialBadge = "Editors' Choice";
        QCOMPARE(DetailHeader::editorialBadge(app, enrichment), enrichment.editorialBadge);
        QCOMPARE(DetailHeader::storefrontName("gb"), u"United Kingdom"_s);
    }
};

// The moc output included below defines the meta-object of a class declared in this source file,
// so it has to come after the class.
KORVANE_QTEST_MAIN(DetailHeaderTest)
#include "DetailHeaderTest.moc"
