/*
 * Checks how in-app purchases are worded in the list model, which face the monetization badge puts
 * on, and how the purchase popover loads, fails, retries and lays itself out. Purchases and apps
 * come from small builders, and a fake catalog takes the place of the network: its callable goes
 * into a context together with the app state and a thread pool, and the popover calls it once
 * shown if it was given no purchases. The tests then wait on the popover's state with QTRY_VERIFY
 * before they look at labels or at what the catalog recorded. The app state is shared between
 * tests and is set back to an iPhone on the US storefront before each one.
 */
#include "components/InAppPurchaseList.h"
#include "components/InAppPurchaseListModel.h"
#include "components/MonetizationBadge.h"
#include "components/PurchaseDetailsPopover.h"
#include "components/StoreFailureNote.h"
#include "support/AppStateRig.h"
#include "support/QtTestMain.h"
#include "support/Screenshots.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QThreadPool>
#include <mutex>
#include <stdexcept>
#include <tuple>

using namespace korvane;
using namespace Qt::StringLiterals;

// QTest::addColumn and QFETCH carry the enum through Qt's meta-type system. The macro specializes
// a Qt template, so it has to stand outside the anonymous namespace below.
Q_DECLARE_METATYPE(korvane::MonetizationModel)

namespace {

using Role = InAppPurchaseListModel::Role;

// Builds a purchase whose fields agree with each other: a period makes it a subscription, and a
// price brings its dollar text and currency along. purchase("Pro", 4.99, "P1M") gives "$4.99",
// "USD" and a subscription; without a price, the text and the currency are left untouched.
InAppPurchase purchase(std::string name, std::optional<double> price = std::nullopt,
                       std::optional<std::string> period = std::nullopt)
{
    InAppPurchase item;
    item.name = std::move(name);
    item.price = price;
    item.recurringPeriod = std::move(period);
    // Asked of the field, because the parameter has already been moved from.
    item.isSubscription = item.recurringPeriod.has_value();
    if (price) {
        item.priceFormatted = "$" + QString::number(*price, 'f', 2).toStdString();
        item.currencyCode = "USD";
    }
    return item;
}

// The kind decides which platform the popover asks the catalog for, so
// purchasesAreReadForTheAppsPlatform passes its own; the other tests take the default.
ITunesApp app(std::optional<std::string> kind = std::string("software"))
{
    ITunesApp record;
    record.trackId = 42;
    record.trackName = "Weather Pro";
    record.kind = std::move(kind);
    return record;
}

/// A catalog read that records its question and answers from the test's list, or fails.
struct FakeCatalog
{
    // Held by the callable while it counts, records and answers. A test that changes the answer
    // between two reads takes it too.
    std::mutex lock;
    int calls = 0;
    // Starts at a value that no test expects, so a read that never recorded its platform can't
    // pass for a right one.
    Platform platform = Platform::ipad;
    std::string country;
    std::vector<InAppPurchase> answer;
    bool fails = false;

    // The callable keeps a pointer to this object, so the catalog must outlive whatever holds it.
    // The tests declare it ahead of the badge or popover, which makes it the later one to be
    // destroyed. The app id and the cancel token are ignored.
    PurchaseDetailsContext::FetchPurchases fetch()
    {
        return [this](std::int64_t, Platform asked, const std::string& code, const CancelToken&) {
            const std::lock_guard guard(lock);
            ++calls;
            platform = asked;
            country = code;
            // Comes after the counting and recording, so a failed read still shows up in calls.
            if (fails) {
                throw std::runtime_error("offline");
            }
            // The list is copied into the return value before the guard lets go, so a test can
            // replace it afterwards without disturbing this answer.
            return answer;
        };
    }
};

// Finds a label at any depth by its object name. A missing label and an empty one both give an
// empty string, so an isEmpty() check on the result holds in either case.
QString labelText(QWidget& parent, const char* name)
{
    auto* label = parent.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

} // namespace

// Qt Test runs the private slots as tests, takes the rows for a test from the slot of the same
// name ending in _data, and calls init() before each row. The members live as long as the object,
// so whatever a test changes in them stays until init() undoes it.
class PurchasesTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void rowsCarryTheirTexts();
    void previousPrices_data();
    void previousPrices();
    void badgeCases_data();
    void badgeCases();
    void badgeClickableOnlyWithAnApp();
    void preloadedPurchasesNeedNoRequest();
    void purchasesAreReadForTheAppsPlatform();
    void nothingListedNamesTheStorefront();
    void aFailedReadIsToldAndAskedAgain();
    void loadedPurchasesRefineTheModel();
    void thePopoverKeepsItsWidthAndFitsItsContent();

private:
    test::AppStateRig m_app;
    // Declared after m_app and so destroyed before it; a QThreadPool waits for its running work
    // when destroyed, so the app state is still there while that work ends.
    QThreadPool m_pool;
};

