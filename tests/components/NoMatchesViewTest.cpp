/*
 * Checks the view shown when filters leave no app, which either says that details are still being
 * looked up or that nothing matches. A table pairs filters, platform, number of apps and whether a
 * lookup is running with the exact title and description, and one test builds the view from each
 * row. A second test shows the view and presses its button to see that the callback given at
 * construction runs.
 */
#include "components/NoMatchesView.h"

#include "support/QtTestMain.h"
#include "support/Screenshots.h"

#include <QProgressBar>
#include <QPushButton>

using namespace korvane;
using namespace Qt::StringLiterals;

// Needed for the table's columns: Qt Test stores these enums in QVariant and reads them back by
// type in QFETCH.
Q_DECLARE_METATYPE(korvane::PurchaseFilter)
Q_DECLARE_METATYPE(korvane::ArchitectureFilter)
Q_DECLARE_METATYPE(korvane::Platform)

class NoMatchesViewTest : public QObject
{
    Q_OBJECT

private slots:
    void states_data();
    void states();
    void clearFiltersCallsBackOnce();
};

// The view is "checking" when a lookup is running and a filter depends on what it brings. The
// description names those criteria, and the number of apps decides between singular and plural. A
// minimum rating of 0.0 stands for no rating filter.
void NoMatchesViewTest::states_data()
{
    QTest::addColumn<PurchaseFilter>("purchases");
    QTest::addColumn<ArchitectureFilter>("architecture");
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("enriching");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<double>("minRating");
    QTest::addColumn<Platform>("platform");
    const auto anyP = PurchaseFilter::any;
    const auto anyA = ArchitectureFilter::any;
    // On the Mac the ratings too come from the catalog.
    QTest::newRow("checking ratings on the Mac")
        << anyP << anyA << 12 << true << u"Checking Apps…"_s
        << u"Korvane is looking up ratings for these 12 apps. Matches appear as they load."_s << 4.0 << Platform::mac;
    // Differs from the row above in the platform alone: on the iPhone a rating filter doesn't wait
    // for the lookup, so the result is final at once.
    QTest::newRow("ratings on the iPhone, enriching")
        << anyP << anyA << 12 << true << u"No Apps Match"_s
        << u"None of the 12 apps here match your filters. Remove a chip above, or clear them all."_s << 4.0
        << Platform::iphone;
    // The lookup is over, so the view no longer checks; a second paragraph explains that apps
    // without a known rating were left out.
    QTest::newRow("checked ratings on the Mac")
        << anyP << anyA << 12 << false << u"No Apps Match"_s
        << u"None of the 12 apps here match your filters. Remove a chip above, or clear them all.\n\n"
           u"Apps whose ratings couldn't be checked are left out of this filter."_s
        << 4.0 << Platform::mac;
    // Three criteria are joined by a comma and an "and", in the fixed order purchases,
    // architectures, ratings.
    QTest::newRow("checking all three") << PurchaseFilter::buyOutright << ArchitectureFilter::appleSilicon << 3 << true
                                        << u"Checking Apps…"_s
                                        << u"Korvane is looking up in-app purchases, Mac architectures and ratings "
                                           u"for these 3 apps. Matches appear as they load."_s
                                        << 4.0 << Platform::mac;
    // No filter here needs the looked-up data, so a running lookup can't change the result and
    // isn't mentioned.
    QTest::newRow("enriching, no flag criterion")
        << anyP << anyA << 5 << true << u"No Apps Match"_s
        << u"None of the 5 apps here match your filters. Remove a chip above, or clear them all."_s << 0.0
        << Platform::mac;
    // One app turns the whole sentence singular: "this app" and "It appears if it matches".
    QTest::newRow("checking purchases")
        << PurchaseFilter::hasSubscription << anyA << 1 << true << u"Checking Apps…"_s
        << u"Korvane is looking up in-app purchases for this app. It appears if it matches."_s << 0.0 << Platform::mac;
    QTest::newRow("checking architectures")
        << anyP << ArchitectureFilter::needsRosetta << 12 << true << u"Checking Apps…"_s
        << u"Korvane is looking up Mac architectures for these 12 apps. Matches appear as they load."_s << 0.0
        << Platform::mac;
    QTest::newRow("checking both") << PurchaseFilter::buyOutright << ArchitectureFilter::appleSilicon << 3 << true
                                   << u"Checking Apps…"_s
                                   << u"Korvane is looking up in-app purchases and Mac architectures for these 3 "
                                      u"apps. Matches appear as they load."_s
                                   << 0.0 << Platform::mac;
    QTest::newRow("checked, one app")
        << PurchaseFilter::noSubscription << anyA << 1 << false << u"No Apps Match"_s
        << u"The 1 app here doesn't match your filters. Remove a chip above, or clear them all.\n\n"
           u"Apps whose in-app purchases couldn't be checked are left out of this filter."_s
        << 0.0 << Platform::mac;
    // Zero takes the plural wording, and with no criterion that needs a lookup there is no second
    // paragraph.
    QTest::newRow("none") << anyP << anyA << 0 << false << u"No Apps Match"_s
                          << u"None of the 0 apps here match your filters. Remove a chip above, or clear them all."_s
                          << 0.0 << Platform::mac;
    QTest::newRow("architecture only, two apps")
        << anyP << ArchitectureFilter::appleSilicon << 2 << false << u"No Apps Match"_s
        << u"None of the 2 apps here match your filters. Remove a chip above, or clear them all.\n\n"
           u"Apps whose Mac architectures couldn't be checked are left out of this filter."_s
        << 0.0 << Platform::mac;
}

void NoMatchesViewTest::states()
{
    QFETCH(PurchaseFilter, purchases);
    QFETCH(ArchitectureFilter, architecture);
    QFETCH(int, total);
    QFETCH(bool, enriching);
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(double, minRating);
    QFETCH(Platform, platform);
    AppFilters filters;
    filters.purchases = purchases;
    filters.architecture = architecture;
    filters.minRating = minRating;
    NoMatchesView view(filters, platform, total, enriching, [] {});
    QCOMPARE(view.title(), title);
    QCOMPARE(view.description(), description);
    // Taken from the expected title, so the table needs no column for it. The same value decides
    // the parts: a progress bar while checking, the button otherwise, never both.
    const bool checking = title == u"Checking Apps…"_s;
    QCOMPARE(view.isChecking(), checking);
    QCOMPARE(view.findChild<QProgressBar*>() != nullptr, checking);
    QCOMPARE(view.findChild<QPushButton*>() != nullptr, !checking);
}

void NoMatchesViewTest::clearFiltersCallsBackOnce()
{
    int cleared = 0;
    AppFilters filters;
    filters.hideOwned = true;
    // The callback holds a reference to the counter, which is declared before the view and so
    // outlives it.
    NoMatchesView view(filters, Platform::mac, 4, false, [&cleared] { ++cleared; });
    view.resize(520, 360);
    view.show();
    // Waits until the window is really on screen, so that the screenshot shows a painted view.
    QVERIFY(QTest::qWaitForWindowExposed(&view, korvane::test::kUnhurriedWaitMs));
    test::keepScreenshot(view, u"no-matches"_s);
    view.findChild<QPushButton*>(u"clearFilters"_s)->click();
    QCOMPARE(cleared, 1);
    // The click only calls back; the view keeps its text, and acting on the cleared filters is up
    // to the owner of the callback.
    QCOMPARE(view.title(), u"No Apps Match"_s);
}

KORVANE_QTEST_MAIN(NoMatchesViewTest)
#include "NoMatchesViewTest.moc"
