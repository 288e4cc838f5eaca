/*
 * Checks the small marks shown with an app: price tag, purchase dot, NEW capsule, Editors' Choice
 * and platform mismatch badges, and tinted symbols. The apps are built in code by three helpers,
 * of which priced() is the base the other two start from, so no store data is needed. Painted
 * marks are drawn into a small image and judged by the hue or contrast of chosen pixels; when a
 * mark shows and what it says is checked on static functions or on badge widgets that are not put
 * on screen. Tests of an app's age measure it from a fixed "now". The gallery at the end differs:
 * it opens a real window with several marks side by side and keeps a picture of it.
 */
#include "app/AppDefaults.h"
#include "components/Contrast.h"
#include "components/EditorsChoiceBadge.h"
#include "components/ItemPainting.h"
#include "components/NewAppBadge.h"
#include "components/PlatformMismatchBadge.h"
#include "components/PriceTag.h"
#include "components/PriceTagWithPurchases.h"
#include "components/PurchaseIndicatorDot.h"
#include "components/Theme.h"
#include "components/TintedSymbol.h"
#include "components/ViewTints.h"
#include "support/DesktopPalettes.h"
#include "support/DrawnContrast.h"
#include "support/QtTestMain.h"
#include "support/Screenshots.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <cstdlib>
#include <functional>

using namespace korvane;
using namespace Qt::StringLiterals;

// The data tables below carry these types as columns, which Qt's metatype system has to know. The
// macro works only at global scope, so these lines stay outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<korvane::Platform>)
Q_DECLARE_METATYPE(korvane::Platform)

