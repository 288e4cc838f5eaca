/*
 * Drives the filter bar and the platform and country pickers as a user or a page would, then reads
 * back their texts, checked states and signals. Criteria go in as an AppFilters value, become
 * chips, and come back out through filtersChanged when a click edits them. The chip wording is
 * checked through the static FilterBar::chips without a widget, the rest through live widgets
 * built on the shared application state. That state is put back to the Mac and the US store before
 * each test, so the expected texts may rely on both. Checks that may need the event loop use the
 * waiting QTRY macros.
 */
#include "components/FilterBar.h"

#include "components/CountryPicker.h"
#include "components/FilterForm.h"
#include "components/PlatformPicker.h"
#include "support/AppStateRig.h"
#include "support/QtTestMain.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>

using namespace korvane;

// Lets these two types travel inside a QVariant, which is how QTest data columns store them and
// how a QSignalSpy records the AppFilters argument that the tests read back with value().
Q_DECLARE_METATYPE(korvane::AppFilters)
Q_DECLARE_METATYPE(korvane::Platform)

namespace {

// Lists the texts in the order in which FilterBar::chips returns them, so a comparison checks
// order as well as wording. The platform matters for the "Runs on" chip, whose system name depends
// on it.
QStringList chipTexts(const AppFilters& filters, Platform platform = Platform::mac)
{
    QStringList texts;
    for (const auto& chip : FilterBar::chips(filters, platform)) {
        texts << chip.text;
    }
    return texts;
}

// Reads the "chipText" property set on each chip widget instead of searching its labels, so the
// tests don't depend on how a chip lays out its text. A chip without that property would show up
// here as an empty string.
QStringList shownChips(const FilterBar& bar)
{
    QStringList texts;
    for (QWidget* chip : bar.chipWidgets()) {
        texts << chip->property("chipText").toString();
    }
    return texts;
}

// findChild returns the first tool button found inside the chip, or null when there is none. The
// callers click the result straight away, so a chip must hold a tool button, and a second one
// would make it unclear which is clicked.
QToolButton* removeButton(QWidget* chip)
{
    return chip->findChild<QToolButton*>();
}

// Leaves the other criteria neutral, so the result should give a single chip.
AppFilters released(ReleasedFilter filter)
{
    AppFilters filters;
    filters.released = filter;
    return filters;
}

} // namespace

// The widgets under test are locals of their test function, while the application state they refer
// to belongs to the class and is reset between tests.
class FilterBarTest : public QObject
{
    Q_OBJECT

private slots:

    // QtTest runs this before each test function and again before each data row, so a platform or
    // country changed by one test can't leak into the next. The "macOS" chip texts and the
    // picker's first checked button depend on the Mac being set here.
    void init()
    {
        m_app.reset();
        m_app.state->setPlatform(Platform::mac);
        m_app.state->setCountry("us");
    }

    // Sets twelve criteria at once, so the expected list fixes both the wording and the order of
    // the chips. The price kind and the highest price are separate criteria with a chip each,
    // which is why "Free" and "Under 4.99" appear together.
    void everyCriterionHasItsChipInTheBarsOrder()
    {
        AppFilters filters;
        filters.price = PriceFilter::free;
        filters.maxPrice = 4.99;
        filters.minRating = 4.5;
        filters.minRatingCount = 1200;
        filters.updatedWithin = UpdatedFilter::sixMonths;
        filters.maxSize = SizeFilter::under500MB;
        filters.genre = "Productivity";
        filters.purchases = PurchaseFilter::buyOutright;
        filters.architecture = ArchitectureFilter::appleSilicon;
        filters.released = ReleasedFilter::before(2020);
        filters.runsOn = OSRequirement::atMost("14");
        filters.hideOwned = true;
        const QStringList expected = {
            QStringLiteral("Free"),
            QStringLiteral("Under 4.99"),
            QStringLiteral("★ 4.5+"),
            QStringLiteral("1.2K+ ratings"),
            QStringLiteral("Updated: Last 6 Months"),
            QStringLiteral("Under 500 MB"),
            QStringLiteral("Productivity"),
            QStringLiteral("Can buy outright"),
            QStringLiteral("Apple silicon native"),
            QStringLiteral("Released: Before 2020"),
            QStringLiteral("Runs on macOS 14"),
            QStringLiteral("Not in My Apps"),
        };
        QCOMPARE(chipTexts(filters), expected);
        // Each chip resets only its own criterion.
        const auto chips = FilterBar::chips(filters, Platform::mac);
        // A failed QCOMPARE leaves the function, so here chips and expected are known to have
        // equal length and the same index is valid in both. With twelve criteria set, one reset
        // must leave 12 - 1 = 11. The count alone would also pass if a chip cleared its
        // neighbour's criterion, so the chip's own text must be gone too.
        for (std::size_t i = 0; i < chips.size(); ++i) {
            // Starts from a new copy on each pass. Resetting the same object again and again would
            // leave 11, then 10, and fail the count on the second chip.
            AppFilters reset = filters;
            chips[i].reset(reset);
            QCOMPARE(reset.activeCount(), 11);
            QVERIFY(!chipTexts(reset).contains(expected[static_cast<int>(i)]));
        }
    }

