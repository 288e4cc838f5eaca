/*
 * Checks the developer and bundle parts of the app detail page, from plain functions such as the
 * saving calculation, through cards and sections, up to whole pages. Bundles and price records are
 * built by hand and passed straight to the widget or page state under test. The tests then read
 * back labels, model rows and the path of a navigation stack, which shows what a click pushed.
 * Each run gets a new PageHarness on its own store file, created in init() and dropped in
 * cleanup(), while one FakeStore serves them all.
 */
#include "app/AppState.h"
#include "app/CollectionsLibrary.h"
#include "components/Contrast.h"
#include "components/HorizontalStrip.h"
#include "models/BundlePricing.h"
#include "models/DetailLayout.h"
#include "models/Environment.h"
#include "platform/AppPaths.h"
#include "platform/SettingsKeys.h"
#include "support/AppRecord.h"
#include "support/ContextMenus.h"
#include "support/FakeStore.h"
#include "support/LocaleGuard.h"
#include "support/MenuActions.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/RowFolders.h"
#include "views/detail/AppDetailPage.h"
#include "views/detail/sections/BundlesSection.h"
#include "views/detail/sections/DeveloperAppsSection.h"
#include "views/developer/BundleCard.h"
#include "views/developer/BundleMemberDelegate.h"
#include "views/developer/BundleMemberModel.h"
#include "views/developer/BundleSection.h"
#include "views/developer/DeveloperAppTileDelegate.h"
#include "views/developer/MoreByDeveloperSection.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/PushedPages.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>
#include <memory>

using namespace korvane;
using namespace korvane::test;

namespace {

// Id of the app whose page is taken to be open. It differs from the small ids given to the other
// members, so a row is the current one only where a test puts 500 in the bundle.
constexpr std::int64_t kShown = 500;

// Members keep the order of the ids, which the tests rely on when they address rows by number. The
// bundle id is the same on every call, so a test that needs two bundles at once must change one of
// them.
AppBundleInfo bundleOf(std::vector<std::int64_t> memberIds, std::optional<double> price)
{
    AppBundleInfo bundle;
    bundle.id = 9000;
    bundle.name = "Studio Bundle";
    bundle.sellerName = "Quiet Harbor";
    bundle.genreName = "Productivity";
    bundle.price = price;
    if (price) {
        // std::to_string writes six decimals, so 14.99 becomes "14.990000". The point is at index
        // 2 and the cut keeps 2 + 3 = 5 characters, giving "$14.99". Digits past the second
        // decimal are dropped, not rounded.
        bundle.formattedPrice = "$" + std::to_string(*price).substr(0, std::to_string(*price).find('.') + 3);
    }
    bundle.currency = "USD";
    for (std::int64_t id : memberIds) {
        bundle.members.push_back({id, "Member " + std::to_string(id)});
    }
    return bundle;
}

// An id left out of the list has no record at all, which is how the tests stand for a member whose
// price is unknown. A price of 0 is a record of a free app, a different case.
std::unordered_map<std::int64_t, ITunesApp> recordsPriced(const std::vector<std::pair<std::int64_t, double>>& prices)
{
    std::unordered_map<std::int64_t, ITunesApp> records;
    for (const auto& [id, price] : prices) {
        records.emplace(id, appRecord(id, "Record " + std::to_string(id), price));
    }
    return records;
}

using Prices = std::vector<std::pair<std::int64_t, double>>;

} // namespace

// QFETCH and addColumn need these types known to Qt's meta-type system. The pair vector goes in by
// its alias because the comma in its template arguments would split the macro's argument.
Q_DECLARE_METATYPE(Prices)
Q_DECLARE_METATYPE(std::optional<double>)

class DeveloperSectionsTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;

    // Declared before the harness, so it is destroyed after it and the address handed out in
    // initTestCase() stays served for as long as a harness exists.
    FakeStore m_fake;
    std::unique_ptr<PageHarness> m_app;

    /// A navigation stack whose pushed pages are empty, with `content` on its root page.
    struct Stack
    {
        // Every pushed value gets a blank page, so the tests judge a push by the value on the path
        // and not by the page that would be built for it.
        NavigationStack stack{[](const NavigationValue&) {
            return new Page;
        }};
        Page* root = new Page;

        // The content becomes a child of the root page, and a Qt parent deletes its children, so
        // callers must pass a widget made with new and not one on the stack.
        explicit Stack(QWidget* content)
        {
            content->setParent(root);
            stack.setRoot(root);
        }
    };