// Gives each test the same start. Without it, the country set by nothingListedNamesTheStorefront
// would carry over to tests that expect "us".
void PurchasesTest::init()
{
    m_app.reset();
    m_app.state->setPlatform(Platform::iphone);
    m_app.state->setCountry("us");
}

void PurchasesTest::rowsCarryTheirTexts()
{
    InAppPurchase plain = purchase("Remove Ads", 2.99);
    plain.details = "";
    InAppPurchase monthly = purchase("Pro", 4.99, "P1M");
    monthly.details = "All features, billed monthly";
    // "1M" lacks the leading P of an ISO 8601 duration, so it stands for a period that can't be
    // read.
    InAppPurchase odd = purchase("Odd", std::nullopt, "1M");
    odd.priceFormatted.reset();
    // The recorded price is keyed by name and period, "Pro|P1M", since these purchases were given
    // no product id. It is 5.99 against a current 4.99, which leads to "was $5.99" below.
    InAppPurchaseList list({plain, monthly, odd}, {{"Pro|P1M", 5.99}});
    auto* model = list.purchaseModel();
    // Watches the model from here on and reports broken index, parent or row-count rules as
    // failures of this test.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model->rowCount(), 3);
    const auto at = [model](int row, int role) {
        return model->index(row, 0).data(role);
    };
    QVERIFY(!at(0, Role::detailsRole).isValid());
    QCOMPARE(at(0, Role::priceRole).toString(), u"$2.99"_s);
    QVERIFY(!at(0, Role::periodRole).isValid());
    QVERIFY(!at(0, Role::isSubscriptionRole).toBool());
    QCOMPARE(at(1, Role::detailsRole).toString(), u"All features, billed monthly"_s);
    QCOMPARE(at(1, Role::periodRole).toString(), u"per month"_s);
    QCOMPARE(at(1, Role::previousPriceRole).toString(), u"was $5.99"_s);
    QCOMPARE(at(1, Qt::ToolTipRole).toString(), u"This price changed while the app was on your watchlist"_s);
    // Twelve monthly payments: 4.99 × 12 = 59.88.
    QCOMPARE(at(1, Role::yearlyPriceRole).toString(), u"≈ $59.88/year"_s);
    QVERIFY(at(1, Role::isSubscriptionRole).toBool());
    QCOMPARE(at(2, Role::periodRole).toString(), u"1M"_s); // shown as given when it does not read
    QVERIFY(!at(2, Role::priceRole).isValid());
    // A divider separates a row from the next, so the last row has none.
    QVERIFY(at(0, Role::hasDividerRole).toBool());
    QVERIFY(at(1, Role::hasDividerRole).toBool());
    QVERIFY(!at(2, Role::hasDividerRole).toBool());
    // A screen reader hears what the row shows, its prices too.
    QCOMPARE(at(0, Qt::AccessibleTextRole).toString(), u"Remove Ads, $2.99"_s);
    QCOMPARE(at(1, Qt::AccessibleTextRole).toString(),
             u"Pro, All features, billed monthly, $4.99, was $5.99, per month, ≈ $59.88/year"_s);
    QCOMPARE(at(2, Qt::AccessibleTextRole).toString(), u"Odd, 1M"_s);
    // More than 48 pixels for three rows, a loose floor that doesn't depend on the font but
    // catches a list that reports no room for its rows.
    QVERIFY(list.sizeHint().height() > 3 * 16);

    // A sole row is also the last one, so it gets no divider either.
    InAppPurchaseList single({plain});
    QVERIFY(!single.purchaseModel()->index(0, 0).data(Role::hasDividerRole).toBool());
}