    // The month counts 1, 12 and 24 have wordings of their own: last month, last year and last 2
    // years. A count such as 18, which isn't a whole number of years, stays in months.
    void releasedAndRunsOnTexts_data()
    {
        QTest::addColumn<AppFilters>("filters");
        QTest::addColumn<Platform>("platform");
        QTest::addColumn<QString>("chip");
        QTest::newRow("one month") << released(ReleasedFilter::within(1)) << Platform::mac
                                   << QStringLiteral("Released: Last Month");
        QTest::newRow("12 months") << released(ReleasedFilter::within(12)) << Platform::mac
                                   << QStringLiteral("Released: Last Year");
        QTest::newRow("24 months") << released(ReleasedFilter::within(24)) << Platform::mac
                                   << QStringLiteral("Released: Last 2 Years");
        QTest::newRow("18 months") << released(ReleasedFilter::within(18)) << Platform::mac
                                   << QStringLiteral("Released: Last 18 Months");
        QTest::newRow("from 2020") << released(ReleasedFilter::from(2020)) << Platform::mac
                                   << QStringLiteral("Released: 2020 or later");
        // One requirement serves both rows, which shows that the system name comes from the
        // platform and not from the stored version: 17.2 reads "iOS" for the iPad and "macOS" for
        // the Mac.
        AppFilters runsOn;
        runsOn.runsOn = OSRequirement::atMost("17.2");
        QTest::newRow("iPad reads iOS") << runsOn << Platform::ipad << QStringLiteral("Runs on iOS 17.2");
        QTest::newRow("Mac reads macOS") << runsOn << Platform::mac << QStringLiteral("Runs on macOS 17.2");
    }

    void releasedAndRunsOnTexts()
    {
        QFETCH(AppFilters, filters);
        QFETCH(Platform, platform);
        QFETCH(QString, chip);
        // Comparing with a list of one text also proves that the neutral criteria add no chips.
        QCOMPARE(chipTexts(filters, platform), QStringList{chip});
    }

    void barWithoutCriteria()
    {
        FilterBar bar(*m_app.state);
        QCOMPARE(bar.filtersButton()->text(), QStringLiteral("Filters"));
        QCOMPARE(FilterBar::filtersButtonSymbol(0), QStringLiteral("line.3.horizontal.decrease.circle"));
        QVERIFY(bar.chipWidgets().isEmpty());
        // isHidden() asks whether the button itself was hidden. isVisible() would be false for
        // every child of a bar that was never shown, so it would prove nothing here.
        QVERIFY(bar.clearAllButton()->isHidden());
    }

    // A page that sets the filters gets no filtersChanged back, while a click on a chip sends it
    // once. Without that difference, a page answering the signal with setFilters() could go round
    // in a loop.
    void oneCriterionHasNoClearAllAndItsChipClearsIt()
    {
        FilterBar bar(*m_app.state);
        QSignalSpy edits(&bar, &FilterBar::filtersChanged);
        AppFilters filters;
        filters.minRating = 4;
        bar.setFilters(filters);
        QCOMPARE(edits.count(), 0);
        QCOMPARE(bar.filtersButton()->text(), QStringLiteral("Filters (1)"));
        QCOMPARE(FilterBar::filtersButtonSymbol(1), QStringLiteral("line.3.horizontal.decrease.circle.fill"));
        QCOMPARE(shownChips(bar), QStringList{QStringLiteral("★ 4+")});
        QVERIFY(bar.clearAllButton()->isHidden());
        removeButton(bar.chipWidgets().front())->click();
        QCOMPARE(edits.count(), 1);
        QCOMPARE(edits.front().front().value<AppFilters>(), AppFilters());
        QCOMPARE(bar.filtersButton()->text(), QStringLiteral("Filters"));
        // Runs the event loop until the list is empty, so the chip widget may go a little later
        // than the click. The new filters and the button title get no such delay and are checked
        // at once above.
        QTRY_VERIFY(bar.chipWidgets().isEmpty());
    }

