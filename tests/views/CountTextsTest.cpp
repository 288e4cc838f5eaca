// Every count the window writes in words reads in the singular for one: "1 app", never "1 apps".
#include "app/DealsService.h"
#include "app/DesktopTexts.h"
#include "components/FilterBar.h"
#include "components/NoMatchesView.h"
#include "components/RatingStars.h"
#include "models/AppFilters.h"
#include "support/QtTestMain.h"
#include "views/collections/CollectionListModel.h"
#include "views/deals/DealsListing.h"
#include "views/detail/sections/RankHistorySection.h"
#include "views/developer/BundleCard.h"
#include "views/myapps/MyAppsListing.h"

#include <QTest>
#include <functional>
#include <vector>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

// One row of the table. The text is held as a function and called inside the test, so a widget
// such as the stars is built while its own row runs.
struct CountCase
{
    // Doubles as the row's tag in the test output, so it should differ from row to row.
    const char* place;
    /// The text the place writes for a count of one.
    std::function<QString()> text;
    QString expected;
};

// Reads the name back through the list model's accessible text, the path a screen reader's text
// takes, instead of calling a wording function directly as the other rows do.
QString collectionRowName()
{
    FiledCollection filed;
    filed.collection.name = "Work";
    // One default-made entry is enough: the row is named from how many entries there are, giving
    // "Work, 1 app".
    filed.entries.resize(1);
    CollectionListModel model;
    model.setRecords({filed});
    return model.data(model.index(0), Qt::AccessibleTextRole).toString();
}

// The table is built on the first call and kept for the run. The data function hands out positions
// in it and the test looks them up again, so both must see the same vector in the same order.
const std::vector<CountCase>& countCases()
{
    static const std::vector<CountCase> cases = {
        {"result list's count, all shown", [] { return FilterBar::countText(1, 1); }, u"1 app"_s},
        {"rank history caption, one catalog point",
         [] {
             // A single point, rank 12 today, is one catalog point and must be captioned "1
             // change".
             return RankHistorySection::caption(RankPoints{{{Date::now(), 12, "topFree", std::nullopt}}, false});
         },
         u"1 change"_s},
        {"collection row's name", collectionRowName, u"Work, 1 app"_s},
        {"bundle card", [] { return BundleCard::memberCountText(1); }, u"1 app in this bundle"_s},
        {"My Apps count", [] { return MyAppsListing::countText(1, 1); }, u"1 app"_s},
        {"My Apps, no match", [] { return MyAppsListing::noMatchesText(QString(), 1); },
         u"Your 1 app doesn't match these filters."_s},
        {"no matches while the catalog is asked",
         [] {
             AppFilters filters;
             filters.minRating = 4;
             return NoMatchesView::checkingDescription(filters, Platform::mac, 1);
         },
         u"Korvane is looking up ratings for this app. It appears if it matches."_s},
        {"deals, storefront not collected",
         [] { return DealsListing::notCollectedDescription(1, u"France"_s, u"United States"_s); },
         u"Korvane tracks prices on 1 storefront, and France isn't one of them yet. You can look at United States "
         u"deals instead, or scan this storefront yourself \u2014 that builds history from today onward."_s},
        {"deals, none yet", [] { return DealsListing::emptyExplanation(1, std::nullopt).section(u"\n\n"_s, 1); },
         u"A scan always re-checks your watchlist and collections, then the 1 app it knows on this storefront."_s},
        {"deals scan summary", [] { return QString::fromStdString(DealsService::summary(3, 1, 1, 3)); },
         u"Checked 1 watched + 1 collected + 1 other"_s},
        {"stars' spoken name", [] { return RatingStars(4.5, 1).accessibleName(); }, u"4.5 out of 5 stars, 1 rating"_s},
        {"My Apps scan without a network", [] { return DesktopTexts::offlineScanFailure(1); },
         u"No internet connection. Korvane found 1 app on this computer but needs the network to match it to the "
         u"App Store."_s},
    };
    return cases;
}

} // namespace

class CountTextsTest : public QObject
{
    Q_OBJECT

private slots:

    // Passes an index through the column in place of the case itself, which would have to be made
    // known to Qt's meta-type system first.
    void aCountOfOneReadsInTheSingular_data()
    {
        QTest::addColumn<int>("index");
        for (std::size_t index = 0; index < countCases().size(); ++index) {
            // The index is cast to int because the column was added as int; QTest requires the two
            // types to agree.
            QTest::addRow("%s", countCases()[index].place) << static_cast<int>(index);
        }
    }

    void aCountOfOneReadsInTheSingular()
    {
        QFETCH(int, index);
        // A reference into the static table, so the function and its expected text stay valid for
        // the whole comparison.
        const CountCase& row = countCases()[static_cast<std::size_t>(index)];
        QCOMPARE(row.text(), row.expected);
    }
};

KORVANE_QTEST_MAIN(CountTextsTest)
#include "CountTextsTest.moc"