void PurchasesTest::previousPrices_data()
{
    QTest::addColumn<double>("recorded");
    QTest::addColumn<double>("current");
    QTest::addColumn<QString>("productId");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("same price") << 4.99 << 4.99 << u"pro"_s << u"pro"_s << QString();
    // The difference is 0.0005, under the tenth of a cent (0.001) that counts as a change.
    QTest::newRow("within a tenth of a cent") << 4.99 << 4.9905 << u"pro"_s << u"pro"_s << QString();
    QTest::newRow("lower now") << 4.99 << 2.99 << u"pro"_s << u"pro"_s << u"$4.99"_s;
    // A recorded price of zero reads as a word, not as "$0.00".
    QTest::newRow("was free") << 0.0 << 1.99 << u"pro"_s << u"pro"_s << u"free"_s;
    // The null product id leaves the purchase without one, so the lookup goes by name and period.
    QTest::newRow("by name and period") << 4.99 << 2.99 << QString() << u"Pro|P1M"_s << u"$4.99"_s;
    QTest::newRow("empty product id") << 4.99 << 2.99 << u""_s << u"Pro|P1M"_s << u"$4.99"_s;
    // The purchase has a product id, so the price recorded under its name and period isn't used in
    // its place.
    QTest::newRow("other key") << 4.99 << 2.99 << u"pro"_s << u"Pro|P1M"_s << QString();
}

void PurchasesTest::previousPrices()
{
    QFETCH(double, recorded);
    QFETCH(double, current);
    QFETCH(QString, productId);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    InAppPurchase item = purchase("Pro", current, "P1M");
    // Null means "leave the id alone", while an empty string is still assigned; isEmpty() here
    // would merge two different rows.
    if (!productId.isNull()) {
        item.productId = productId.toStdString();
    }
    const std::map<std::string, double> recordedPrices = {{key.toStdString(), recorded}};
    const auto text = InAppPurchaseListModel::previousPriceText(item, recordedPrices);
    // No text at all and an empty expectation compare as equal, which is how the rows without a
    // previous price are written.
    QCOMPARE(text.value_or(QString()), expected);

    item.price.reset();
    QVERIFY(!InAppPurchaseListModel::previousPriceText(item, recordedPrices));
    // The price is put back first, so that in rows with a matching key the missing currency alone
    // is what leaves nothing to show.
    item.price = 2.99;
    item.currencyCode.reset();
    QVERIFY2(!InAppPurchaseListModel::previousPriceText(item, recordedPrices),
             "a price without its currency is compared with nothing");
}

void PurchasesTest::badgeCases_data()
{
    QTest::addColumn<MonetizationModel>("model");
    QTest::addColumn<bool>("showsNothingSold");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("helpStart");
    // The same model comes twice, and only showsNothingSold differs: the flag decides whether the
    // badge appears, not its label or symbol.
    QTest::newRow("paid once, hidden") << MonetizationModel::paidOnce << false << false << u"No in-app purchases"_s
                                       << u"checkmark.circle.fill"_s << u"You pay once"_s;
    QTest::newRow("paid once") << MonetizationModel::paidOnce << true << true << u"No in-app purchases"_s
                               << u"checkmark.circle.fill"_s << u"You pay once"_s;
    QTest::newRow("free") << MonetizationModel::free << true << true << u"No in-app purchases"_s
                          << u"checkmark.circle.fill"_s << u"Free, with nothing"_s;
    QTest::newRow("one time") << MonetizationModel::oneTimeOnly << false << true << u"Buy once"_s << u"lock.open.fill"_s
                              << u"This app can be unlocked"_s;
    QTest::newRow("extras") << MonetizationModel::extrasOnly << false << true << u"Extras only"_s << u"cart"_s
                            << u"The purchases here look like"_s;
    QTest::newRow("subscription present")
        << MonetizationModel::subscriptionPresent << false << true << u"Has subscription"_s
        << u"arrow.triangle.2.circlepath"_s << u"This app sells an auto-renewing"_s;
    QTest::newRow("has purchases") << MonetizationModel::hasPurchases << false << true << u"In-app purchases"_s
                                   << u"cart"_s << u"This app sells something inside"_s;
    QTest::newRow("subscription only") << MonetizationModel::subscriptionOnly << false << true << u"Has subscription"_s
                                       << u"arrow.triangle.2.circlepath"_s << u"Every purchase inside"_s;
    QTest::newRow("either") << MonetizationModel::subscriptionOrOneTime << false << true << u"Buy once or subscribe"_s
                            << u"lock.open"_s << u"This app sells both"_s;
    // Stays hidden even with showsNothingSold set, and has no label or symbol, yet its explanation
    // still has words.
    QTest::newRow("unknown") << MonetizationModel::unknown << true << false << QString() << QString()
                             << u"Korvane hasn't been able"_s;
}