    // The sort order and layout are set before the spies exist, so a sort signal counted later
    // could come only from removing chips or clearing. Clearing everything concerns the criteria:
    // the sort stays silent and the list layout stays checked.
    void removingOneChipKeepsTheOthersAndClearAllResetsEverything()
    {
        FilterBar bar(*m_app.state);
        bar.setSort(SortOrder::rating);
        bar.setResultsLayout(ResultsLayout::list);
        QSignalSpy edits(&bar, &FilterBar::filtersChanged);
        QSignalSpy sorts(&bar, &FilterBar::sortChanged);
        AppFilters filters;
        filters.maxPrice = 4.99;
        filters.genre = "Games";
        filters.hideOwned = true;
        bar.setFilters(filters);
        QVERIFY(!bar.clearAllButton()->isHidden());
        QCOMPARE(bar.chipWidgets().size(), 3);
        // Chips follow the bar's fixed order, here highest price, genre, then not owned, so index
        // 1 is the genre chip.
        removeButton(bar.chipWidgets().at(1))->click();
        QCOMPARE(shownChips(bar), (QStringList{QStringLiteral("Under 4.99"), QStringLiteral("Not in My Apps")}));
        QVERIFY(!bar.filters().genre);
        QCOMPARE(bar.filters().maxPrice, std::optional<double>(4.99));
        bar.clearAllButton()->click();
        QCOMPARE(bar.filters(), AppFilters());
        QCOMPARE(edits.back().front().value<AppFilters>(), AppFilters());
        QCOMPARE(sorts.count(), 0);
        QVERIFY(bar.layoutButton(ResultsLayout::list)->isChecked());
    }

    // The steps build on each other: enriching stays on from the start until it is turned off near
    // the end, and the counts 12 of 42 stay in force until the last call. With no apps at all,
    // nothing is shown even while enriching is on.
    void countGroup()
    {
        FilterBar bar(*m_app.state);
        bar.setCounts(0, 0);
        bar.setEnriching(true);
        QVERIFY(bar.countTexts().isEmpty());
        bar.setCounts(42, 42);
        QCOMPARE(bar.countTexts(), QStringList{QStringLiteral("42 apps")});
        bar.setCounts(12, 42);
        QCOMPARE(bar.countTexts(), QStringList{QStringLiteral("12 of 42")});
        // Enriching matters only for the criteria that wait for catalog facts: the rating ones on the Mac,
        // whose ratings only the catalog holds.
        AppFilters filters;
        filters.minRating = 4;
        bar.setFilters(filters);
        bar.setOsPlatform(Platform::iphone);
        QCOMPARE(bar.countTexts(), QStringList{QStringLiteral("12 of 42")});
        bar.setOsPlatform(Platform::mac);
        QCOMPARE(bar.countTexts(), (QStringList{QStringLiteral("checking…"), QStringLiteral("12 of 42")}));
        // A minimum rating of 0 means no rating criterion, so from here the purchase criterion
        // alone decides. It brings up "checking…" on the iPhone too, where the rating criterion
        // did not.
        filters.minRating = 0;
        filters.purchases = PurchaseFilter::hasSubscription;
        bar.setFilters(filters);
        bar.setOsPlatform(Platform::iphone);
        QCOMPARE(bar.countTexts(), (QStringList{QStringLiteral("checking…"), QStringLiteral("12 of 42")}));
        bar.setEnriching(false);
        QCOMPARE(bar.countTexts(), QStringList{QStringLiteral("12 of 42")});
        // The apps whose facts could not be had are counted apart, never among those that fail the criteria.
        bar.setCounts(2, 12, 10);
        QCOMPARE(bar.countTexts(), QStringList{QStringLiteral("2 of 12 · 10 couldn't be checked")});
    }

