/*
 * Checks the lower sections of the detail page, from release notes down to the information grid,
 * by changing an AppDetailState and reading back the section's widgets. Sections are built first
 * and fed afterwards in many tests, so these also prove that a section follows the state's changes
 * without being rebuilt. Data comes in by two routes, the looked-up record and the catalog's
 * enrichment, and several tests are about which of them wins. No window is shown, so visibility is
 * asked relative to a parent or through isHidden(). init() renews the locale guard and sets
 * storefront us and platform iphone, on which the expected texts and targets rely.
 */
#include "components/AdaptiveGridLayout.h"
#include "components/ExpandableText.h"
#include "components/InAppPurchaseList.h"
#include "components/InAppPurchaseListModel.h"
#include "components/LineLimitedLabel.h"
#include "components/MonetizationBadge.h"
#include "components/ReviewListModel.h"
#include "components/ReviewsListView.h"
#include "components/VersionTimelineModel.h"
#include "components/VersionTimelineView.h"
#include "platform/SettingsKeys.h"
#include "support/AppRecord.h"
#include "support/AppStateRig.h"
#include "support/LocaleGuard.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/sections/DescriptionSection.h"
#include "views/detail/sections/DetailSections.h"
#include "views/detail/sections/InAppPurchasesSection.h"
#include "views/detail/sections/InformationSection.h"
#include "views/detail/sections/PromotionalTextBlock.h"
#include "views/detail/sections/RatingDistribution.h"
#include "views/detail/sections/RatingsSection.h"
#include "views/detail/sections/ReviewsSection.h"
#include "views/detail/sections/VersionHistorySection.h"
#include "views/detail/sections/WhatsNewSection.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <memory>

using namespace korvane;
using namespace Qt::StringLiterals;

// Lets the rating rows carry histograms through QTest columns and QFETCH.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// For timestamps known to parse: the optional is dereferenced without a check.
Date at(const char* iso)
{
    return *parseIso8601(iso);
}

// Gives an empty string for a hidden label, so one comparison covers both text and visibility.
// isVisibleTo() works here although no window is on screen, where isVisible() would be false.
QString text(const QLabel* label)
{
    return label->isVisibleTo(label->parentWidget()) ? label->text() : QString();
}

// A subscription gets the one-month period P1M whatever its name says, and a one-time purchase
// gets none. The product id is what earlier prices are matched by.
InAppPurchase purchase(std::string name, bool subscription, double price, std::string productId)
{
    InAppPurchase made;
    made.name = std::move(name);
    made.isSubscription = subscription;
    made.price = price;
    made.currencyCode = "USD";
    made.productId = std::move(productId);
    made.recurringPeriod = subscription ? std::optional<std::string>("P1M") : std::nullopt;
    return made;
}

// Reviews differ in their id alone, which is enough for tests that count rows.
AppReview review(std::string id)
{
    AppReview made;
    made.id = std::move(id);
    made.title = "Great";
    made.body = "Works well.";
    made.rating = 5;
    made.userName = "Kim";
    return made;
}

// Fills every field the information grid draws on, so facts() gives all eleven facts. Tests then
// blank or change a field and watch a single cell react.
ITunesApp everyFact()
{
    ITunesApp app = test::appRecord(42, "Weather Pro");
    app.sellerName = "Skies Ltd";
    app.artistName = "Skies";
    // The size is text, not a number. In decimal units 45200000 bytes read as 45.2 MB.
    app.fileSizeBytes = "45200000";
    app.genres = std::vector<std::string>{"Weather", "Utilities"};
    app.primaryGenreName = "Weather";
    app.minimumOsVersion = "13.0";
    app.contentAdvisoryRating = "4+";
    app.languageCodesISO2A = std::vector<std::string>{"EN", "DE", "FR"};
    app.userRatingCount = 12345;
    app.releaseDate = at("2021-03-04T10:00:00Z");
    app.currentVersionReleaseDate = at("2024-05-06T10:00:00Z");
    app.version = "3.2.1";
    app.bundleId = "com.example.weather";
    return app;
}

std::vector<QString> labels(const std::vector<InformationSection::Fact>& facts)
{
    std::vector<QString> made;
    for (const auto& fact : facts) {
        made.push_back(fact.label);
    }
    return made;
}

/// What the catalog did for the page's app.
enum CatalogAnswer
{
    // The request is still open: the test sets neither an enrichment nor a failure.
    kCatalogAsked,
    kCatalogAnswered,
    kCatalogFailed,
};