void PurchasesTest::badgeCases()
{
    QFETCH(MonetizationModel, model);
    QFETCH(bool, showsNothingSold);
    QFETCH(bool, shown);
    QFETCH(QString, label);
    QFETCH(QString, symbol);
    QFETCH(QString, helpStart);
    FakeCatalog catalog;
    MonetizationBadge badge(model, app(), {}, true, showsNothingSold, {m_app.state.get(), catalog.fetch(), &m_pool});
    QCOMPARE(badge.isShown(), shown);
    QCOMPARE(badge.text(), label);
    QCOMPARE(badge.symbolName(), symbol);
    // Only the beginning is compared, so the rest of an explanation can be reworded freely. It is
    // checked for hidden badges too, whereas the tooltip matters only on a shown one.
    QVERIFY2(MonetizationBadge::presentation(model).explanation.startsWith(helpStart), qPrintable(helpStart));
    if (shown) {
        QCOMPARE(badge.toolTip(), MonetizationBadge::presentation(model).explanation);
    }
    // An app is given in these rows, so being shown is enough to be interactive; the next test
    // covers a badge without an app.
    QCOMPARE(badge.isInteractive(), shown);
}

void PurchasesTest::badgeClickableOnlyWithAnApp()
{
    FakeCatalog catalog;
    MonetizationBadge alone(MonetizationModel::oneTimeOnly, std::nullopt, {}, true, true,
                            {m_app.state.get(), catalog.fetch(), &m_pool});
    QVERIFY(!alone.isInteractive());
    alone.show();
    QTest::mouseClick(&alone, Qt::LeftButton);
    QVERIFY(!alone.popover());

    MonetizationBadge badge(MonetizationModel::free, app(), {}, true, true,
                            {m_app.state.get(), catalog.fetch(), &m_pool});
    badge.show();
    // The click is sent only once the window is on screen, as the popover opens from it.
    QVERIFY(QTest::qWaitForWindowExposed(&badge, korvane::test::kUnhurriedWaitMs));
    QTest::mouseClick(&badge, Qt::LeftButton);
    QVERIFY(badge.popover());
    QTRY_VERIFY(badge.popover()->didLoad());
    // The badge was given no purchases, so opening its popover costs exactly one read, even for a
    // free app.
    QCOMPARE(catalog.calls, 1);
    badge.popover()->close();
    // The badge's pointer may clear only after the event loop has run, so this polls instead of
    // checking once.
    QTRY_VERIFY(!badge.popover());
}

