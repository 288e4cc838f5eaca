/*
 * Checks how the storefront comparison section and its price grid present a comparison, from the
 * first offer through progress to the finished prices. Most tests create an AppDetailState, build
 * a section over it, push activity or a comparison into the state, and find the resulting widgets
 * by type or object name. Tests of the grid alone hand it a comparison directly or ask its static
 * functions. The contrast tests render to an image and measure the drawn price against its ground.
 * Small builders make the priced, unsold and failed rows that the comparisons consist of.
 */
#include "views/detail/sections/StorefrontComparisonSection.h"

#include "components/Contrast.h"
#include "components/LinkButton.h"
#include "components/StoreFailureNote.h"
#include "components/Theme.h"
#include "models/Storefront.h"
#include "support/AppRecord.h"
#include "support/AppStateRig.h"
#include "support/DesktopPalettes.h"
#include "support/DrawnContrast.h"
#include "support/LocaleGuard.h"
#include "support/QtTestMain.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/sections/StorefrontPriceGrid.h"

#include <QLabel>
#include <QSignalSpy>
#include <memory>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

// Returns a copy of the known storefront with this code, so tests get its real name, such as
// "Japan" for "jp". An unknown code is not an error: the row then repeats the code where the name
// would be.
Storefront storefront(const std::string& code)
{
    for (const Storefront& row : Storefront::all()) {
        if (row.code == code) {
            return row;
        }
    }
    return {code, code, ""};
}

// An available storefront. Its formatted text stays unset, so a test that needs one, such as "5,99
// €", assigns formattedPrice afterwards. Passing no currency is allowed and keeps the row out of
// price comparisons.
StorefrontPrice priced(const std::string& code, std::optional<double> price, std::optional<std::string> currency)
{
    return {storefront(code), price, std::nullopt, std::move(currency), true};
}

// A storefront that answered but does not sell the app: no price, no currency and not available.
// The grid words it "Not available".
StorefrontPrice unsold(const std::string& code)
{
    return {storefront(code), std::nullopt, std::nullopt, std::nullopt, false};
}

// Differs from an unsold row only by its failure message, which is what makes the grid say
// "Failed" instead of "Not available".
StorefrontPrice failed(const std::string& code)
{
    StorefrontPrice row = unsold(code);
    row.failure = "Apple's server returned an error (HTTP 503).";
    return row;
}

QString labelText(QWidget* within, const char* name)
{
    auto* label = within->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : u"<none>"_s;
}

// Keeps the cells' order, so one comparison checks which cell is marked and also how many cells
// there are.
std::vector<bool> cheapestMarks(const std::vector<StorefrontPriceGrid::Cell>& cells)
{
    std::vector<bool> marks;
    for (const auto& cell : cells) {
        marks.push_back(cell.isCheapest);
    }
    return marks;
}

} // namespace

// Needed for these types to travel through addColumn and QFETCH, and placed at global scope
// because the macro does not work inside a namespace.
Q_DECLARE_METATYPE(StorefrontComparison)
Q_DECLARE_METATYPE(StorefrontPrice)
Q_DECLARE_METATYPE(std::vector<bool>)

class StorefrontComparisonSectionTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::LocaleGuard> m_locale;
    // Supplies the application state that each page state is built on; init() resets it before
    // every test and data row.
    test::AppStateRig m_app;

    // The test object owns the returned state, so callers do not delete it. It outlives the
    // section on the caller's stack, which works on it by reference.
    AppDetailState* page(std::string country = "de")
    {
        return new AppDetailState(test::appRecord(5, "Weather", 4.99), std::move(country), Platform::iphone,
                                  *m_app.state, this);
    }