private slots:

    // Runs once, before the first init(), so both addresses already point at the fake store when
    // the first harness is built.
    void initTestCase()
    {
        for (const char* variable : {"KORVANE_SEARCH_URL", "KORVANE_WEB_URL"}) {
            Environment::overrideValue(variable, m_fake.baseUrl());
        }
    }

    void init()
    {
        // Each test starts from the default section layout, whatever the one before stored.
        m_folders.begin();
        // The counter outlives the single test, so the store files are sections-1.store,
        // sections-2.store and so on, and no run opens the data of an earlier one. QtTest calls
        // init() for each data row too, so rows are kept apart as well.
        static int opened = 0;
        m_app =
            std::make_unique<PageHarness>(AppPaths::dataDir() / ("sections-" + std::to_string(++opened) + ".store"));
        m_app->state->setCountry("us");
    }

    // QtTest calls this after a failed test too. The harness goes before the folders are asked
    // what was left open, since it was built on a store file under the data directory. An empty
    // answer passes; otherwise the text becomes the failure message.
    void cleanup()
    {
        m_app.reset();
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    // A percent of -1 means that no saving is expected, and the total is then ignored. In the
    // "nearly free" row the saving is 1 - 1299.50 / 1234567.89, about 99.89%, which plain rounding
    // would turn into 100; the row expects 99.
    void theSavingShowsOnceEveryMembersPriceIsKnown_data()
    {
        QTest::addColumn<Prices>("prices");
        QTest::addColumn<std::optional<double>>("bundlePrice");
        QTest::addColumn<QString>("total");
        QTest::addColumn<int>("percent");

        // Two members at 14.99 add up to 29.98, and 14.99 is exactly half of that.
        QTest::newRow("half") << Prices{{1, 14.99}, {2, 14.99}} << std::optional<double>(14.99) << "$29.98" << 50;
        // 8.00 separately against 7.00 saves 1/8, or 12.5%, and the half goes up to 13.
        QTest::newRow("twelve and a half rounds up")
            << Prices{{1, 4.0}, {2, 4.0}} << std::optional<double>(7.0) << "$8.00" << 13;
        // Saving 0.04 of 10.00 is 0.4%, which rounds to 0. The saving itself is still expected to
        // exist, so a caller can meet a percent of 0.
        QTest::newRow("under half a percent")
            << Prices{{1, 5.0}, {2, 5.0}} << std::optional<double>(9.96) << "$10.00" << 0;
        // Only a free bundle saves 100%.
        QTest::newRow("nearly free") << Prices{{1, 1234567.89}, {2, 0.0}} << std::optional<double>(1299.50)
                                     << "$1,234,567.89" << 99;
        QTest::newRow("free") << Prices{{1, 5.0}, {2, 5.0}} << std::optional<double>(0.0) << "$10.00" << 100;
        // Nothing can be saved on a sum of 0, so the result is empty and not 0% or 100%.
        QTest::newRow("all free") << Prices{{1, 0.0}, {2, 0.0}} << std::optional<double>(0.0) << "" << -1;
        QTest::newRow("equal to the bundle") << Prices{{1, 5.0}, {2, 5.0}} << std::optional<double>(10.0) << "" << -1;
        // Member 2 has no record. A sum over the known members alone would be too low, so no
        // saving is given.
        QTest::newRow("a member unknown") << Prices{{1, 14.99}} << std::optional<double>(9.99) << "" << -1;
        QTest::newRow("no bundle price") << Prices{{1, 5.0}, {2, 5.0}} << std::optional<double>() << "" << -1;
    }

    void theSavingShowsOnceEveryMembersPriceIsKnown()
    {
        QFETCH(Prices, prices);
        QFETCH(std::optional<double>, bundlePrice);
        QFETCH(QString, total);
        QFETCH(int, percent);
        const AppBundleInfo bundle = bundleOf({1, 2}, bundlePrice);
        const auto savings = BundlePricing::savings(bundle, recordsPriced(prices), "us");
        // The sign of the expected percent says whether a result should exist at all, so this
        // check comes before the figures are read.
        QCOMPARE(savings.has_value(), percent >= 0);
        if (savings) {
            QCOMPARE(QString::fromStdString(savings->totalText), total);
            QCOMPARE(savings->percent, long(percent));
        }
    }

    void theTotalIsWrittenAsTheStorefrontsEnglishWritesTheCurrency()
    {
        QCOMPARE(BundlePricing::storefrontCurrencyText(29.98, "GBP", "gb"), std::optional<std::string>("£29.98"));
        // Whatever the user's own locale: the English of the storefront's region.
        QCOMPARE(BundlePricing::storefrontCurrencyText(29.98, "EUR", "de"), std::optional<std::string>("€29.98"));
        // The yen is written without decimals, so 1229.98 rounds to 1,230 and keeps its grouping
        // comma.
        QCOMPARE(BundlePricing::storefrontCurrencyText(1229.98, "JPY", "jp"), std::optional<std::string>("¥1,230"));
        // A currency code that can't be used gives no text, in place of a bare number without its
        // unit.
        QCOMPARE(BundlePricing::storefrontCurrencyText(1, "not a currency", "us"), std::optional<std::string>());
    }

    void theArtworkTemplateAsksFor128PixelsInWebp()
    {
        AppBundleInfo bundle;
        QCOMPARE(bundleArtworkUrl(bundle), std::optional<std::string>());
        // Both sizes become 128, {c} becomes "bb" and {f} becomes "webp", so the last part reads
        // 128x128bb.webp.
        bundle.artworkTemplate = "https://is1.example.com/image/{w}x{h}{c}.{f}";
        QCOMPARE(bundleArtworkUrl(bundle), std::optional<std::string>("https://is1.example.com/image/128x128bb.webp"));
        // A template with a placeholder is not enough: the text must also form an address, or
        // there is no artwork.
        bundle.artworkTemplate = "not an address {w}";
        QCOMPARE(bundleArtworkUrl(bundle), std::optional<std::string>());
    }

    void theCardShowsTheSavingOrTheStoresFigure()
    {
        AppBundleInfo bundle = bundleOf({1, 2}, 14.99);
        bundle.regularFormattedPrice = "$39.99";
        BundleCard card(*m_app->state, {}, bundle, m_app->services->images());
        // The context holds the known records, the ids the user owns (none here), the app being
        // shown and the storefront.
        card.setContext({recordsPriced({{1, 14.99}, {2, 14.99}}), {}, kShown, "us"});
        QCOMPARE(card.priceLabel()->text(), QString("$14.99"));
        // The card is never put on screen, so isVisible() would be false for each label.
        // isHidden() tells whether the card itself hid the label.
        QVERIFY(!card.separatelyLabel()->isHidden());
        QCOMPARE(card.separatelyLabel()->text(), QString("$29.98 separately"));
        QVERIFY(card.separatelyLabel()->font().strikeOut());
        QCOMPARE(card.savingLabel()->text(), QString("Save 50%"));
        QVERIFY(card.perAppleLabel()->isHidden());

        // One member without a known price: the store's own figure instead.
        card.setContext({recordsPriced({{1, 14.99}}), {}, kShown, "us"});
        QVERIFY(card.separatelyLabel()->isHidden());
        QVERIFY(card.savingLabel()->isHidden());
        QVERIFY(!card.perAppleLabel()->isHidden());
        QCOMPARE(card.perAppleLabel()->text(), QString("$39.99 per Apple"));
        QVERIFY(card.perAppleLabel()->toolTip().startsWith("Apple's figure for buying these apps separately."));

        // Only the numeric price goes; the formatted "$14.99" from bundleOf() stays. Without the
        // number no saving can be worked out, and without the store's regular figure there is
        // nothing to fall back on, so all three labels hide while the price label still has its
        // text.
        bundle.regularFormattedPrice.reset();
        bundle.price.reset();
        BundleCard bare(*m_app->state, {}, bundle, m_app->services->images());
        bare.setContext({recordsPriced({{1, 5.0}, {2, 5.0}}), {}, kShown, "us"});
        QVERIFY(bare.separatelyLabel()->isHidden() && bare.savingLabel()->isHidden() &&
                bare.perAppleLabel()->isHidden());
        QCOMPARE(bare.priceLabel()->text(), QString("$14.99"));
    }

    void theCardShowsItsMembersOpenAndItsStoreLinkOnlyWhenThereAreSome()
    {
        AppBundleInfo bundle = bundleOf({1}, 4.99);
        bundle.storeURL = "https://apps.example.com/us/app-bundle/id9000";
        BundleCard card(*m_app->state, {}, bundle, m_app->services->images());
        QVERIFY(card.isExpanded());
        // One member takes the singular, "1 app".
        QCOMPARE(card.disclosure()->text(), QString("1 app in this bundle"));
        QVERIFY(card.storeButton() != nullptr);
        QCOMPARE(card.storeButton()->text(), QString("View in App Store"));
        card.disclosure()->click();
        QVERIFY(!card.isExpanded());

        // With no members the disclosure and the list are not created at all, so code that uses
        // these accessors must expect null. The plain http address likewise leaves the store
        // button null, where the https one above produced it.
        AppBundleInfo empty = bundleOf({}, 4.99);
        empty.storeURL = "http://apps.example.com/plain";
        BundleCard bare(*m_app->state, {}, empty, m_app->services->images());
        QVERIFY(bare.disclosure() == nullptr);
        QVERIFY(bare.memberList() == nullptr);
        QVERIFY(bare.storeButton() == nullptr);
        QCOMPARE(BundleCard::subtitle(empty), QString("Quiet Harbor \u00b7 Productivity"));
        // Without a seller the separating dot goes too, leaving the genre alone.
        empty.sellerName.reset();
        QCOMPARE(BundleCard::subtitle(empty), QString("Productivity"));
    }

    void membersAreMarkedOwnedOrCurrentAndOpenTheirPages()
    {
        auto* section = new BundleSection(*m_app->state, {}, m_app->services->images());
        Stack stack(section);
        const AppBundleInfo bundle = bundleOf({kShown, 2, 3}, 9.99);
        // Three kinds of member in one bundle: the shown app with a record, member 2 owned with a
        // record and free, member 3 owned without a record. The storefront is "de" while the app's
        // own country is "us", so the pushed values below show which of the two was used.
        section->setBundles({bundle}, recordsPriced({{kShown, 4.99}, {2, 0}}), {2, 3}, kShown, "de");
        QCOMPARE(section->cards().size(), std::size_t(1));
        BundleCard& card = *section->cards().front();
        BundleMemberModel& members = card.members();
        // Checks the model's rows and indexes for consistency as long as it lives and reports a
        // breach as a failure of this test.
        QAbstractItemModelTester tester(&members, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(members.rowCount(), 3);

        // The app whose page is open is listed but leads nowhere: no link, no tooltip, and
        // activating it pushes nothing.
        const BundleMemberRow& current = members.record(0);
        QVERIFY(current.isCurrent && !current.isLink() && !current.isOwned);
        QVERIFY(members.index(0).data(Qt::ToolTipRole).isNull());
        const BundleMemberRow& owned = members.record(1);
        QVERIFY(owned.isOwned && owned.isLink() && owned.app);
        QCOMPARE(BundleMemberDelegate::priceText(owned), QString("Free"));
        QCOMPARE(members.index(1).data(Qt::ToolTipRole).toString(), QString("Open Member 2"));
        const BundleMemberRow& unknown = members.record(2);
        QVERIFY(unknown.isOwned && !unknown.app);
        // A missing record shows as a dash, so an unknown price can't be taken for a free app.
        QCOMPARE(BundleMemberDelegate::priceText(unknown), QString("\u2014"));
        QVERIFY(!BundleMemberDelegate::ownedMarkRect(QRectF(0, 0, 300, 26), owned).isEmpty());
        QVERIFY(BundleMemberDelegate::ownedMarkRect(QRectF(0, 0, 300, 26), current).isEmpty());

        // Only members with a record carry the app context menu.
        for (const auto& [row, hasMenu] : {std::pair{0, false}, std::pair{1, true}, std::pair{2, false}}) {
            QMenu menu;
            // Row 0 has a record as well, yet as the app being shown it is expected to offer no
            // menu.
            card.fillContextMenu(menu, row);
            QCOMPARE(!menu.isEmpty(), hasMenu);
        }

        card.activate(0);
        QVERIFY(stack.stack.path().empty());
        card.activate(1);
        QCOMPARE(stack.stack.path().size(), std::size_t(1));
        // The member's record was read in the card's storefront: its page opens there.
        const auto& member = std::get<StorefrontApp>(stack.stack.path().back());
        QCOMPARE(member.app.trackId, std::int64_t(2));
        QCOMPARE(member.country, std::string("de"));
        card.activate(2);
        QCOMPARE(stack.stack.path().size(), std::size_t(2));
        // Without a record only a reference can be pushed, made of the id, the card's storefront,
        // the Mac platform and the name the bundle gave. The extra parentheses keep the commas
        // inside the braces from splitting the macro's arguments.
        QCOMPARE(std::get<AppRef>(stack.stack.path().back()), (AppRef{3, "de", Platform::mac, "Member 3"}));
    }

    // A member the user has carries the My Apps mark before its name; the names of all the members
    // start in one column all the same, the mark's room kept where there is none.
    void theMembersNamesLineUpWhetherOrNotTheyAreMarked()
    {
        auto* section = new BundleSection(*m_app->state, {}, m_app->services->images());
        Stack stack(section);
        // Member 1 is owned and member 2 is not. Both names begin with "Member", so their first
        // letters have the same shape and their starting columns can be compared.
        section->setBundles({bundleOf({1, 2}, 9.99)}, recordsPriced({{1, 0.99}}), {1}, kShown, "us");
        stack.stack.resize(600, 400);
        stack.stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack.stack, korvane::test::kUnhurriedWaitMs));
        BundleCard& card = *section->cards().front();
        QListView* list = card.memberList();
        QVERIFY(card.members().record(0).isOwned && !card.members().record(1).isOwned);
        const QImage image = card.grab().toImage();
        // The first pixel of a row's name: grey text, clear of the icon and of the green mark.
        const auto nameStart = [&](int row) {
            // Row rectangles are in the list viewport's coordinates, while the picture is of the
            // whole card, so the corner is mapped before pixels are read.
            const QRect area(list->viewport()->mapTo(&card, list->visualRect(card.members().index(row)).topLeft()),
                             list->visualRect(card.members().index(row)).size());
            const QColor ground = image.pixelColor(area.left() + 2, area.center().y());
            const int afterIcon =
                area.left() + static_cast<int>(BundleMemberDelegate::kInsetX + BundleMemberModel::kIconSize) + 2;
            // Scans column by column from just right of the icon, so the first match is the
            // leftmost pixel of the name, whatever its height in the row.
            for (int x = afterIcon; x < area.right(); ++x) {
                for (int y = area.top(); y <= area.bottom(); ++y) {
                    const QColor pixel = image.pixelColor(x, y);
                    // Low saturation rules out the green mark, and a contrast of at least 3
                    // against the row's own background skips the faint edges of smoothed letters.
                    if (pixel.hsvSaturationF() < 0.2 && Theme::contrast(pixel, ground) >= 3) {
                        return x;
                    }
                }
            }
            return -1;
        };
        const int marked = nameStart(0);
        const int unmarked = nameStart(1);
        QVERIFY(marked > 0 && unmarked > 0);
        // One pixel of play is allowed for the smoothing of the letters; a name shifted by the
        // width of the mark would exceed it.
        QVERIFY2(std::abs(marked - unmarked) <= 1,
                 qPrintable(QString("the marked name starts at %1, the other at %2").arg(marked).arg(unmarked)));
    }

    void aBundleThatStaysKeepsItsCardAndWhetherItsMembersShow()
    {
        BundleSection section(*m_app->state, {}, m_app->services->images());
        const AppBundleInfo first = bundleOf({1, 2}, 9.99);
        AppBundleInfo second = bundleOf({3}, 1.99);
        // Bundles are told apart by id, and bundleOf() gives both the same one.
        second.id = 9001;
        section.setBundles({first}, {}, {}, kShown, "us");
        BundleCard* card = section.cards().front();
        card->setExpanded(false);
        section.setBundles({second, first}, recordsPriced({{1, 1}}), {}, kShown, "us");
        QCOMPARE(section.cards().size(), std::size_t(2));
        // Compares pointers: the card must be the same object, moved to second place, and not a
        // new one with equal content. Its collapsed state lives in that object, while a new card
        // starts open.
        QCOMPARE(section.cards()[1], card);
        QVERIFY(!card->isExpanded());
        QVERIFY(section.cards()[0]->isExpanded());
        // A kept card still takes in the new records; member 1 had none after the first call.
        QVERIFY(card->members().record(0).app.has_value());
        section.setBundles({}, {}, {}, kShown, "us");
        QVERIFY(section.cards().empty());
    }

    void theStripShowsTheAppsInTheirOrderAndAClickPushesTheApp()
    {
        auto* strip = new MoreByDeveloperSection(*m_app->state, {}, m_app->services->images());
        Stack stack(strip);
        stack.stack.resize(700, 300);
        stack.stack.show();
        // The ids are out of order on purpose, so any sorting by the strip would show up in the
        // comparison below.
        strip->setApps({appRecord(3, "Three"), appRecord(1, "One"), appRecord(2, "Two")},
                       {m_app->state->country(), m_app->state->platform()});
        QAbstractItemModelTester tester(&strip->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(trackIds(strip->model().records()), (std::vector<std::int64_t>{3, 1, 2}));
        QListView* list = strip->listView();
        QVERIFY(list->visualRect(strip->model().index(1)).left() > list->visualRect(strip->model().index(0)).right());
        QMenu menu;
        strip->fillContextMenu(menu, 0);
        QVERIFY(!menu.isEmpty());

        // The click goes to a real position, which is why the stack was sized and shown first. Row
        // 1 holds id 1.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(strip->model().index(1)).center());
        QCOMPARE(stack.stack.path().size(), std::size_t(1));
        QCOMPARE(std::get<ITunesApp>(stack.stack.path().back()).trackId, std::int64_t(1));
        // The keyboard opens the current tile.
        list->setCurrentIndex(strip->model().index(2));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(stack.stack.path().size(), std::size_t(2));
        QCOMPARE(std::get<ITunesApp>(stack.stack.path().back()).trackId, std::int64_t(2));
    }

    void aTileShowsARatingOnlyWithRatingsAndFreePricesInGreen()
    {
        // Pins the locale so that "4.0" is expected whatever the machine uses. The German guard
        // further down lives only in its own block, and the later checks run under this one again.
        LocaleGuard english;
        ITunesApp app = appRecord(1, "Rated", 2.99);
        app.averageUserRating = 4;
        // An average without a count of ratings is not shown, and neither is a count without an
        // average, as checked below.
        QCOMPARE(DeveloperAppTileDelegate::ratingText(app), std::optional<QString>());
        app.userRatingCount = 12;
        QCOMPARE(DeveloperAppTileDelegate::ratingText(app), std::optional<QString>("4.0"));
        {
            LocaleGuard german("de_DE.UTF-8");
            QCOMPARE(DeveloperAppTileDelegate::ratingText(app), std::optional<QString>("4,0"));
        }
        app.averageUserRating.reset();
        QCOMPARE(DeveloperAppTileDelegate::ratingText(app), std::optional<QString>());

        QVERIFY(!DeveloperAppTileDelegate::showsPriceInGreen(app));
        // The amount decides, not the wording: a price of 0 is green even though the store's text
        // is "Gratis".
        app.price = 0;
        app.formattedPrice = "Gratis";
        QVERIFY(DeveloperAppTileDelegate::showsPriceInGreen(app));
        QCOMPARE(app.priceText(), std::string("Gratis"));
        app.price.reset();
        QVERIFY2(!DeveloperAppTileDelegate::showsPriceInGreen(app), "a store text without an amount is no price");
        app.formattedPrice.reset();
        // With neither an amount nor a store text the app counts as free. A text alone, as just
        // above, does not.
        QVERIFY(DeveloperAppTileDelegate::showsPriceInGreen(app));
    }

    void theDeveloperSectionIsTitledByTheDeveloperAndSeeAllOpensTheirPage_data()
    {
        QTest::addColumn<QString>("seller");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<bool>("hasArtistId");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("seeAll");
        // The seller's name wins over the artist's. "See All" needs both a name and a developer
        // id, and the last two rows each take one of them away.
        QTest::newRow("seller first") << "Harbor Ltd"
                                      << "Quiet Harbor" << true << "More by Harbor Ltd" << true;
        QTest::newRow("artist only") << ""
                                     << "Quiet Harbor" << true << "More by Quiet Harbor" << true;
        QTest::newRow("no name") << ""
                                 << "" << true << "More by This Developer" << false;
        QTest::newRow("no developer id") << "Harbor Ltd"
                                         << "" << false << "More by Harbor Ltd" << false;
    }

    void theDeveloperSectionIsTitledByTheDeveloperAndSeeAllOpensTheirPage()
    {
        QFETCH(QString, seller);
        QFETCH(QString, artist);
        QFETCH(bool, hasArtistId);
        QFETCH(QString, title);
        QFETCH(bool, seeAll);
        ITunesApp app = appRecord(kShown, "Shown");
        // An empty column stands for a field that is left unset, not for an empty name.
        if (!seller.isEmpty()) {
            app.sellerName = seller.toStdString();
        }
        if (!artist.isEmpty()) {
            app.artistName = artist.toStdString();
        }
        if (hasArtistId) {
            app.artistId = 77;
        }
        NavigationStack stack([](const NavigationValue&) { return new Page; });
        auto* page = new AppDetailPage(app, std::string("us"), Platform::iphone, *m_app->context);
        stack.setRoot(page);
        page->state().setDeveloperApps({appRecord(1, "One"), appRecord(2, "Two")});
        auto* section = page->findChild<DeveloperAppsSection*>();
        QVERIFY(section != nullptr);
        QCOMPARE(section->titleLabel()->text(), title);
        // The page is never shown on screen, so the button is asked whether it would be visible if
        // its section were.
        QCOMPARE(section->seeAllButton()->isVisibleTo(section), seeAll);
        QCOMPARE(section->strip().model().rowCount(), 2);
        if (seeAll) {
            section->seeAllButton()->click();
            QCOMPARE(stack.path().size(), std::size_t(1));
            const DeveloperRef pushed = std::get<DeveloperRef>(stack.path().back());
            // The reference carries the artist id with the same name that the title uses, so a
            // seller's name may travel with the id 77.
            QCOMPARE(pushed, (DeveloperRef{77, (seller.isEmpty() ? artist : seller).toStdString()}));
            // The header's developer link opens the same page.
            auto* link = page->findChild<QPushButton*>("developerLink");
            QVERIFY(link != nullptr);
            link->click();
            QCOMPARE(stack.path().size(), std::size_t(2));
            QCOMPARE(std::get<DeveloperRef>(stack.path().back()), pushed);
        }
    }

    void theSectionsShowOnlyWithSomethingToShowAndInTheLayout()
    {
        auto page = std::make_unique<AppDetailPage>(appRecord(kShown, "Shown"), std::string("us"), Platform::mac,
                                                    *m_app->context);
        // Asks the page anew at each call, so the same check serves before and after the state or
        // the layout changes.
        const auto drawn = [&page](DetailSection section) {
            const auto sections = page->drawnSections();
            return std::find(sections.begin(), sections.end(), section) != sections.end();
        };
        QVERIFY(!drawn(DetailSection::moreByDeveloper));
        QVERIFY(!drawn(DetailSection::bundles));
        page->state().setDeveloperApps({appRecord(1, "One")});
        page->state().setBundles({bundleOf({kShown, 1}, 2.99)}, recordsPriced({{1, 1.99}}));
        QVERIFY(drawn(DetailSection::moreByDeveloper));
        QVERIFY(drawn(DetailSection::bundles));
        auto* bundles = page->findChild<BundlesSection*>();
        QVERIFY(bundles != nullptr);
        QCOMPARE(bundles->findChild<QLabel*>("bundlesTitle")->text(), QString("Also Included In"));
        const BundleCard& card = *bundles->bundles().cards().front();
        QVERIFY(const_cast<BundleCard&>(card).members().record(0).isCurrent);

        // Hidden in the layout: not drawn even with apps to show.
        const DetailLayout layout({kAllDetailSections.begin(), kAllDetailSections.end()},
                                  {DetailSection::moreByDeveloper});
        // The layout keeps every section in its default order and hides just one. The apps are set
        // again afterwards, so the section has content and only the stored layout can keep it from
        // being drawn; the bundles stay, which shows that hiding is per section.
        m_app->defaults->set(SettingsKeys::detailSectionLayout.key, layout.encoded());
        page->state().setDeveloperApps({appRecord(1, "One")});
        QVERIFY(!drawn(DetailSection::moreByDeveloper));
        QVERIFY(drawn(DetailSection::bundles));
    }

    // On the page the navigation stack makes, a right-click on a bundle member or on a tile of the
    // developer's other apps offers "Add to Collection" over the user's collections.
    void membersAndTilesFileTheirAppIntoCollections()
    {
        m_app->state->setCountry("us");
        m_app->state->setPlatform(Platform::mac);
        CollectionsLibrary& library = m_app->context->collections;
        library.create("Later", std::nullopt);
        // The new collection may not be listed at once, so the test polls, and value_or covers the
        // time when the list has no value yet.
        QTRY_COMPARE(library.collections().value_or(std::vector<FiledCollection>{}).size(), std::size_t{1});
        const RecordId later = library.collections()->front().collection.id;
        // Built by the function that makes pushed pages, not by the constructor, so the menus are
        // tested with the wiring that navigation gives them.
        std::unique_ptr<Page> pushed(
            makePushedPage(StorefrontApp{appRecord(kShown, "Shown"), "us", std::nullopt}, *m_app->context));
        auto* page = qobject_cast<AppDetailPage*>(pushed.get());
        QVERIFY(page != nullptr);
        // Tall enough to leave room for both sections at once; the lists must be visible before
        // their menus can be opened.
        page->resize(900, 2400);
        page->show();
        page->state().setDeveloperApps({appRecord(1, "One")});
        page->state().setBundles({bundleOf({kShown, 2}, 2.99)}, recordsPriced({{2, 1.99}}));
        auto* bundles = page->findChild<BundlesSection*>();
        auto* others = page->findChild<MoreByDeveloperSection*>();
        QVERIFY(bundles != nullptr && others != nullptr);
        QListView& members = *bundles->bundles().cards().front()->memberList();
        QListView& tiles = *others->listView();
        QTRY_VERIFY(members.isVisible() && tiles.isVisible());

        // A failed QVERIFY in here only leaves the lambda, not the test. Nothing is filed in that
        // case, and the wait for the library's answer after the call fails too.
        const auto fileThere = [](QMenu& menu) {
            QAction* add = test::actionNamed(menu, QStringLiteral("Add to Collection"));
            QVERIFY(add != nullptr);
            QVERIFY(add->isEnabled());
            QVERIFY(add->menu() != nullptr);
            test::actionNamed(*add->menu(), QStringLiteral("Later"))->trigger();
        };
        // Row 1 is member 2; row 0 is the shown app, which has no menu.
        QVERIFY(test::inspectContextMenu(members, members.model()->index(1, 0), fileThere));
        QTRY_COMPARE(library.contains(later, 2, "us"), std::optional<bool>(true));
        QVERIFY(test::inspectContextMenu(tiles, tiles.model()->index(0, 0), fileThere));
        QTRY_COMPARE(library.contains(later, 1, "us"), std::optional<bool>(true));
    }
};

// The .moc include must follow the class, because a QObject declared in a .cpp file needs its
// generated code compiled in the same place.
KORVANE_QTEST_MAIN(DeveloperSectionsTest)
#include "DeveloperSectionsTest.moc"