    // Relevance is the neutral order: the menu calls it "Default" while the button keeps its plain
    // title "Sort". Another order puts its own name on the button. The action pointers taken
    // before the trigger are read again after it, so the bar must keep its menu actions and not
    // rebuild them on a change.
    void sortMenu()
    {
        FilterBar bar(*m_app.state);
        QSignalSpy sorts(&bar, &FilterBar::sortChanged);
        bar.setSort(SortOrder::relevance);
        QCOMPARE(bar.sortButton()->text(), QStringLiteral("Sort"));
        const auto actions = bar.sortButton()->menu()->actions();
        QCOMPARE(actions.size(), 8);
        QCOMPARE(actions.front()->text(), QStringLiteral("Default"));
        QVERIFY(actions.front()->isChecked());
        actions.at(4)->trigger();
        QCOMPARE(sorts.count(), 1);
        QCOMPARE(sorts.front().front().value<SortOrder>(), SortOrder::popularity);
        QCOMPARE(bar.sortButton()->text(), QStringLiteral("Most Rated"));
        QVERIFY(actions.at(4)->isChecked());
    }

    void layoutPicker()
    {
        FilterBar bar(*m_app.state);
        bar.setResultsLayout(ResultsLayout::grid);
        QSignalSpy layouts(&bar, &FilterBar::resultsLayoutChanged);
        QCOMPARE(bar.layoutButton(ResultsLayout::grid)->accessibleName(), QStringLiteral("Cards"));
        QCOMPARE(bar.layoutButton(ResultsLayout::showcase)->accessibleName(), QStringLiteral("Showcase"));
        QCOMPARE(bar.layoutButton(ResultsLayout::list)->toolTip(), QStringLiteral("Cards, list, or showcase layout"));
        bar.layoutButton(ResultsLayout::showcase)->click();
        QCOMPARE(layouts.count(), 1);
        QCOMPARE(layouts.front().front().value<ResultsLayout>(), ResultsLayout::showcase);
    }

