#include "app/AppDefaults.h"
#include "components/EditorsChoiceBadge.h"
#include "components/NewAppBadge.h"
#include "components/PlatformMismatchBadge.h"
#include "components/PriceTag.h"
#include "components/PriceTagWithPurchases.h"
#include "components/PurchaseIndicatorDot.h"
#include "components/TintedSymbol.h"
#include "support/QtTestMain.h"
#include "support/Screenshots.h"

#include <QHBoxLayout>

using namespace korvane;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<korvane::Platform>)
Q_DECLARE_METATYPE(korvane::Platform)

namespace {

constexpr double kDay = 86400;
const Date kNow = Date::fromUnixTime(1765584000);

ITunesApp priced(std::optional<double> price, std::optional<std::string> formatted)
{
    ITunesApp app;
    app.trackId = 1;
    app.trackName = "Notes";
    app.price = price;
    app.formattedPrice = std::move(formatted);
    app.currency = "USD";
    return app;
}

ITunesApp released(double daysAgo)
{
    ITunesApp app = priced(0, "Free");
    app.releaseDate = kNow.addingSeconds(-daysAgo * kDay);
    return app;
}

ITunesApp device(std::optional<std::string> kind, std::optional<std::vector<std::string>> families,
                 std::optional<std::vector<std::string>> devices = std::nullopt)
{
    ITunesApp app = priced(0, "Free");
    app.kind = std::move(kind);
    app.deviceFamilies = std::move(families);
    app.supportedDevices = std::move(devices);
    return app;
}

} // namespace

class BadgesTest : public QObject
{
    Q_OBJECT

private slots:
    void priceTag_data();
    void priceTag();
    void dotSitsOnTheTagCorner();
    void dotCases();
    void editorsChoice();
    void newAppHelp_data();
    void newAppHelp();
    void newAppFollowsSettings();
    void platformMismatch_data();
    void platformMismatch();
    void symbolsAreDrawnInTheirTint();
    void gallery();
};