void PurchasesTest::preloadedPurchasesNeedNoRequest()
{
    FakeCatalog catalog;
    PurchaseDetailsPopover popover(app(), MonetizationModel::subscriptionPresent,
                                   {purchase("Pro", 4.99, "P1M"), purchase("Pro", 39.99, "P1Y")},
                                   {m_app.state.get(), catalog.fetch(), &m_pool});
    // The popover is a local variable. Deleting itself on close would free stack memory and
    // destroy it a second time at the end of the scope; the tests below switch this off for the
    // same reason.
    popover.setAttribute(Qt::WA_DeleteOnClose, false);
    popover.show();
    // Checked without waiting: purchases handed over at construction count as loaded as soon as
    // the popover is shown.
    QVERIFY(popover.didLoad());
    QVERIFY(!popover.isLoading());
    QCOMPARE(popover.purchases().size(), std::size_t(2));
    QVERIFY(popover.findChild<InAppPurchaseList*>());
    QCOMPARE(catalog.calls, 0);
    QCOMPARE(labelText(popover, "appName"), u"Weather Pro"_s);
    QTRY_VERIFY(popover.findChild<InAppPurchaseList*>()->isVisible());
    test::keepScreenshot(popover, u"purchase-popover"_s);
}

void PurchasesTest::purchasesAreReadForTheAppsPlatform()
{
    // The app state says iPhone in both rounds, so the Mac answer can only come from the app's
    // kind.
    for (const auto& [kind, expected] : {std::pair{std::string("mac-software"), Platform::mac},
                                         std::pair{std::string("software"), Platform::iphone}}) {
        FakeCatalog catalog;
        catalog.answer = {purchase("Coins", 0.99)};
        PurchaseDetailsPopover popover(app(kind), MonetizationModel::hasPurchases, {},
                                       {m_app.state.get(), catalog.fetch(), &m_pool});
        popover.setAttribute(Qt::WA_DeleteOnClose, false);
        // Building the popover starts nothing; the read begins with show(), and the loading state
        // is already visible when that returns.
        QVERIFY(!popover.isLoading() && !popover.didLoad());
        popover.show();
        QVERIFY(popover.isLoading());
        QVERIFY(!labelText(popover, "loading").isEmpty());
        QTRY_VERIFY(popover.didLoad());
        QVERIFY(!popover.isLoading());
        QCOMPARE(catalog.platform, expected);
        QCOMPARE(catalog.country, std::string("us"));
        QVERIFY(popover.findChild<InAppPurchaseList*>());
    }
}

void PurchasesTest::nothingListedNamesTheStorefront()
{
    FakeCatalog catalog;
    m_app.state->setCountry("gb");
    PurchaseDetailsPopover popover(app(), MonetizationModel::hasPurchases, {},
                                   {m_app.state.get(), catalog.fetch(), &m_pool});
    popover.setAttribute(Qt::WA_DeleteOnClose, false);
    popover.show();
    QTRY_VERIFY(popover.didLoad());
    QVERIFY(popover.purchases().empty());
    QCOMPARE(labelText(popover, "nothingListed"),
             u"Apple didn't list any purchases for this app on the United Kingdom storefront."_s);
    // The text is compared with no wait in between, so a change of country must rewrite the label
    // before setCountry() returns.
    m_app.state->setCountry("zz");
    QCOMPARE(labelText(popover, "nothingListed"),
             u"Apple didn't list any purchases for this app on the Argentina storefront."_s);
}

// A catalog that could not be asked lists nothing: the popover says why and asks again on Try Again.
void PurchasesTest::aFailedReadIsToldAndAskedAgain()
{
    FakeCatalog catalog;
    catalog.fails = true;
    PurchaseDetailsPopover popover(app(), MonetizationModel::hasPurchases, {},
                                   {m_app.state.get(), catalog.fetch(), &m_pool});
    popover.setAttribute(Qt::WA_DeleteOnClose, false);
    popover.show();
    // A failed read also ends with didLoad() true; loadError() is what tells it from a read that
    // found nothing.
    QTRY_VERIFY(popover.didLoad());
    QCOMPARE(popover.loadError(), std::optional<QString>(u"offline"_s));
    QVERIFY(labelText(popover, "nothingListed").isEmpty());
    auto* note = popover.findChild<StoreFailureNote*>();
    QVERIFY(note != nullptr);
    QCOMPARE(note->text(), u"Couldn't load the purchases. offline"_s);

    {
        // The inner scope releases the lock before the retry. Held any longer, it would block the
        // second read inside the catalog, and the wait below would time out.
        const std::lock_guard guard(catalog.lock);
        catalog.fails = false;
        catalog.answer = {purchase("Pro Monthly", 4.99, "P1M")};
    }
    note->retryButton().click();
    // didLoad() is already true from the failed read, so waiting on it would prove nothing; the
    // arrival of purchases marks the second read as done.
    QTRY_VERIFY(!popover.isLoading() && !popover.purchases().empty());
    QCOMPARE(catalog.calls, 2);
    QVERIFY(!popover.loadError());
    QVERIFY(popover.findChild<InAppPurchaseList*>());
}