    // Neither setSort() nor setResultsLayout() is called, and that is what keeps the sort and
    // layout buttons off the bar. The bar must really be on screen here, since isVisible() is
    // false for children of an unshown window. The platform given to the bar wins over the
    // application's, which init() set to the Mac.
    void pageWithoutSortOrLayout()
    {
        FilterBar bar(*m_app.state);
        bar.setOsPlatform(Platform::iphone);
        bar.setCounts(3, 3);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar, korvane::test::kUnhurriedWaitMs));
        QVERIFY(bar.filtersButton()->isVisible());
        QVERIFY(!bar.sortButton()->isVisible());
        QVERIFY(!bar.layoutButton(ResultsLayout::grid)->isVisible());
        QCOMPARE(bar.effectivePlatform(), Platform::iphone);
    }

    // This bar has no platform of its own, so it follows the application's. The second comparison
    // waits, which lets the chips be rebuilt from the event loop.
    void runsOnChipFollowsTheApplicationsPlatform()
    {
        FilterBar bar(*m_app.state);
        AppFilters filters;
        filters.runsOn = OSRequirement::atMost("14");
        bar.setFilters(filters);
        QCOMPARE(shownChips(bar), QStringList{QStringLiteral("Runs on macOS 14")});
        m_app.state->setPlatform(Platform::ipad);
        QTRY_COMPARE(shownChips(bar), QStringList{QStringLiteral("Runs on iOS 14")});
    }

    void filtersButtonTogglesThePopoverWithAFreshForm()
    {
        FilterBar bar(*m_app.state);
        QSignalSpy written(&bar, &FilterBar::filtersChanged);
        bar.setAvailableGenres({QStringLiteral("Games")});
        bar.setOsPlatform(Platform::iphone);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar, korvane::test::kUnhurriedWaitMs));
        QVERIFY(bar.filterForm() == nullptr);
        bar.filtersButton()->click();
        QVERIFY(bar.isFilterPopoverOpen());
        // A QPointer turns null when its object is destroyed, which lets the test see later that
        // closing the popover really deletes the form.
        QPointer<FilterForm> form = bar.filterForm();
        QVERIFY(form != nullptr);
        QCOMPARE(form->state().platform(), Platform::iphone);
        // This pointer is used again after the genres change, so the form must refill the same
        // combo box and not replace it. Entry 0 is the "no genre" choice, so the first genre is at
        // index 1.
        auto* category = form->findChild<QComboBox*>(QStringLiteral("category"));
        QCOMPARE(category->itemText(1), QStringLiteral("Games"));

        // A choice in the form is the bar's at once: chip, button title and the page's signal.
        form->findChild<QWidget*>(QStringLiteral("price"))->findChildren<QToolButton*>().at(2)->click();
        QCOMPARE(bar.filters().price, PriceFilter::paid);
        QCOMPARE(shownChips(bar), QStringList{QStringLiteral("Paid")});
        QCOMPARE(bar.filtersButton()->text(), QStringLiteral("Filters (1)"));
        QCOMPARE(written.size(), 1);

        // A change from the page shows in the open form.
        AppFilters fromPage;
        fromPage.hideOwned = true;
        bar.setFilters(fromPage);
        QVERIFY(form->findChild<QCheckBox*>(QStringLiteral("hideOwned"))->isChecked());

        // So do the genres of results that arrive while it is open; without any, no category row.
        bar.setAvailableGenres({QStringLiteral("Books"), QStringLiteral("Games")});
        // Three entries are the "All" choice plus Books and Games, which puts Games at index 2.
        QCOMPARE(category->count(), 3);
        QCOMPARE(category->itemText(2), QStringLiteral("Games"));
        bar.setAvailableGenres({});
        QVERIFY(category->isHidden());
        bar.setAvailableGenres({QStringLiteral("Books")});
        QVERIFY(!category->isHidden());

        // Closing gives up the form, possibly through a delayed delete, hence the wait for the
        // pointer to turn null. Opening again builds another one from the bar's current values.
        bar.toggleFilterPopover();
        QVERIFY(!bar.isFilterPopoverOpen());
        QTRY_VERIFY(form.isNull());
        bar.toggleFilterPopover();
        QVERIFY(bar.filterForm() != nullptr);
        QVERIFY(bar.filterForm() != form);
    }

    // The link works both ways: a click writes the platform to the state, and a platform set on
    // the state moves the checked button, at once and without waiting for events.
    void platformPickerWritesTheState()
    {
        PlatformPicker picker(*m_app.state);
        QVERIFY(picker.button(Platform::mac)->isChecked());
        QCOMPARE(picker.button(Platform::iphone)->text(), QStringLiteral("iPhone"));
        picker.button(Platform::ipad)->click();
        QCOMPARE(m_app.state->platform(), Platform::ipad);
        m_app.state->setPlatform(Platform::iphone);
        QVERIFY(picker.button(Platform::iphone)->isChecked());
        QCOMPARE(PlatformPicker::optionSymbol(Platform::mac), QStringLiteral("macbook"));
    }

    void countryPickerShowsAndWritesTheStorefront()
    {
        m_app.state->setCountry("gb");
        CountryPicker picker(*m_app.state);
        QCOMPARE(picker.text(), QStringLiteral("🇬🇧 United Kingdom"));
        QCOMPARE(picker.accessibleName(), QStringLiteral("Storefront: United Kingdom"));
        QCOMPARE(picker.toolTip(), QStringLiteral("App Store country"));
        const auto rows = picker.options()->actions();
        QCOMPARE(rows.size(), 51);
        QCOMPARE(rows.front()->text(), QStringLiteral("🇦🇷 Argentina"));
        // For a code with no row, the picker shows the first country as its text but checks no
        // row, so the menu doesn't claim a choice that was never made. Triggering a row then
        // writes the code kept in that row's data to the state.
        m_app.state->setCountry("zz");
        QCOMPARE(picker.text(), QStringLiteral("🇦🇷 Argentina"));
        QVERIFY(std::none_of(rows.begin(), rows.end(), [](QAction* row) { return row->isChecked(); }));
        rows.at(3)->trigger();
        QCOMPARE(QString::fromStdString(m_app.state->country()), rows.at(3)->data().toString());
        QVERIFY(rows.at(3)->isChecked());
    }

private:
    // The bars and pickers are built from *m_app.state, so they must not outlive it. As locals
    // they are gone before init() resets the rig for the next test.
    test::AppStateRig m_app;
};

KORVANE_QTEST_MAIN(FilterBarTest)
#include "FilterBarTest.moc"