namespace {

// Seconds in a day, a double so that released() can take fractions of a day.
constexpr double kDay = 86400;
// Ages are measured from this fixed instant instead of the wall clock, so "45 days ago" gives the
// same month count on each run.
const Date kNow = Date::fromUnixTime(1765584000);

// The base app for the tests. Either price field may be absent, which lets a test tell a missing
// price from a price of zero. The currency is set because a price without a store text has to be
// formatted from it.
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

// A free app released the given number of days before kNow. The sign is turned round, so 45 moves
// the date back 3,888,000 seconds, and a negative count such as -3 puts the release in the future.
ITunesApp released(double daysAgo)
{
    ITunesApp app = priced(0, "Free");
    app.releaseDate = kNow.addingSeconds(-daysAgo * kDay);
    return app;
}

// A free app described by its kind and device lists. A field left out stays absent, which is a
// different input from an empty list: the mismatch table uses both.
ITunesApp device(std::optional<std::string> kind, std::optional<std::vector<std::string>> families,
                 std::optional<std::vector<std::string>> devices = std::nullopt)
{
    ITunesApp app = priced(0, "Free");
    app.kind = std::move(kind);
    app.deviceFamilies = std::move(families);
    app.supportedDevices = std::move(devices);
    return app;
}

/// A picture of what `paint` draws on a white 120 × 40 canvas.
QImage painted(const std::function<void(QPainter&)>& paint)
{
    // The white ground matters to the hue checks: a translucent tint blended over white loses
    // saturation but keeps its hue, and white itself has no hue, so a spot left unpainted cannot
    // pass for a tint.
    QImage image(120, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter);
    return image;
}

/// Whether two colours have the same hue, give or take the rounding of blending.
bool sameHue(const QColor& a, const QColor& b)
{
    // Qt gives a hue of -1 for white, grey and black, so a colourless pixel fails below instead of
    // matching another one. Pure blue at one fifth over white is (204, 204, 255), still hue 240,
    // the same as the full tint.
    const int ha = a.toHsv().hue();
    const int hb = b.toHsv().hue();
    return ha >= 0 && hb >= 0 && std::abs(ha - hb) <= 3;
}

/// Draws the painted marks, as the result list's items do.
class PaintedMarks : public QWidget
{
public:
    explicit PaintedMarks(ITunesApp app)
        : m_app(std::move(app))
    {
        // Wide enough for the tag near the left edge and the NEW capsule that paintEvent() starts
        // at x = 110.
        setFixedSize(160, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Both marks come from static paint functions, so no child widgets exist. The NEW capsule
        // is drawn whatever the app is, since its paint function is not given one; deciding
        // whether it belongs there is a separate question, tested through NewAppBadge::Settings.
        QPainter painter(this);
        PriceTagWithPurchases::paint(painter, QPointF(4, 2), m_app, 13, palette());
        NewAppBadge::paint(painter, QPointF(110, 8), palette());
    }

private:
    ITunesApp m_app;
};

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the test of the same name, which then runs once for each row, so the two names have to
// change together.
class BadgesTest : public QObject
{
    Q_OBJECT

private slots:
    void priceTag_data();
    void priceTag();
    void dotSitsOnTheTagCorner();
    void dotCases();
    void newCapsuleIsPinkAndHeavy();
    void editorsChoice();
    void newAppHelp_data();
    void newAppHelp();
    void newAppFollowsSettings();
    void platformMismatch_data();
    void platformMismatch();
    void symbolsAreDrawnInTheirTint();
    void theCornerRosetteStandsOutOfItsDisc_data();
    void theCornerRosetteStandsOutOfItsDisc();
    void gallery();
};

// Covers the combinations of price and store text. A null QString in the "formatted" column stands
// for a store text that is absent, and "free" also decides which tint priceTag() expects.
void BadgesTest::priceTag_data()
{
    QTest::addColumn<std::optional<double>>("price");
    QTest::addColumn<QString>("formatted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("free");
    QTest::newRow("zero, formatted free") << std::optional(0.0) << u"Free"_s << u"Free"_s << true;
    // With neither a price nor a text the app counts as free, unlike the row below where a text is
    // there but no price.
    QTest::newRow("nothing at all") << std::optional<double>() << QString() << u"Free"_s << true;
    QTest::newRow("paid") << std::optional(0.99) << u"$0.99"_s << u"$0.99"_s << false;
    // A store text without an amount names a price that cannot be read: unknown, neither free nor its text.
    QTest::newRow("no price, store text") << std::optional<double>() << u"-5,00 \u20AC"_s << u"\u2014"_s << false;
    // The text is made from the number and the currency that priced() sets, so 2.99 in USD reads
    // "$2.99".
    QTest::newRow("paid, no store text") << std::optional(2.99) << QString() << u"$2.99"_s << false;
}

void BadgesTest::priceTag()
{
    QFETCH(std::optional<double>, price);
    QFETCH(QString, formatted);
    QFETCH(QString, text);
    QFETCH(bool, free);
    // isNull() and not isEmpty() makes the distinction here: a null string becomes an absent
    // field, whereas an empty one would be passed on as a text that is there.
    const ITunesApp app = priced(price, formatted.isNull() ? std::nullopt : std::optional(formatted.toStdString()));
    QCOMPARE(QString::fromStdString(app.priceText()), text);
    QCOMPARE(PriceTag::isFree(app), free);
    const QPalette palette;
    const QImage image = painted([&](QPainter& painter) { PriceTag::paint(painter, QPointF(0, 0), app, palette); });
    // The capsule's wash, just inside its leading end.
    const QSizeF size = PriceTag::size(app);
    // A capsule's round end is half its height wide, so at that distance from the left even row 2
    // lies inside the shape. A height of 17 would give pixel (8, 2).
    const QColor wash = image.pixelColor(QPoint(static_cast<int>(size.height() / 2), 2));
    // There are two tints for three cases: the unreadable price shown as a dash takes blue, as a
    // paid one does.
    const QColor tint = ViewTints::color(free ? ViewTints::Tint::green : ViewTints::Tint::blue, palette);
    QVERIFY2(sameHue(wash, tint), qPrintable(wash.name()));
}

void BadgesTest::dotSitsOnTheTagCorner()
{
    // The x and y differ and neither is zero, so a dot placed without the origin, or with the two
    // swapped, would miss the expected place.
    const QPointF origin(10, 20);
    ITunesApp paid = priced(4.99, "$4.99");
    paid.hasInAppPurchases = false;
    // The purchase flag is set to false explicitly, and the dot's rectangle is then empty instead
    // of merely undrawn.
    QVERIFY(PriceTagWithPurchases::dotRect(origin, paid, 13).isEmpty());
    QCOMPARE(PriceTagWithPurchases::overhang(13), 0.42 * 13);
    // The room for the dot stays, so tags with and without one line up.
    QCOMPARE(PriceTagWithPurchases::size(paid, 13), PriceTag::size(paid) + QSizeF(0.42 * 13, 0.42 * 13));

    // The price is the same as before, so the tag keeps its width and the dot is the one
    // difference.
    ITunesApp subscribed = paid;
    subscribed.hasInAppPurchases = true;
    subscribed.hasSubscription = true;
    const QRectF dot = PriceTagWithPurchases::dotRect(origin, subscribed, 13);
    // The tag starts one overhang below the origin to leave room for the dot. With a dot of 13 the
    // overhang is 5.46, so the tag's top is at 25.46 and the dot's top is back at 20, the origin's
    // own y.
    const double tagTop = origin.y() + 0.42 * 13;
    const double tagRight = origin.x() + PriceTag::size(subscribed).width();
    QCOMPARE(dot.size(), QSizeF(13, 13));
    QCOMPARE(dot.top(), tagTop - 0.42 * 13);
    // The dot's right edge is 5.46 past the tag's, so the remaining 7.54 of its 13 points lie over
    // the tag.
    QCOMPARE(dot.right(), tagRight + 0.42 * 13);
}

void BadgesTest::dotCases()
{
    // Models with nothing further to buy, and the unknown one, have no presentation at all. The
    // calls further down dereference the result, which holds only for models that do have one.
    QVERIFY(!PurchaseIndicatorDot::presentation(MonetizationModel::paidOnce));
    QVERIFY(!PurchaseIndicatorDot::presentation(MonetizationModel::free));
    QVERIFY(!PurchaseIndicatorDot::presentation(MonetizationModel::unknown));
    QCOMPARE(PurchaseIndicatorDot::toolTip(MonetizationModel::unknown), QString());
    const auto only = *PurchaseIndicatorDot::presentation(MonetizationModel::subscriptionOnly);
    const auto present = *PurchaseIndicatorDot::presentation(MonetizationModel::subscriptionPresent);
    // The two subscription models look alike on the dot; the help text alone tells them apart.
    QCOMPARE(only.symbol, present.symbol);
    QCOMPARE(only.tint, present.tint);
    QVERIFY(only.help != present.help);
    const auto unlock = *PurchaseIndicatorDot::presentation(MonetizationModel::oneTimeOnly);
    QCOMPARE(unlock.symbol, u"lock.open.fill"_s);
    QCOMPARE(unlock.tint, ViewTints::Tint::teal);
    QCOMPARE(PurchaseIndicatorDot::presentation(MonetizationModel::subscriptionOrOneTime)->symbol, u"lock.open.fill"_s);
    QCOMPARE(PurchaseIndicatorDot::presentation(MonetizationModel::extrasOnly)->symbol, u"cart.fill"_s);
    QCOMPARE(PurchaseIndicatorDot::toolTip(MonetizationModel::extrasOnly),
             u"Sells extras — consumables or tips — rather than a way to unlock the app — click for details"_s);
}

void BadgesTest::newCapsuleIsPinkAndHeavy()
{
    // Not the rank pill's blue "NEW" (new to the chart): pink, 9 points heavy, padded 5 and 2.
    const QFontMetricsF metrics(Theme::fixedFont(9, QFont::ExtraBold));
    // The expected size is worked out from the font's metrics instead of being written as numbers,
    // because the fonts installed on a machine change it. Padding of 5 and 2 on both sides makes
    // the 10 and the 4.
    QCOMPARE(NewAppBadge::size(), QSizeF(metrics.horizontalAdvance(u"NEW"_s) + 10, metrics.height() + 4));
    const QPalette palette;
    const QImage image = painted([&](QPainter& painter) { NewAppBadge::paint(painter, QPointF(0, 0), palette); });
    const double height = NewAppBadge::size().height();
    // This pixel lies in the padding under the letters, clear of the round end. With a height of
    // 15 it is (7, 13), and the padding is rows 13 and 14.
    const QColor fill = image.pixelColor(QPoint(static_cast<int>(height / 2), static_cast<int>(height - 2)));
    QVERIFY2(sameHue(fill, ViewTints::color(ViewTints::Tint::pink, palette)), qPrintable(fill.name()));
}

void BadgesTest::editorsChoice()
{
    // Both forms follow the same rules for showing and for their help. The compact one drops its
    // text and takes the rosette, so its tool tip is where the words remain.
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

// The help counts whole months, rounded down: 45 days is one month and 70 days is two. A release
// date still ahead reads like a very recent one instead of giving a negative count.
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
    // priced() sets no release date, so the help falls back to a wording without an age.
    QCOMPARE(NewAppBadge::helpText(priced(0, "Free"), kNow), u"Recently released"_s);
}

void BadgesTest::newAppFollowsSettings()
{
    AppDefaults defaults;
    // The settings are read afresh at each call, so every change made below takes effect in the
    // next check without a new badge.
    const auto shows = [&defaults](const ITunesApp& app) {
        return NewAppBadge::Settings::read(defaults.defaults()).shows(app, kNow);
    };
    const ITunesApp fortyFive = released(45);
    const ITunesApp today = released(0);
    QVERIFY(shows(fortyFive)); // three months by default
    defaults.set("newAppMonths", 1);
    QVERIFY(!shows(fortyFive));
    // Zero months turns the badge off even for an app released at this very moment, and a negative
    // number does the same.
    defaults.set("newAppMonths", 0);
    QVERIFY(!shows(today));
    defaults.set("newAppMonths", -4);
    QVERIFY(!shows(today));
    defaults.set("newAppMonths", 3);
    QVERIFY(shows(today) && shows(fortyFive));
    // The switch overrides the month count, which is still 3 at this point. Removing the key
    // brings back its default, which is on.
    defaults.setBoolean("showNewBadge", false);
    QVERIFY(!shows(today) && !shows(fortyFive));
    defaults.remove("showNewBadge");
    QVERIFY(shows(today));
}

// An empty "expected" means no badge. The rows cover how the platform is found: by kind, by device
// families, and by the supported devices when both others are absent.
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
    // The families name the iPhone and the iPad, yet the badge speaks of the iPhone alone.
    QTest::newRow("iphone app on mac") << device("software", phone) << Platform::mac << std::optional(Platform::iphone);
    QTest::newRow("no kind, iphone devices") << device(std::nullopt, std::nullopt, std::vector<std::string>{"iPhone15"})
                                             << Platform::mac << std::optional(Platform::iphone);
    QTest::newRow("families include mac")
        << device("software", std::vector<std::string>{"iphone", "Mac"}) << Platform::mac << std::optional<Platform>();
    // An empty family list says nothing about where the app runs, so no mismatch is claimed.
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
    // Comparing an empty optional with a value gives false, so rows without a badge end after
    // isShown(). The help checked here names the iPad store because one row reaches this branch; a
    // Mac app browsed from another platform would need its own text.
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
                // The tint, or the white that a filled symbol's mark takes on it.
                if (pixel.alpha() > 0) {
                    // Pure blue, white and each mix of the two keep blue at 255 with red equal to
                    // green, so one test accepts the tint, the mark on it and the soft edge
                    // between them. A black or grey pixel fails on its blue. The small tolerances
                    // allow for rounding.
                    QVERIFY2(pixel.blue() >= 250 && std::abs(pixel.red() - pixel.green()) <= 2,
                             qPrintable(symbol + u" draws "_s + pixel.name()));
                    ++inked;
                }
            }
        }
        // Without this count a symbol that drew nothing would pass, since the loop above checks no
        // transparent pixel.
        QVERIFY2(inked > 10, qPrintable(symbol));
    }
}