void BadgesTest::priceTag_data()
{
    QTest::addColumn<std::optional<double>>("price");
    QTest::addColumn<QString>("formatted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("free");
    QTest::newRow("zero, formatted free") << std::optional(0.0) << u"Free"_s << u"Free"_s << true;
    QTest::newRow("nothing at all") << std::optional<double>() << QString() << u"Free"_s << true;
    QTest::newRow("paid") << std::optional(0.99) << u"$0.99"_s << u"$0.99"_s << false;
    QTest::newRow("no price, store text") << std::optional<double>() << u"Get"_s << u"Get"_s << true;
    QTest::newRow("paid, no store text") << std::optional(2.99) << QString() << u"$2.99"_s << false;
}

void BadgesTest::priceTag()
{
    QFETCH(std::optional<double>, price);
    QFETCH(QString, formatted);
    QFETCH(QString, text);
    QFETCH(bool, free);
    PriceTag tag(priced(price, formatted.isNull() ? std::nullopt : std::optional(formatted.toStdString())));
    QCOMPARE(tag.text(), text);
    QCOMPARE(tag.look().tint, free ? ViewTints::Tint::green : ViewTints::Tint::blue);
    QCOMPARE(tag.look().washOpacity, free ? 0.16 : 0.14);
}

void BadgesTest::dotSitsOnTheTagCorner()
{
    ITunesApp paid = priced(4.99, "$4.99");
    paid.hasInAppPurchases = false;
    PriceTagWithPurchases plain(paid, 13);
    QVERIFY(!plain.dot()->isShown());
    QCOMPARE(plain.overhang(), 5);
    QCOMPARE(plain.tag()->geometry().topLeft(), QPoint(0, 5));
    QCOMPARE(plain.size(), plain.tag()->sizeHint() + QSize(5, 5));

    ITunesApp subscribed = paid;
    subscribed.hasInAppPurchases = true;
    subscribed.hasSubscription = true;
    PriceTagWithPurchases withDot(subscribed, 13);
    QVERIFY(withDot.dot()->isShown());
    const QRect tag = withDot.tag()->geometry();
    const QRect dot = withDot.dot()->geometry();
    QCOMPARE(dot.top(), tag.top() - 5);
    QCOMPARE(dot.right(), tag.right() + 5);
    QCOMPARE(dot.size(), QSize(13, 13));
}

void BadgesTest::dotCases()
{
    QVERIFY(!PurchaseIndicatorDot::presentation(MonetizationModel::paidOnce));
    QVERIFY(!PurchaseIndicatorDot::presentation(MonetizationModel::free));
    QVERIFY(!PurchaseIndicatorDot::presentation(MonetizationModel::unknown));
    const auto only = *PurchaseIndicatorDot::presentation(MonetizationModel::subscriptionOnly);
    const auto present = *PurchaseIndicatorDot::presentation(MonetizationModel::subscriptionPresent);
    QCOMPARE(only.symbol, present.symbol);
    QCOMPARE(only.tint, present.tint);
    QVERIFY(only.help != present.help);
    const auto unlock = *PurchaseIndicatorDot::presentation(MonetizationModel::oneTimeOnly);
    QCOMPARE(unlock.symbol, u"lock.open.fill"_s);
    QCOMPARE(unlock.tint, ViewTints::Tint::teal);
    QCOMPARE(PurchaseIndicatorDot::presentation(MonetizationModel::subscriptionOrOneTime)->symbol, u"lock.open.fill"_s);
    QCOMPARE(PurchaseIndicatorDot::presentation(MonetizationModel::extrasOnly)->symbol, u"cart.fill"_s);

    ITunesApp extras = priced(0, "Free");
    extras.hasInAppPurchases = true;
    extras.hasSubscription = false;
    extras.hasUnlockPurchase = false;
    PurchaseIndicatorDot dot(extras, 13);
    QCOMPARE(dot.toolTip(),
             u"Sells extras — consumables or tips — rather than a way to unlock the app — click for details"_s);
    QVERIFY(!dot.isInteractive()); // no catalog to read the purchases from
}

void BadgesTest::editorsChoice()
{
    for (const bool compact : {false, true}) {
        QVERIFY(!EditorsChoiceBadge(std::nullopt, compact).isShown());
        QVERIFY(!EditorsChoiceBadge(QString(), compact).isShown());
        EditorsChoiceBadge badge(u"Editors' Choice"_s, compact);
        QVERIFY(badge.isShown());
        QCOMPARE(badge.toolTip(), u"Editors' Choice — selected by Apple's App Store editors"_s);
        QCOMPARE(badge.look().tint, ViewTints::Tint::indigo);
        QCOMPARE(badge.symbolName(), compact ? u"rosette"_s : u"laurel.leading"_s);
        QCOMPARE(badge.text(), compact ? QString() : u"Editors' Choice"_s);
    }
}

void BadgesTest::newAppHelp_data()
{
    QTest::addColumn<double>("daysAgo");
    QTest::addColumn<QString>("help");
    QTest::newRow("ten days") << 10.0 << u"Released less than a month ago"_s;
    QTest::newRow("in the future") << -3.0 << u"Released less than a month ago"_s;
    QTest::newRow("45 days") << 45.0 << u"Released 1 month ago"_s;
    QTest::newRow("70 days") << 70.0 << u"Released 2 months ago"_s;
}

void BadgesTest::newAppHelp()
{
    QFETCH(double, daysAgo);
    QFETCH(QString, help);
    QCOMPARE(NewAppBadge::helpText(released(daysAgo), kNow), help);
    QCOMPARE(NewAppBadge::helpText(priced(0, "Free"), kNow), u"Recently released"_s);
}

void BadgesTest::newAppFollowsSettings()
{
    AppDefaults defaults;
    NewAppBadge fortyFive(released(45), defaults);
    fortyFive.setClock([] { return kNow; });
    QVERIFY(fortyFive.isShown()); // three months by default
    defaults.set("newAppMonths", 1);
    QVERIFY(!fortyFive.isShown());
    defaults.set("newAppMonths", 0);
    NewAppBadge today(released(0), defaults);
    today.setClock([] { return kNow; });
    QVERIFY(!today.isShown());
    defaults.set("newAppMonths", -4);
    QVERIFY(!today.isShown());
    defaults.set("newAppMonths", 3);
    QVERIFY(today.isShown() && fortyFive.isShown());
    defaults.setBoolean("showNewBadge", false);
    QVERIFY(!today.isShown() && !fortyFive.isShown());
    defaults.remove("showNewBadge");
    QVERIFY(today.isShown());
    QCOMPARE(today.text(), u"NEW"_s);
}

void BadgesTest::platformMismatch_data()
{
    QTest::addColumn<ITunesApp>("app");
    QTest::addColumn<Platform>("browsed");
    QTest::addColumn<std::optional<Platform>>("expected");
    const std::vector<std::string> phone = {"iphone", "ipad"};
    QTest::newRow("mac app on mac") << device("mac-software", std::nullopt) << Platform::mac
                                    << std::optional<Platform>();
    QTest::newRow("mac app on ipad") << device("mac-software", std::nullopt) << Platform::ipad
                                     << std::optional(Platform::mac);
    QTest::newRow("iphone app on mac") << device("software", phone) << Platform::mac << std::optional(Platform::iphone);
    QTest::newRow("no kind, iphone devices") << device(std::nullopt, std::nullopt, std::vector<std::string>{"iPhone15"})
                                             << Platform::mac << std::optional(Platform::iphone);
    QTest::newRow("families include mac")
        << device("software", std::vector<std::string>{"iphone", "Mac"}) << Platform::mac << std::optional<Platform>();
    QTest::newRow("no device information")
        << device("software", std::vector<std::string>{}) << Platform::mac << std::optional<Platform>();
    QTest::newRow("iphone app on iphone") << device("software", phone) << Platform::iphone << std::optional<Platform>();
}

void BadgesTest::platformMismatch()
{
    QFETCH(ITunesApp, app);
    QFETCH(Platform, browsed);
    QFETCH(std::optional<Platform>, expected);
    QCOMPARE(PlatformMismatchBadge::appPlatform(app, browsed), expected);
    PlatformMismatchBadge labelled(app, browsed);
    QCOMPARE(labelled.isShown(), expected.has_value());
    if (expected == Platform::mac) {
        QCOMPARE(labelled.text(), u"Mac App"_s);
        QCOMPARE(labelled.symbolName(), u"macbook"_s);
        QCOMPARE(labelled.toolTip(),
                 u"This app is for Mac and isn't available on iPad. You're browsing the iPad store."_s);
    } else if (expected == Platform::iphone) {
        QCOMPARE(labelled.text(), u"iPhone App"_s);
        QCOMPARE(labelled.symbolName(), u"iphone"_s);
        PlatformMismatchBadge compact(app, browsed, true);
        QCOMPARE(compact.text(), QString());
        QCOMPARE(compact.toolTip(), labelled.toolTip());
    }
}

void BadgesTest::symbolsAreDrawnInTheirTint()
{
    for (const QString& symbol :
         {u"checkmark.circle.fill"_s, u"lock.open.fill"_s, u"lock.open"_s, u"cart"_s, u"cart.fill"_s,
          u"arrow.triangle.2.circlepath"_s, u"rosette"_s, u"laurel.leading"_s, u"laurel.trailing"_s, u"macbook"_s,
          u"iphone"_s, u"ipad"_s, u"hourglass"_s, u"line.3.horizontal.decrease.circle"_s}) {
        const QImage image = tintedSymbol(symbol, QColor(0, 0, 255), 16, 1).toImage();
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() > 0) {
                    QCOMPARE(pixel.red(), 0);
                    ++inked;
                }
            }
        }
        QVERIFY2(inked > 10, qPrintable(symbol));
    }
}

void BadgesTest::gallery()
{
    AppDefaults defaults;
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    ITunesApp subscribed = priced(4.99, "$4.99");
    subscribed.hasInAppPurchases = true;
    subscribed.hasSubscription = true;
    subscribed.releaseDate = Date::now();
    layout->addWidget(new PriceTagWithPurchases(subscribed, 13, {}, &row));
    layout->addWidget(new PriceTag(priced(0, "Free"), &row));
    layout->addWidget(new EditorsChoiceBadge(u"Editors' Choice"_s, false, &row));
    layout->addWidget(new EditorsChoiceBadge(u"Editors' Choice"_s, true, &row));
    layout->addWidget(new NewAppBadge(subscribed, defaults, &row));
    layout->addWidget(
        new PlatformMismatchBadge(device("software", std::vector<std::string>{"iphone"}), Platform::mac, false, &row));
    layout->addWidget(new PlatformMismatchBadge(device("mac-software", std::nullopt), Platform::iphone, true, &row));
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    test::keepScreenshot(row, u"badges"_s);
}

KORVANE_QTEST_MAIN(BadgesTest)
#include "BadgesTest.moc"