// An absent fact and one with an empty value both give an empty string. Tests that must tell them
// apart also check the number of facts.
QString valueOf(const std::vector<InformationSection::Fact>& facts, const QString& label)
{
    for (const auto& fact : facts) {
        if (fact.label == label) {
            return fact.value;
        }
    }
    return {};
}

} // namespace

/// The lower sections of the detail page over a state the test fills through its setters.
class DetailLowerSectionsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    test::AppStateRig m_app;
    // Held by pointer so that each test gets a new guard in init() and gives it up in cleanup(),
    // even when a check fails halfway.
    std::unique_ptr<test::LocaleGuard> m_locale;

    // By default the page is opened for a fixed storefront and platform. Passing nullopt for the
    // country makes the page follow the window's storefront, which the reviews test relies on.
    std::unique_ptr<AppDetailState> page(ITunesApp app, std::optional<std::string> country = std::string("us"),
                                         std::optional<Platform> platform = Platform::iphone)
    {
        return std::make_unique<AppDetailState>(std::move(app), std::move(country), platform, *m_app.state);
    }

private slots:

    void init()
    {
        m_locale = std::make_unique<test::LocaleGuard>();
        m_app.reset();
        m_app.state->setCountry("us");
        m_app.state->setPlatform(Platform::iphone);
    }

    void cleanup() { m_locale.reset(); }

    void dispatcherBuildsEachOfTheseSections()
    {
        // The builders need a page context, which the plain state rig does not offer, so this test
        // sets up a harness with its own files in the temporary directory.
        test::PageHarness harness(m_dir.filePath(u"dispatch.store"_s).toStdString(),
                                  m_dir.filePath(u"dispatch.json"_s).toStdString());
        AppDetailState state(test::appRecord(1), std::nullopt, std::nullopt, *harness.state);
        // The names carry the namespace because that is how metaObject() reports a class declared
        // inside one.
        const std::pair<DetailSection, const char*> sections[] = {
            {DetailSection::whatsNew, "korvane::WhatsNewSection"},
            {DetailSection::versionHistory, "korvane::VersionHistorySection"},
            {DetailSection::ratings, "korvane::RatingsSection"},
            {DetailSection::reviews, "korvane::ReviewsSection"},
            {DetailSection::inAppPurchases, "korvane::InAppPurchasesSection"},
            {DetailSection::description, "korvane::DescriptionSection"},
            {DetailSection::information, "korvane::InformationSection"}};
        // Declared after the harness and the state, so widgets parented to it are destroyed before
        // the state they read.
        QWidget parent;
        for (const auto& [section, className] : sections) {
            const DetailSectionBuilder builder = detailSectionBuilder(section);
            // Checked before the call, so a section without a builder fails here with its class
            // name as the message.
            QVERIFY2(builder, className);
            QCOMPARE(builder(state, *harness.context, &parent)->metaObject()->className(), className);
        }
    }

    void whatsNewFollowsTheRecordsReleaseNotes()
    {
        ITunesApp app = test::appRecord(1);
        app.version = "2.0";
        app.currentVersionReleaseDate = at("2024-06-14T09:00:00Z");
        auto state = page(app);
        WhatsNewSection section(*state);
        // A fixed clock keeps the relative dates stable. From June 14, 09:00 to June 15, 12:00 is
        // 27 hours, which reads as "yesterday".
        section.setClock([] { return at("2024-06-15T12:00:00Z"); });
        QVERIFY(section.isHidden());

        // Empty notes are tested apart from missing ones, since an optional holding "" still
        // counts as set.
        app.releaseNotes = "";
        state->setLookedUp(app);
        QVERIFY2(section.isHidden(), "empty release notes draw nothing");

        app.releaseNotes = "Bug fixes.\nFaster radar.";
        state->setLookedUp(app);
        QVERIFY(!section.isHidden());
        QCOMPARE(text(section.versionLabel()), u"Version 2.0"_s);
        QCOMPARE(text(section.dateLabel()), u"yesterday"_s);
        QCOMPARE(section.notes()->text(), u"Bug fixes.\nFaster radar."_s);
        QCOMPARE(section.notes()->toggle()->text(), u"Show More"_s);

        // A clock set back behind the store's: the current version was released, never to come.
        section.setClock([] { return at("2024-06-12T08:00:00Z"); });
        // The clock now stands two days before the release. The section stops at "now" instead of
        // writing a date to come, and setting the clock alone is enough to redraw the label.
        QCOMPARE(text(section.dateLabel()), u"now"_s);
        {
            // English words under a German region too.
            const test::LocaleGuard german("de_DE.UTF-8");
            // From June 2024 to September 2030 is six years and some weeks, and only the whole
            // years are named.
            section.setClock([] { return at("2030-09-01T08:00:00Z"); });
            QCOMPARE(text(section.dateLabel()), u"6 years ago"_s);
        }

        // Collapsed notes of one sentence a line end in the ellipsis alone.
        app.releaseNotes = "Line one.\nLine two.\nLine three.\nLine four.\nLine five.\nLine six.\nLine seven.";
        // Seven lines are given and the collapsed text stops at the sixth. The full stop of "Line
        // six." gives way to the ellipsis, so it does not end in ".…".
        state->setLookedUp(app);
        QVERIFY2(section.notes()->label()->text().endsWith(u"Line six…"_s),
                 qPrintable(section.notes()->label()->text()));

        // With version and date both gone the notes remain, so each label has to empty itself and
        // not rely on the section being hidden.
        app.version.reset();
        app.currentVersionReleaseDate.reset();
        state->setLookedUp(app);
        QCOMPARE(text(section.versionLabel()), QString());
        QCOMPARE(text(section.dateLabel()), QString());
    }

    void expandedNotesStayExpandedWhenTheRecordChanges()
    {
        ITunesApp app = test::appRecord(1);
        app.releaseNotes = "First notes.";
        auto state = page(app);
        WhatsNewSection section(*state);
        // Expands the first notes; the record then changes under the open text, as happens when a
        // lookup finishes while someone is reading.
        section.notes()->toggle()->click();
        app.releaseNotes = "Looked-up notes.";
        state->setLookedUp(app);
        QVERIFY(section.notes()->isExpanded());
        QCOMPARE(section.notes()->text(), u"Looked-up notes."_s);
    }

    void versionHistoryShowsTheVerdictWhateverTheSetting()
    {
        auto state = page(test::appRecord(1));
        VersionHistorySection section(*state);
        QVERIFY(section.isHidden());

        // Switched off before the versions arrive, so the summary below cannot be left over from a
        // time when the setting was on.
        m_app.defaults->setBoolean(SettingsKeys::showMaintenanceRating.key, false);
        AppEnrichment enrichment;
        // Releases 10 and 100 days before now, at 86400 seconds a day. They are relative to the
        // real clock because this test sets none on the section.
        enrichment.versions = {{"2.0", Date::now().addingSeconds(-10 * 86400.0), "Notes"},
                               {"1.0", Date::now().addingSeconds(-100 * 86400.0), std::nullopt}};
        state->setEnrichment(enrichment);
        QVERIFY(!section.isHidden());
        QVERIFY(!section.summaryLabel()->text().isEmpty());
        // Compared with the state's own summary, so a change of wording there does not break this
        // test. The line above rules out that both are empty.
        QCOMPARE(section.summaryLabel()->text(), QString::fromStdString(state->maintenanceHealth().summary()));
        QCOMPARE(section.timeline()->model()->rowCount(), 2);
        QVERIFY(!section.timeline()->isExpanded());
    }

    // An empty "average" means the whole section stays hidden. "recordHasAverage" separates a
    // record without an average from one whose average is 0.
    void ratingsShowTheEffectiveRating_data()
    {
        QTest::addColumn<bool>("catalog");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("recordHasAverage");
        QTest::addColumn<std::vector<int>>("histogram");
        QTest::addColumn<QString>("average");
        QTest::addColumn<QString>("countText");
        QTest::addColumn<bool>("distribution");
        const std::vector<int> none;
        // A zero from the catalog is an answer and is shown as 0.0, whereas the zero count in the
        // record row below hides the section.
        QTest::newRow("catalog zero") << true << 0.0 << 0 << false << none << u"0.0"_s << u"0"_s << false;
        QTest::newRow("record only") << false << 4.46 << 12 << true << none << u"4.5"_s << u"12"_s << false;
        QTest::newRow("record without ratings") << false << 4.0 << 0 << true << none << QString() << QString() << false;
        // A count of 12 without an average gives nothing to show, so the section stays hidden.
        QTest::newRow("record count without average")
            << false << 0.0 << 12 << false << none << QString() << QString() << false;
        // Five entries, one per star level, are what the distribution needs; the rows with four
        // and six entries keep their average and count but get no bars.
        QTest::newRow("grouped count") << true << 4.0 << 12345 << false << std::vector<int>{1, 2, 3, 4, 100} << u"4.0"_s
                                       << u"12,345"_s << true;
        QTest::newRow("four entries") << true << 4.66 << 9 << false << std::vector<int>{1, 2, 3, 3} << u"4.7"_s
                                      << u"9"_s << false;
        QTest::newRow("six entries") << true << 3.0 << 6 << false << std::vector<int>{1, 1, 1, 1, 1, 1} << u"3.0"_s
                                     << u"6"_s << false;
    }

    void ratingsShowTheEffectiveRating()
    {
        QFETCH(bool, catalog);
        QFETCH(double, value);
        QFETCH(int, count);
        QFETCH(bool, recordHasAverage);
        QFETCH(std::vector<int>, histogram);
        QFETCH(QString, average);
        QFETCH(QString, countText);
        QFETCH(bool, distribution);
        ITunesApp app = test::appRecord(1);
        auto state = page(app);
        RatingsSection section(*state);
        if (catalog) {
            AppEnrichment enrichment;
            // An empty column stands for a catalog that sent no histogram, so it becomes nullopt
            // and not an empty list.
            enrichment.rating = AppRating{value, count, histogram.empty() ? std::nullopt : std::optional(histogram)};
            state->setEnrichment(enrichment);
        } else {
            // The record route: the count is always set, the average only where the row says so,
            // and no enrichment is given at all.
            app.userRatingCount = count;
            if (recordHasAverage) {
                app.averageUserRating = value;
            }
            state->setLookedUp(app);
        }
        QCOMPARE(!section.isHidden(), !average.isEmpty());
        // A hidden section's labels promise nothing, so the row ends once the hiding is checked.
        if (average.isEmpty()) {
            return;
        }
        QCOMPARE(section.averageLabel()->text(), average);
        QCOMPARE(section.countLabel()->text(), countText);
        QCOMPARE(section.distribution()->isVisibleTo(&section), distribution);
    }

    void distributionBarsMeasureAgainstTheLargestLevel()
    {
        // The input runs from one star up to five, the rows from five down to one. The fullest
        // level sets the scale: 100 of 100 fills 1.0, and 1 of 100 fills 0.01.
        const auto rows = RatingDistribution::rows({1, 2, 3, 4, 100});
        QCOMPARE(rows[0].stars, 5);
        QCOMPARE(rows[0].fill, 1.0);
        QCOMPARE(rows[0].countText, u"100"_s);
        QCOMPARE(rows[4].stars, 1);
        QCOMPARE(rows[4].fill, 0.01);
        // Index 1 is the four-star row, whose 1234 ratings are shortened to 1.2K.
        QCOMPARE(RatingDistribution::rows({0, 0, 0, 1234, 0})[1].countText, u"1.2K"_s);
        // With no ratings the largest level is 0, so the fill must come out as 0 and not as the
        // result of a division by zero.
        for (const auto& row : RatingDistribution::rows({0, 0, 0, 0, 0})) {
            QCOMPARE(row.fill, 0.0);
            QCOMPARE(row.countText, u"0"_s);
        }
        RatingDistribution bars;
        bars.setHistogram({2, 0, 0, 0, 7});
        // The spoken text goes from five stars down like the rows, and the last level takes the
        // singular "1 star".
        QCOMPARE(bars.accessibleDescription(), u"5 stars: 7, 4 stars: 0, 3 stars: 0, 2 stars: 0, 1 star: 2"_s);
    }

    void reviewsSectionNeedsReviewsAndAimsSeeAllAtThePage()
    {
        // Opened without a storefront or platform of its own, so both come from the window, which
        // init() set to us and iphone.
        auto state = page(test::appRecord(7, "Weather Pro"), std::nullopt, std::nullopt);
        ReviewsSection section(*state);
        QVERIFY(section.isHidden());
        AppEnrichment enrichment;
        enrichment.rating = AppRating{4.0, 10, std::nullopt};
        state->setEnrichment(enrichment);
        QVERIFY2(section.isHidden(), "a rating without reviews draws no reviews section");

        // Four reviews, one more than the collapsed list shows, so the three rows below prove the
        // cut.
        enrichment.reviews = {review("a"), review("b"), review("c"), review("d")};
        state->setEnrichment(enrichment);
        QVERIFY(!section.isHidden());
        QCOMPARE(section.reviewsList()->model()->rowCount(), 3);
        QVERIFY(!section.reviewsList()->isExpanded());
        QVERIFY2(!section.seeAllButton()->isEnabled(), "nothing opens all reviews yet");

        // The storefront follows the window's; the platform stays the one the page opened for.
        m_app.state->setCountry("de");
        m_app.state->setPlatform(Platform::mac);
        // The target is worked out when asked: it names de, chosen after the page opened, yet
        // keeps the iphone from its opening.
        const ReviewsSection::AllReviewsTarget expected{7, "Weather Pro", "de", Platform::iphone};
        QCOMPARE(section.seeAllTarget(), expected);
        // click() does nothing on a disabled button, so the button must be enabled before the
        // signal can be tested.
        section.setSeeAllEnabled(true);
        QSignalSpy opened(&section, &ReviewsSection::seeAllRequested);
        section.seeAllButton()->click();
        QCOMPARE(opened.size(), 1);
    }

    // One purchase that is not a subscription is enough to change the title.
    void purchasesTitleSaysWhetherAllAreSubscriptions_data()
    {
        QTest::addColumn<bool>("allSubscriptions");
        QTest::addColumn<QString>("title");
        QTest::newRow("three subscriptions") << true << u"Subscriptions"_s;
        QTest::newRow("with a consumable") << false << u"In-App Purchases"_s;
    }

    void purchasesTitleSaysWhetherAllAreSubscriptions()
    {
        QFETCH(bool, allSubscriptions);
        QFETCH(QString, title);
        ITunesApp app = test::appRecord(1, "Weather Pro", 0);
        auto state = page(app);
        InAppPurchasesSection section(*state);
        QVERIFY(section.isHidden());
        AppEnrichment enrichment;
        enrichment.inAppPurchases = {purchase("Monthly", true, 2.99, "m"), purchase("Yearly", true, 19.99, "y"),
                                     purchase("Coins", allSubscriptions, 0.99, "c")};
        state->setEnrichment(enrichment);
        QVERIFY(!section.isHidden());
        QCOMPARE(section.titleLabel()->text(), title);
        // Compared with the state's own answer: the badge has to repeat the state's judgement, not
        // make one of its own.
        QCOMPARE(section.badge()->model(), state->monetizationModel());
        QCOMPARE(section.purchaseList()->purchaseModel()->rowCount(), 3);
    }

    void purchasesShowAnEarlierPriceOnlyWhenItMoved()
    {
        auto state = page(test::appRecord(1, "Weather Pro", 0));
        InAppPurchasesSection section(*state);
        AppEnrichment enrichment;
        enrichment.inAppPurchases = {purchase("Monthly", true, 2.99, "m"), purchase("Yearly", true, 19.99, "y")};
        state->setEnrichment(enrichment);
        // Looks up the index anew on each call, so it reads the model as it is after the latest
        // state change. An invalid value means the row shows no earlier price.
        const auto earlier = [&section](int row) {
            return section.purchaseList()->purchaseModel()->index(row).data(InAppPurchaseListModel::previousPriceRole);
        };
        QVERIFY2(!earlier(0).isValid(), "never watched: no earlier prices");
        // Earlier prices are matched by product id. "m" went from 3.99 to 2.99 and is shown; "y"
        // differs by 0.0005, below the 0.001 that counts as a move.
        state->setPriceHistory({}, {{"m", 3.99}, {"y", 19.9905}});
        QCOMPARE(earlier(0).toString(), u"was $3.99"_s);
        QVERIFY2(!earlier(1).isValid(), "a price within 0.001 did not move");
    }

    void descriptionCarriesThePromotionalTextAboveIt()
    {
        ITunesApp app = test::appRecord(1);
        auto state = page(app);
        DescriptionSection section(*state);
        // Set while there is no description. The state keeps the text, and the block appears with
        // it once the description arrives below.
        state->setPromotionalText("Now with radar!");
        QVERIFY2(section.isHidden(), "promotional text alone draws no section");

        app.description = "Line one.\nLine two.\nLine three.";
        state->setLookedUp(app);
        QVERIFY(!section.isHidden());
        QVERIFY(!section.promotionalBlock()->isHidden());
        // indexOf() gives the place in the column: 1 for the promotional block and 2 for the
        // description, so the block comes directly above it.
        auto* column = static_cast<QVBoxLayout*>(section.layout());
        QCOMPARE(column->indexOf(section.promotionalBlock()), 1);
        QCOMPARE(column->indexOf(section.description()), 2);
        QCOMPARE(section.promotionalBlock()->label()->text(), u"Now with radar!"_s);
        // Store text may contain characters that look like markup; plain text format makes the
        // label show them as they are.
        QCOMPARE(section.promotionalBlock()->label()->textFormat(), Qt::PlainText);
        QCOMPARE(section.description()->text(), u"Line one.\nLine two.\nLine three."_s);
        QCOMPARE(section.description()->toggle()->text(), u"Show More"_s);

        // Clearing the text has to hide the block again, not leave an empty one above the
        // description.
        state->setPromotionalText(std::nullopt);
        QVERIFY(section.promotionalBlock()->isHidden());
    }

    void informationListsTheFactsInOrder()
    {
        const auto facts = InformationSection::facts(everyFact());
        const std::vector<QString> expected = {u"Seller"_s,       u"Size"_s,      u"Category"_s, u"Minimum OS"_s,
                                               u"Age Rating"_s,   u"Languages"_s, u"Ratings"_s,  u"Released"_s,
                                               u"Last Updated"_s, u"Version"_s,   u"Bundle ID"_s};
        // Comparing whole lists catches a missing, an extra and a misplaced fact alike.
        QCOMPARE(labels(facts), expected);
        QCOMPARE(valueOf(facts, u"Seller"_s), u"Skies Ltd"_s);
        QCOMPARE(valueOf(facts, u"Size"_s), u"45.2 MB"_s);
        // The genre list wins when it is there. The primary genre, "Weather" alone, is used only
        // when the list is absent.
        QCOMPARE(valueOf(facts, u"Category"_s), u"Weather, Utilities"_s);
        QCOMPARE(valueOf(facts, u"Languages"_s), u"EN, DE, FR"_s);
        QCOMPARE(valueOf(facts, u"Ratings"_s), u"12,345"_s);
        QCOMPARE(valueOf(facts, u"Released"_s), u"Mar 4, 2021"_s);
        QCOMPARE(valueOf(facts, u"Last Updated"_s), u"May 6, 2024"_s);
    }

    // English words in the region's formats: the dates in the abbreviated style, as every other date.
    void informationFactsTakeTheFormatsOfTheRegion_data()
    {
        // "lang" sets the language and "formats" overrides it for numbers and dates. An empty
        // "formats" leaves the language's own region in charge.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("formats");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("ratings");
        QTest::addColumn<QString>("released");
        QTest::newRow("German") << u"de_DE.UTF-8"_s << QString() << u"45,2 MB"_s << u"12.345"_s << u"4 Mar 2021"_s;
        // English with German formats gives the same cells as German throughout, so the formats
        // setting decides and not the language.
        QTest::newRow("English with German formats")
            << u"en_US.UTF-8"_s << u"de_DE.UTF-8"_s << u"45,2 MB"_s << u"12.345"_s << u"4 Mar 2021"_s;
        // Arabic gives Western digits and the same forms as the English default, not Arabic
        // numerals or month names.
        QTest::newRow("Arabic") << u"ar_EG.UTF-8"_s << QString() << u"45.2 MB"_s << u"12,345"_s << u"Mar 4, 2021"_s;
    }

    void informationFactsTakeTheFormatsOfTheRegion()
    {
        QFETCH(QString, lang);
        QFETCH(QString, formats);
        // Lies over the guard from init() for the rest of this function, and has to be in place
        // before facts() formats anything.
        const test::LocaleGuard pinned(test::RegionSettings{lang.toStdString(), formats.toStdString()});
        const auto facts = InformationSection::facts(everyFact());
        QTEST(valueOf(facts, u"Size"_s), "size");
        QTEST(valueOf(facts, u"Ratings"_s), "ratings");
        QTEST(valueOf(facts, u"Released"_s), "released");
    }

    void informationFactsFallBackOnlyWhereAbsent_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        // Selects the case in the test's switch that alters the full record.
        QTest::addColumn<int>("change");
        // A missing seller falls back to the artist name. In the next row an empty one counts as
        // given, so there is no fallback and the cell is dropped.
        QTest::newRow("no seller name") << u"Seller"_s << u"Skies"_s << 0;
        QTest::newRow("empty seller name") << u"Seller"_s << QString() << 1;
        QTest::newRow("no genres") << u"Category"_s << u"Weather"_s << 2;
        QTest::newRow("empty genres") << u"Category"_s << QString() << 3;
        QTest::newRow("twelve languages") << u"Languages"_s << u"12 languages"_s << 4;
        // Seven languages are the first to be counted; six, in the next row, are still listed by
        // code.
        QTest::newRow("seven languages") << u"Languages"_s << u"7 languages"_s << 5;
        QTest::newRow("six languages") << u"Languages"_s << u"EN, DE, FR, ES, IT, NL"_s << 6;
        // Zero ratings is a known number and keeps its cell, while an unknown count drops it.
        QTest::newRow("no ratings yet") << u"Ratings"_s << u"0"_s << 7;
        QTest::newRow("ratings unknown") << u"Ratings"_s << QString() << 8;
        QTest::newRow("size not a number") << u"Size"_s << QString() << 9;
    }

    void informationFactsFallBackOnlyWhereAbsent()
    {
        QFETCH(QString, label);
        QFETCH(QString, expected);
        QFETCH(int, change);
        ITunesApp app = everyFact();
        // Takes the first codes of the list, so count must not exceed the twelve there are.
        const auto languages = [](int count) {
            const std::vector<std::string> codes = {"EN", "DE", "FR", "ES", "IT", "NL",
                                                    "PT", "JA", "KO", "ZH", "RU", "AR"};
            return std::vector<std::string>(codes.begin(), codes.begin() + count);
        };
        switch (change) {
        case 0:
            app.sellerName.reset();
            break;
        case 1:
            app.sellerName = "";
            break;
        case 2:
            app.genres.reset();
            break;
        case 3:
            app.genres = std::vector<std::string>();
            break;
        case 4:
            app.languageCodesISO2A = languages(12);
            break;
        case 5:
            app.languageCodesISO2A = languages(7);
            break;
        case 6:
            app.languageCodesISO2A = languages(6);
            break;
        case 7:
            app.userRatingCount = 0;
            break;
        case 8:
            app.userRatingCount.reset();
            break;
        case 9:
            // Text with a unit is not a plain byte count, so the size cannot be formatted and its
            // cell goes.
            app.fileSizeBytes = "45 MB";
            break;
        }
        const auto facts = InformationSection::facts(app);
        QCOMPARE(valueOf(facts, label), expected);
        // The full record gives 11 facts. An empty expectation means the cell is left out, not
        // drawn blank, which leaves 10.
        QCOMPARE(facts.size(), std::size_t(expected.isEmpty() ? 10 : 11));
    }

    void informationCountsTheRatingsThePageStandsBy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("catalog");
        QTest::addColumn<QString>("ratings");
        QTest::newRow("Mac app, the catalog asked") << u"mac-software"_s << int(kCatalogAsked) << QString();
        QTest::newRow("Mac app, the catalog answered") << u"mac-software"_s << int(kCatalogAnswered) << u"123,456"_s;
        QTest::newRow("Mac app, the catalog failed") << u"mac-software"_s << int(kCatalogFailed) << QString();
        // For this kind the record's 0 is a real count and stays, even though the catalog failed.
        QTest::newRow("iPhone app without ratings, the catalog failed")
            << u"software"_s << int(kCatalogFailed) << u"0"_s;
    }

    // A Mac app's lookup counts no ratings whatever it has: the grid counts the catalog's, as the
    // header does, and leaves the cell out while it has none.
    void informationCountsTheRatingsThePageStandsBy()
    {
        QFETCH(QString, kind);
        QFETCH(int, catalog);
        ITunesApp app = everyFact();
        app.kind = kind.toStdString();
        app.averageUserRating = 0.0;
        app.userRatingCount = 0;
        // Every row opens for the Mac, the iPhone app's too, so the different outcomes come from
        // the app's kind and not from the page's platform.
        auto state = page(app, std::string("us"), Platform::mac);
        InformationSection section(*state);
        if (catalog == kCatalogAnswered) {
            AppEnrichment enrichment;
            enrichment.rating = AppRating{4.6, 123456, std::nullopt};
            state->setEnrichment(enrichment);
        } else if (catalog == kCatalogFailed) {
            // The failure is set on the enrichment task, the one that would have brought the
            // catalog's rating.
            state->setFailure(DetailTask::enrichment, u"Apple's server returned HTTP 503."_s);
        }
        QTEST(valueOf(section.shownFacts(), u"Ratings"_s), "ratings");
    }

    void platformBlockNeedsMoreThanTheProcessorFlags_data()
    {
        QTest::addColumn<int>("fact");
        QTest::addColumn<bool>("shown");
        // Fact 0 matches no case below, so the info keeps only the three flags set for every row.
        QTest::newRow("processor flags only") << 0 << false;
        QTest::newRow("requirements") << 1 << true;
        QTest::newRow("minimum macOS") << 2 << true;
        QTest::newRow("devices") << 3 << true;
        QTest::newRow("a feature") << 4 << true;
    }

    void platformBlockNeedsMoreThanTheProcessorFlags()
    {
        QFETCH(int, fact);
        QFETCH(bool, shown);
        PlatformInfo info;
        // A flag set to false counts as little as one set to true: none of these three is reason
        // enough for the block.
        info.runsOnAppleSilicon = true;
        info.runsOnIntel = false;
        info.isSiriSupported = false;
        switch (fact) {
        case 1:
            info.requirements = "Requires macOS 13.0 or later.";
            break;
        case 2:
            info.minimumMacOSVersion = "13.0";
            break;
        case 3:
            info.deviceFamilies = {"mac"};
            break;
        case 4:
            info.isGameCenterEnabled = true;
            break;
        }
        // The rule is checked on its own here, and again below through the section, whose
        // platformPart() is null when no block is drawn.
        QCOMPARE(InformationSection::hasPlatformFacts(info), shown);
        auto state = page(everyFact());
        InformationSection section(*state);
        AppEnrichment enrichment;
        enrichment.platform = info;
        state->setEnrichment(enrichment);
        QCOMPARE(section.platformPart() != nullptr, shown);
    }

    void platformBlockTellsAnIPhoneAppFromAMacApp()
    {
        ITunesApp app = everyFact();
        app.kind = "software";
        auto state = page(app);
        InformationSection section(*state);
        AppEnrichment enrichment;
        // One fact that brings up the block for either kind of app, so the lambda below finds a
        // block to search both times.
        enrichment.platform.minimumMacOSVersion = "11.0";
        state->setEnrichment(enrichment);
        // Asks for the platform part on each call, since a state change may replace it. The part
        // must exist, as the pointer is not checked.
        const auto mentionsMacs = [&section] {
            for (const QLabel* label : section.platformPart()->findChildren<QLabel*>()) {
                if (label->text().startsWith(u"Also runs on Apple silicon Macs"_s)) {
                    return true;
                }
            }
            return false;
        };
        QVERIFY(mentionsMacs());
        app.kind = "mac-software";
        // Only the kind changes while the enrichment stays, so the block has to follow the record
        // as well as the catalog.
        state->setLookedUp(app);
        QVERIFY2(!mentionsMacs(), "a Mac app's block does not offer itself to Macs");
    }

    void linksBlockShowsOnlyHttpsLinks()
    {
        ITunesApp app = everyFact();
        // A plain http link is treated as no link: the block is missing altogether, not drawn
        // empty.
        app.trackViewUrl = "http://apps.example.com/us/app/id42";
        auto state = page(app);
        InformationSection section(*state);
        QVERIFY(section.linksPart() == nullptr);
        app.trackViewUrl = "https://apps.example.com/us/app/id42";
        state->setLookedUp(app);
        QVERIFY(section.linksPart() != nullptr);
        auto* column = static_cast<QVBoxLayout*>(section.layout());
        // The links stand last in the column, whatever comes before them.
        QCOMPARE(column->indexOf(section.linksPart()), column->count() - 1);

        AppEnrichment enrichment;
        enrichment.platform.deviceFamilies = {"iphone"};
        // The platform block arrives after the links are already there, so it has to be put in
        // above them and not added at the end.
        state->setEnrichment(enrichment);
        QVERIFY2(column->indexOf(section.platformPart()) < column->indexOf(section.linksPart()),
                 "the platform block stands above the links");
    }

    void informationGridEndsWhereTheFactsEnd()
    {
        ITunesApp app = everyFact();
        // Taking away the last two of the eleven facts leaves nine and makes "Last Updated" the
        // final one.
        app.bundleId.reset();
        app.version.reset();
        auto state = page(app);
        InformationSection section(*state);
        // Counts the cells in the layout itself: a fact that is gone must leave no empty cell
        // behind.
        QCOMPARE(section.grid()->count(), 9);
        QCOMPARE(section.shownFacts().back().label, u"Last Updated"_s);
        // The column count depends on the width alone: 179 still gives one column, 372 two and 800
        // four.
        QCOMPARE(section.grid()->columnCount(179), 1);
        QCOMPARE(section.grid()->columnCount(372), 2);
        QCOMPARE(section.grid()->columnCount(800), 4);
        // More columns, fewer rows.
        QVERIFY(section.grid()->heightForWidth(800) < section.grid()->heightForWidth(300));
    }
};

KORVANE_QTEST_MAIN(DetailLowerSectionsTest)
#include "DetailLowerSectionsTest.moc"