void PurchasesTest::loadedPurchasesRefineTheModel()
{
    FakeCatalog catalog;
    catalog.answer = {purchase("Pro Monthly", 4.99, "P1M"), purchase("Pro Yearly", 39.99, "P1Y")};
    PurchaseDetailsPopover popover(app(), MonetizationModel::hasPurchases, {},
                                   {m_app.state.get(), catalog.fetch(), &m_pool});
    popover.setAttribute(Qt::WA_DeleteOnClose, false);
    // Before the read, the popover explains the model it was given. Both purchases in the answer
    // have a period, so the model then narrows from hasPurchases to subscriptionOnly.
    QCOMPARE(labelText(popover, "explanation"),
             MonetizationBadge::presentation(MonetizationModel::hasPurchases).explanation);
    popover.show();
    QTRY_VERIFY(popover.didLoad());
    QCOMPARE(popover.effectiveModel(), MonetizationModel::subscriptionOnly);
    QCOMPARE(labelText(popover, "explanation"),
             MonetizationBadge::presentation(MonetizationModel::subscriptionOnly).explanation);
    auto* badge = popover.findChild<MonetizationBadge*>();
    QVERIFY(badge);
    QCOMPARE(badge->model(), MonetizationModel::subscriptionOnly);
    // The badge inside the popover follows the refined model but takes no clicks.
    QVERIFY(!badge->isInteractive());
}

// Neither a long name nor a short explanation changes the popover's width; every line fits inside.
void PurchasesTest::thePopoverKeepsItsWidthAndFitsItsContent()
{
    FakeCatalog catalog;
    ITunesApp longName = app();
    longName.trackName = "Weather Pro: Radar, Hourly Forecasts and Severe Alerts for Every Storm Chaser";
    // The two tuples must have the same type for the braced list to be deduced, which is why the
    // empty vector spells out its element type. The first case has its purchases ready; the second
    // has to read them.
    for (const auto& [record, model, purchases] :
         {std::tuple{longName, MonetizationModel::subscriptionPresent, std::vector{purchase("Pro", 4.99, "P1M")}},
          std::tuple{app(), MonetizationModel::free, std::vector<InAppPurchase>{}}}) {
        PurchaseDetailsPopover popover(record, model, purchases, {m_app.state.get(), catalog.fetch(), &m_pool});
        popover.setAttribute(Qt::WA_DeleteOnClose, false);
        popover.show();
        QTRY_VERIFY(!popover.isLoading());
        QCOMPARE(popover.width(), PurchaseDetailsPopover::kWidth);
        QCOMPARE(labelText(popover, "appName"), QString::fromStdString(record.trackName));
        // Every row shows whole: rows built after the purchases arrive show a moment later.
        const auto fits = [&popover] {
            // Looks at direct children only and skips hidden ones. A visible child fails if it has
            // no height or if its rectangle, mapped to the popover's coordinates, sticks out
            // anywhere.
            for (const QWidget* child : popover.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                const QRect place(child->mapTo(&popover, QPoint()), child->size());
                if (child->isVisible() && (child->height() <= 0 || !popover.rect().contains(place))) {
                    return false;
                }
            }
            return true;
        };
        // Calls fits() again until it holds, since the layout may settle only after the read has
        // ended.
        QTRY_VERIFY(fits());
    }
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// the definition.
KORVANE_QTEST_MAIN(PurchasesTest)
#include "PurchasesTest.moc"