private slots:

    // The expected summaries, such as "€1.00", depend on US number formatting. The guard is a
    // member so that the locale holds for all tests, not just this function.
    void initTestCase() { m_locale = std::make_unique<test::LocaleGuard>("en_US.UTF-8", "UTC"); }

    void init() { m_app.reset(); }

    void aFreshPageOffersTheComparison()
    {
        AppDetailState* state = page();
        StorefrontComparisonSection section(*state);
        QCOMPARE(labelText(&section, "comparisonIntro"),
                 u"Apple prices apps differently by country. Check this app across 12 storefronts — it costs one "
                 u"request each, so it runs only when you ask."_s);
        auto* compare = section.findChild<LinkButton*>(u"compareStorefronts"_s);
        QVERIFY(compare && compare->isEnabled());
        // The spy has to be connected before the click, since it records only signals sent after
        // it was made.
        QSignalSpy requested(state, &AppDetailState::comparisonRequested);
        compare->click();
        QCOMPARE(requested.count(), 1);
    }

    // Walks one section through a whole run: started without a report, reporting progress, then
    // finished with prices. Each step builds on the one before, so their order matters.
    void aRunningComparisonShowsItsProgressEverywhere()
    {
        AppDetailState* state = page();
        StorefrontComparisonSection section(*state);
        QSignalSpy requested(state, &AppDetailState::comparisonRequested);

        // Another page's comparison has started but not reported yet: the button waits, the intro goes.
        state->setComparisonActivity(true, std::nullopt);
        // The section may catch up with the activity a little later, so this check retries instead
        // of looking once.
        QTRY_VERIFY(!section.findChild<QLabel*>(u"comparisonIntro"_s));
        auto* compare = section.findChild<LinkButton*>(u"compareStorefronts"_s);
        QVERIFY(compare && !compare->isEnabled());
        // Asks the state directly, past the disabled button: the state itself must turn down a
        // second request while a comparison runs.
        state->requestComparison();
        QCOMPARE(requested.count(), 0);

        state->setComparisonActivity(true, std::string("Checking 3 of 12…"));
        QTRY_COMPARE(labelText(&section, "comparisonProgress"), u"Checking 3 of 12…"_s);
        // Once there is a progress text the button is gone, not merely disabled as it was before
        // the first report.
        QVERIFY(!section.findChild<LinkButton*>(u"compareStorefronts"_s));

        // The activity ends before the result arrives, so neither the progress label nor the
        // button may remain beside the grid.
        state->setComparisonActivity(false, std::nullopt);
        state->setComparison(StorefrontComparison{{priced("de", 5.99, "EUR"), priced("fr", 4.99, "EUR")}});
        QTRY_VERIFY(section.findChild<StorefrontPriceGrid*>());
        QVERIFY(!section.findChild<LinkButton*>(u"compareStorefronts"_s));
        QVERIFY(!section.findChild<QLabel*>(u"comparisonProgress"_s));
        QCOMPARE(labelText(&section, "comparisonFootnote"),
                 u"Prices are shown in each store's own currency and are not converted. “Cheapest” is only marked "
                 u"where storefronts share a currency."_s);
    }

    void aBusyEmptyAnswerLeavesTheComparisonOnOffer()
    {
        AppDetailState* state = page();
        StorefrontComparisonSection section(*state);
        // A comparison without a single price does not count as a result, so the section stays as
        // on a fresh page and the user can ask again.
        state->setComparison(StorefrontComparison{});
        QVERIFY(!section.findChild<StorefrontPriceGrid*>());
        auto* compare = section.findChild<LinkButton*>(u"compareStorefronts"_s);
        QVERIFY(compare && compare->isEnabled());
        QVERIFY(section.findChild<QLabel*>(u"comparisonIntro"_s));
    }

    void cheapestAndSummaryStayWithinACurrency_data()
    {
        QTest::addColumn<StorefrontComparison>("comparison");
        QTest::addColumn<std::vector<bool>>("cheapest");
        QTest::addColumn<QString>("summary");
        const QString none = u"<none>"_s;
        // France is the one lowest at 4.99, and 5.99 - 4.99 gives the €1.00. Germany and Italy tie
        // as the dearest; the summary names Germany, the first of the two.
        QTest::newRow("euros 5.99, 4.99, 5.99")
            << StorefrontComparison{{priced("de", 5.99, "EUR"), priced("fr", 4.99, "EUR"), priced("it", 5.99, "EUR")}}
            << std::vector{false, true, false} << u"🇫🇷 France is €1.00 cheaper than 🇩🇪 Germany"_s;
        // With no difference in price there is no cheapest: neither cell is marked and no summary
        // appears.
        QTest::newRow("same price") << StorefrontComparison{{priced("de", 5.99, "EUR"), priced("fr", 5.99, "EUR")}}
                                    << std::vector{false, false} << none;
        // 4.99 is the smaller number, but dollars and euros are not compared, and a currency with
        // one storefront has nothing to be cheaper than.
        QTest::newRow("alone in its currency")
            << StorefrontComparison{{priced("us", 4.99, "USD"), priced("de", 5.99, "EUR")}} << std::vector{false, false}
            << none;
        // The 0.0 row shares the currency but is passed over, so Canada's 4.99 wins and the saving
        // is 5.99 - 4.99 = $1.00, not 5.99 - 0.
        QTest::newRow("free is never cheapest")
            << StorefrontComparison{{priced("us", 0.0, "USD"), priced("ca", 4.99, "USD"), priced("au", 5.99, "USD")}}
            << std::vector{false, true, false} << u"🇨🇦 Canada is $1.00 cheaper than 🇦🇺 Australia"_s;
        // Two missing currencies do not count as a shared one, so 1.0 against 3.0 names no winner.
        QTest::newRow("no currency takes no part")
            << StorefrontComparison{{priced("us", 1.0, std::nullopt), priced("gb", 3.0, std::nullopt), unsold("jp")}}
            << std::vector{false, false, false} << none;
        // The unsold row still takes its place in the grid, hence three marks, but only 4.99 and
        // 6.99 are compared: a saving of €2.00.
        QTest::newRow("unsold rows are left out")
            << StorefrontComparison{{unsold("de"), priced("fr", 4.99, "EUR"), priced("it", 6.99, "EUR")}}
            << std::vector{false, true, false} << u"🇫🇷 France is €2.00 cheaper than 🇮🇹 Italy"_s;
    }

    void cheapestAndSummaryStayWithinACurrency()
    {
        QFETCH(StorefrontComparison, comparison);
        QFETCH(std::vector<bool>, cheapest);
        QFETCH(QString, summary);
        // The page's country is the same for each row, even where France is not among the prices.
        // The saving is named there all the same, so it does not depend on the page's own
        // storefront.
        AppDetailState* state = page("fr");
        StorefrontComparisonSection section(*state);
        state->setComparison(comparison);
        // Looked up without retrying: the section must have built its grid by the time
        // setComparison() returns.
        auto* grid = section.findChild<StorefrontPriceGrid*>();
        QVERIFY(grid);
        QCOMPARE(cheapestMarks(grid->cells()), cheapest);
        QCOMPARE(labelText(&section, "comparisonSummary"), summary);
    }

    void theGridReadsItsCellsToAScreenReader()
    {
        StorefrontComparison comparison{{priced("de", 5.99, "EUR"), priced("fr", 4.99, "EUR")}};
        // The comma form differs from what the en_US locale would write, so the description can
        // only match if it quotes the formatted text as given. The cheapest mark still comes from
        // the amounts, 4.99 against 5.99.
        comparison.prices[0].formattedPrice = "5,99 €";
        comparison.prices[1].formattedPrice = "4,99 €";
        StorefrontPriceGrid grid;
        grid.setComparison(comparison, "us");
        QCOMPARE(grid.accessibleDescription(), u"Germany: 5,99 €; France: 4,99 € (cheapest)"_s);
    }

    // "Not available" reads 4.5:1 on the section's ground, as the grid draws it.
    void anUnsoldStorefrontReads_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void anUnsoldStorefrontReads()
    {
        QFETCH(bool, dark);
        test::useDesktopStyle(dark);
        QWidget window;
        // The bare grid sits in a plain window, so the ground behind the price is the palette's
        // window colour. At 280 wide it is a single column, and the window's 300 leaves a margin
        // of 10 on either side.
        auto* grid = new StorefrontPriceGrid(&window);
        grid->setComparison(StorefrontComparison{{unsold("jp")}}, "us");
        grid->setGeometry(10, 10, 280, grid->heightForWidth(280));
        window.resize(300, grid->height() + 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, korvane::test::kUnhurriedWaitMs));
        const QImage image = window.grab().toImage();
        // The price stands at the cell's trailing end, the name ("Japan") at its leading half.
        const QRect price(grid->x() + grid->width() / 2, grid->y(), grid->width() / 2, grid->height());
        // Measures only the right half, from x = 10 + 140 = 150, because the name drawn in the
        // left half could otherwise pass for the price's contrast.
        const double ratio = test::strongestContrast(image, price, window.palette().color(QPalette::Window));
        // The faintest text level sits at the threshold itself; 8-bit colour rounding may take a hair off.
        QVERIFY2(ratio >= Theme::kTextContrast - 0.01,
                 qPrintable(u"\"Not available\" reads %1:1"_s.arg(ratio, 0, 'f', 2)));
    }

    // A storefront that could not be checked says so in a word that leaves its name whole, in a cell
    // as narrow as the grid draws one.
    void aFailedStorefrontKeepsItsNameWhole()
    {
        StorefrontPriceGrid grid;
        grid.setComparison(StorefrontComparison{{failed("gb"), priced("us", 4.99, "USD")}}, "gb");
        // The height follows from the same width, so the name and the word "Failed" get the room
        // that the grid itself asks for at its narrowest column.
        grid.resize(StorefrontPriceGrid::kMinimumColumnWidth,
                    grid.heightForWidth(StorefrontPriceGrid::kMinimumColumnWidth));
        QCOMPARE(grid.cells()[0].price, u"Failed"_s);
        QVERIFY(grid.cells()[0].failed);
        // A name cut short to make room for the price would differ here.
        QCOMPARE(grid.drawnName(0), u"United Kingdom"_s);
    }

    // A faint price, unsold or failed, reads 4.5:1 on the cell under it in the section's own card, the
    // page's storefront's tinted one too.
    void aFaintCellReadsOnItsGround_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<StorefrontPrice>("row");
        QTest::addColumn<QString>("pageCountry");
        // Gives three rows for each look. The third sets the page's country to the row's own, jp,
        // which puts the price on the tinted cell instead of the plain one.
        for (const bool dark : {false, true}) {
            const char* look = dark ? "dark" : "light";
            QTest::addRow("%s, not sold", look) << dark << unsold("jp") << u"de"_s;
            QTest::addRow("%s, failed", look) << dark << failed("jp") << u"de"_s;
            QTest::addRow("%s, failed, the page's own", look) << dark << failed("jp") << u"jp"_s;
        }
    }

    void aFaintCellReadsOnItsGround()
    {
        QFETCH(bool, dark);
        QFETCH(StorefrontPrice, row);
        QFETCH(QString, pageCountry);
        // The style is set before the section exists, so its widgets are built with the palette
        // under test.
        test::useDesktopStyle(dark);
        AppDetailState* state = page(pageCountry.toStdString());
        StorefrontComparisonSection section(*state);
        state->setComparison(StorefrontComparison{{row}});
        section.resize(360, 400);
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section, korvane::test::kUnhurriedWaitMs));
        auto* grid = section.findChild<StorefrontPriceGrid*>();
        QVERIFY(grid != nullptr);
        const QImage image = section.grab().toImage();
        // The image covers the whole section, so the grid's corner is translated into the
        // section's coordinates before any pixel is picked.
        const QPoint origin = grid->mapTo(&section, QPoint(0, 0));
        // The comparison has one row, so the height of the whole grid is also the height of its
        // first cell.
        const int cellHeight = grid->heightForWidth(grid->width());
        const int columns = StorefrontPriceGrid::columnsFor(grid->width());
        // The gaps between columns are taken off before dividing: two columns share the width less
        // one gap, while a single column keeps all of it.
        const int cellWidth = (grid->width() - (columns - 1) * StorefrontPriceGrid::kColumnSpacing) / columns;
        // The price stands at the trailing end of the first cell; the ground shows in its padding.
        const QRect price(origin.x() + cellWidth / 2, origin.y(), cellWidth / 2 - 2, cellHeight);
        // Reads the ground from the picture, 2 pixels inside the cell's leading edge, because the
        // cell's colour depends on whether it is the page's storefront; the palette alone would
        // not tell.
        const QColor ground = image.pixelColor(origin.x() + 2, origin.y() + cellHeight / 2);
        const double ratio = test::strongestContrast(image, price, ground);
        QVERIFY2(ratio >= Theme::kTextContrast - 0.01,
                 qPrintable(u"\u201C%1\u201D reads %2:1"_s.arg(grid->cells()[0].price).arg(ratio, 0, 'f', 2)));
    }

    // A saving named beside storefronts that failed says that it leaves them out.
    void theSavingSaysItLeavesOutTheFailedStorefronts_data()
    {
        // The note depends on a failure alone, while its extra sentence needs a failure and a
        // saving together. In the last row both prices are 4.99, so there is no saving from which
        // anything could be left out.
        QTest::addColumn<StorefrontComparison>("comparison");
        QTest::addColumn<bool>("noteShown");
        QTest::addColumn<bool>("leftOutSaid");
        QTest::newRow("a saving beside a failure")
            << StorefrontComparison{{priced("de", 5.99, "EUR"), priced("fr", 4.99, "EUR"), failed("it")}} << true
            << true;
        QTest::newRow("a saving, every storefront answered")
            << StorefrontComparison{{priced("de", 5.99, "EUR"), priced("fr", 4.99, "EUR")}} << false << false;
        QTest::newRow("a failure, no saving")
            << StorefrontComparison{{priced("de", 4.99, "EUR"), priced("fr", 4.99, "EUR"), failed("it")}} << true
            << false;
    }

    void theSavingSaysItLeavesOutTheFailedStorefronts()
    {
        QFETCH(StorefrontComparison, comparison);
        QFETCH(bool, noteShown);
        QFETCH(bool, leftOutSaid);
        AppDetailState* state = page("fr");
        StorefrontComparisonSection section(*state);
        state->setComparison(comparison);
        auto* note = section.findChild<StoreFailureNote*>(u"comparisonFailedStorefronts"_s);
        QCOMPARE(note != nullptr, noteShown);
        // Without a note there is no text to read, so leftOutSaid counts only in the rows that
        // expect one.
        if (note != nullptr) {
            QCOMPARE(note->text().contains(StorefrontComparisonSection::leftOutText()), leftOutSaid);
        }
    }

    void cellsShowPricesAndThePagesStorefront()
    {
        StorefrontComparison comparison{{priced("de", 5.99, "EUR"), priced("us", 0.0, "USD"), unsold("jp")}};
        comparison.prices[0].formattedPrice = "5,99 €";
        // Builds the cells without a widget. The three rows cover the price wordings in turn:
        // given formatted text is used as it stands, a price of 0.0 reads "Free", and an unsold
        // row reads "Not available".
        const auto cells = StorefrontPriceGrid::cellsOf(comparison, "us");
        QCOMPARE(cells[0].price, u"5,99 €"_s);
        QCOMPARE(cells[1].price, u"Free"_s);
        QCOMPARE(cells[2].price, u"Not available"_s);
        QVERIFY(!cells[2].isAvailable);
        QCOMPARE(cells[1].name, u"United States"_s);
        QVERIFY(cells[1].isPageStorefront && !cells[0].isPageStorefront && !cells[2].isPageStorefront);
        // Two columns with their gap first fit at 308; 307 is one pixel short and falls back to
        // one. A narrow width such as 100 still gets a column, which matters because the cell
        // width is divided by this number.
        QCOMPARE(StorefrontPriceGrid::columnsFor(100), 1);
        QCOMPARE(StorefrontPriceGrid::columnsFor(308), 2);
        QCOMPARE(StorefrontPriceGrid::columnsFor(307), 1);
    }
};

// The class with Q_OBJECT is defined in a source file, so the generated .moc has to be included
// after it for the test to link.
KORVANE_QTEST_MAIN(StorefrontComparisonSectionTest)
#include "StorefrontComparisonSectionTest.moc"