void BadgesTest::theCornerRosetteStandsOutOfItsDisc_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// The Editors' Choice mark on cards and rows: the white rosette stands 3:1 out of its indigo disc.
void BadgesTest::theCornerRosetteStandsOutOfItsDisc()
{
    // The corner mark is painted in a light and a dark desktop palette, since its colours are
    // taken from the palette.
    QFETCH(bool, dark);
    const QPalette palette = test::desktopPalette(dark);
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(palette.color(QPalette::Window));
    QPainter painter(&image);
    ItemPainting::paintEditorsChoiceCorner(painter, QPointF(20, 20), palette);
    painter.end();
    // The disc between the rosette and the ring, and the rosette itself.
    const QColor disc = image.pixelColor(13, 20);
    // The square runs from 15 to 25 both ways, centred on the mark at (20, 20). The disc's sample
    // is 7 pixels left of that centre, outside the square.
    const double ratio = test::strongestContrast(image, QRect(15, 15, 11, 11), disc);
    QVERIFY2(ratio >= Theme::kControlContrast,
             qPrintable(u"the rosette stands %1:1 out of %2"_s.arg(ratio, 0, 'f', 2).arg(disc.name())));
}

void BadgesTest::gallery()
{
    // The row owns its layout and the widgets added to it, so they are all deleted when the test
    // returns.
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    ITunesApp subscribed = priced(4.99, "$4.99");
    subscribed.hasInAppPurchases = true;
    subscribed.hasSubscription = true;
    subscribed.releaseDate = Date::now();
    layout->addWidget(new PaintedMarks(subscribed));
    layout->addWidget(new PaintedMarks(priced(0, "Free")));
    layout->addWidget(new EditorsChoiceBadge(u"Editors' Choice"_s, false, &row));
    layout->addWidget(new EditorsChoiceBadge(u"Editors' Choice"_s, true, &row));
    layout->addWidget(
        new PlatformMismatchBadge(device("software", std::vector<std::string>{"iphone"}), Platform::mac, false, &row));
    layout->addWidget(new PlatformMismatchBadge(device("mac-software", std::nullopt), Platform::iphone, true, &row));
    row.show();
    // The picture is taken after the window is exposed, or it could be kept before the marks are
    // painted. Apart from that wait, this test judges nothing about how the marks look.
    QVERIFY(QTest::qWaitForWindowExposed(&row, korvane::test::kUnhurriedWaitMs));
    test::keepScreenshot(row, u"badges"_s);
}

// A class with Q_OBJECT declared in a .cpp file needs its generated meta-object code included at
// the end of that same file; without it the test does not link.
KORVANE_QTEST_MAIN(BadgesTest)
#include "BadgesTest.moc"
