/*
 * Exercises the shared building blocks of the interface one at a time: rating stars, artwork,
 * badges, symbols, number and date texts, theme colours, text elision, hover, popover and the
 * keyed task. Rules are checked on plain function results where that is possible; drawing is
 * checked by painting into an image or grabbing a widget and measuring its pixels. Asynchronous
 * work is started through later() on a clock the test moves by hand, so the order of the answers
 * is fixed, while animation and layout are waited for in the real event loop. The expected texts
 * are US English, so the tests depend on that locale being in force.
 */
#include "app/ImageLoader.h"
#include "app/KeyedTask.h"
#include "components/AppArtwork.h"
#include "components/Contrast.h"
#include "components/Divider.h"
#include "components/ElidedLabel.h"
#include "components/Formatters.h"
#include "components/HoverAnimation.h"
#include "components/IconTable.h"
#include "components/ItemPainting.h"
#include "components/OwnedBadge.h"
#include "components/Popover.h"
#include "components/RankChangeBadge.h"
#include "components/RatingStars.h"
#include "components/Symbols.h"
#include "components/Theme.h"
#include "components/WrappedText.h"
#include "models/ITunesApp.h"
#include "services/ArtworkFetcher.h"
#include "support/DesktopPalettes.h"
#include "support/LocaleGuard.h"
#include "support/ManualDelay.h"
#include "support/QtTestMain.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QToolTip>
#include <cmath>

using namespace korvane;
using namespace Qt::StringLiterals;
using Star = RatingStars::Star;

// Columns of the data tables below. An absent rating, count or rank change is a case of its own in
// them, so the optional itself has to travel through the table.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<RankChange>)

namespace {

// Writes the stars as letters so that a failed comparison shows the whole row at once: 2.5 gives
// "FFHEE".
QString stars(double rating)
{
    QString out;
    for (Star star : RatingStars::stars(rating)) {
        out += star == Star::full ? QLatin1Char('F') : star == Star::half ? QLatin1Char('H') : QLatin1Char('E');
    }
    return out;
}

// Answers when the test moves the clock, as a store read would some time after it was asked.
QCoro::Task<QString> later(SearchDelay delay, QString value)
{
    // The parameters are taken by value, so the coroutine's own frame keeps them while it is
    // suspended; references could outlive the lambda or the temporary they came from. The answer
    // comes once the test has moved its clock by a millisecond.
    co_await delay(std::chrono::milliseconds(1));
    co_return value;
}

} // namespace

// Each test is defined inside the class, next to the _data slot that supplies its rows.
class ComponentsTest : public QObject
{
    Q_OBJECT

private slots:

    // A fraction below .25 is dropped, one from .25 up to but not including .75 shows a half star,
    // and one from .75 on fills the star. The rows sit right on both sides of each threshold: 4.24
    // and 4.25, 4.74 and 4.75.
    void starsFollowQuarterThresholds_data()
    {
        QTest::addColumn<double>("rating");
        QTest::addColumn<QString>("expected");
        QTest::newRow("4.24 rounds down") << 4.24 << QStringLiteral("FFFFE");
        QTest::newRow("4.25 shows a half") << 4.25 << QStringLiteral("FFFFH");
        QTest::newRow("4.74 still a half") << 4.74 << QStringLiteral("FFFFH");
        QTest::newRow("4.75 rounds up") << 4.75 << QStringLiteral("FFFFF");
        QTest::newRow("3.5") << 3.5 << QStringLiteral("FFFHE");
        QTest::newRow("5") << 5.0 << QStringLiteral("FFFFF");
        QTest::newRow("0") << 0.0 << QStringLiteral("EEEEE");
    }

    void starsFollowQuarterThresholds()
    {
        QFETCH(double, rating);
        QFETCH(QString, expected);
        QCOMPARE(stars(rating), expected);
    }

    void starSymbolsAreTheStoreSymbols()
    {
        QCOMPARE(RatingStars::symbolName(Star::full), QStringLiteral("star.fill"));
        QCOMPARE(RatingStars::symbolName(Star::half), QStringLiteral("star.leadinghalf.filled"));
        QCOMPARE(RatingStars::symbolName(Star::empty), QStringLiteral("star"));
    }

    // Numbers below a thousand stay whole; above that one decimal is kept, so 1,234 becomes 1.2K.
    void countIsCompactInTheLocale_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("10") << 10 << QStringLiteral("(10)");
        QTest::newRow("999") << 999 << QStringLiteral("(999)");
        QTest::newRow("1,234") << 1234 << QStringLiteral("(1.2K)");
        QTest::newRow("1,500,000") << 1500000 << QStringLiteral("(1.5M)");
    }

    void countIsCompactInTheLocale()
    {
        QFETCH(int, count);
        QFETCH(QString, expected);
        QCOMPARE(RatingStars::countText(count), expected);
    }

    // Each row lacks something needed for stars. A count of zero gives "No ratings yet" even
    // beside a rating of 4.7, whereas a missing rating reads as not loaded even when a count of 12
    // is known.
    void dashWithItsReason_data()
    {
        QTest::addColumn<std::optional<double>>("rating");
        QTest::addColumn<std::optional<int>>("count");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("rated with no count")
            << std::optional<double>(4.7) << std::optional<int>(0) << QStringLiteral("No ratings yet");
        QTest::newRow("count without rating")
            << std::optional<double>() << std::optional<int>(12) << QStringLiteral("Rating not loaded yet");
        QTest::newRow("neither") << std::optional<double>() << std::optional<int>()
                                 << QStringLiteral("Rating not loaded yet");
    }

    void dashWithItsReason()
    {
        QFETCH(std::optional<double>, rating);
        QFETCH(std::optional<int>, count);
        QFETCH(QString, toolTip);
        QVERIFY(!RatingStars::showsStars(rating, count));
        RatingStars widget(rating, count);
        QCOMPARE(widget.toolTip(), toolTip);
        // A rated widget is the counterpart: it has no reason to explain, and its stars and count
        // need more width than the dash.
        RatingStars rated(3.5, 10);
        QVERIFY(rated.toolTip().isEmpty());
        QVERIFY(rated.sizeHint().width() > widget.sizeHint().width());
    }

    // A list's rating that the catalog could not be asked for is told as such, never as "No ratings yet"; one
    // the search already gave stands.
    void aRatingThatCouldNotBeLoadedSaysWhy()
    {
        ITunesApp app;
        app.trackId = 7;
        // Zero in both fields is an answer, namely that nobody has rated the app, and differs from
        // fields that are absent.
        app.averageUserRating = 0;
        app.userRatingCount = 0;
        QCOMPARE(RatingStars::dashToolTip(app), u"No ratings yet"_s);
        app.flagsFailure = "Apple's server returned an error (HTTP 503).";
        QVERIFY(RatingStars::showsFailure(app));
        QCOMPARE(RatingStars::dashToolTip(app),
                 u"Rating couldn't be loaded: Apple's server returned an error (HTTP 503)."_s);
        // Even an answer with nothing in it clears the failure, because the request itself went
        // through.
        app.apply(AppFlags{});
        QVERIFY2(!app.flagsFailure, "an answer ends the failure");
        // The failure is set again, this time beside a real rating. The rating takes precedence,
        // so the reason is not shown.
        app.flagsFailure = "offline";
        app.averageUserRating = 4.5;
        app.userRatingCount = 20;
        QVERIFY(!RatingStars::showsFailure(app));
    }

    // Full, half and empty stars, fill and outline, stand 3:1 out of the window and of a card, light
    // or dark: a third of each star's drawn pixels at least (its fill, its outline's core), not one
    // lucky pixel.
    void theStarsStandOutOfTheirGround_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("onCard");
        QTest::newRow("light window") << false << false;
        QTest::newRow("light card") << false << true;
        QTest::newRow("dark window") << true << false;
        QTest::newRow("dark card") << true << true;
    }

    void theStarsStandOutOfTheirGround()
    {
        QFETCH(bool, dark);
        QFETCH(bool, onCard);
        const QPalette palette = test::desktopPalette(dark);
        // The same colour fills the image and serves as the reference for every ratio below, so a
        // pixel the stars leave alone has a ratio of exactly 1.
        const QColor ground = onCard ? Theme::secondaryBackground(palette) : Theme::windowBackground(palette);
        QImage image(80, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(ground);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter painter(&image);
            RatingStars::paint(painter, QPointF(2, 2), 11, 2.5, 10, palette);
        }
        // 2.5: two full stars, a half and two empty ones, 11 px each, 1 px apart.
        for (int star = 0; star < 5; ++star) {
            // Each star's slot starts 12 pixels after the last, at x = 2, 14, 26, 38 and 50, so
            // the fifth ends at 60 and the count text beyond it is not measured.
            const QRect slot(2 + star * 12, 2, 11, 11);
            int marked = 0;
            int strong = 0;
            for (int y = slot.top(); y <= slot.bottom(); ++y) {
                for (int x = slot.left(); x <= slot.right(); ++x) {
                    const double ratio = Theme::contrast(image.pixelColor(x, y), ground);
                    // A ratio above 1.1 counts as drawn, which takes in the soft edges too. These
                    // raise the number of marked pixels without being strong, hence the demand for
                    // a third and not for all of them.
                    marked += ratio > 1.1 ? 1 : 0;
                    strong += ratio >= Theme::kControlContrast ? 1 : 0;
                }
            }
            // Needed on its own: with nothing drawn both counts are 0, and the check below would
            // hold.
            QVERIFY2(marked > 0, "no star was drawn");
            // The multiplication avoids integer division. With 60 marked pixels at least 20 have
            // to be strong.
            QVERIFY2(strong * 3 >= marked, qPrintable(QStringLiteral("star %1: %2 of its %3 pixels stand 3:1 out")
                                                          .arg(star + 1)
                                                          .arg(strong)
                                                          .arg(marked)));
        }
    }

    // The picture asked for is the size in points times the display's scale, written into the last
    // part of the address. The rounding row works out as 20.25 × 2 = 40.5, which becomes 41.
    void artworkAsksForTheDisplaysPixels_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("expected");
        const QString base =
            QStringLiteral("https://is1-ssl.mzstatic.com/image/thumb/Purple/v4/ab/AppIcon.png/%1bb.png");
        QTest::newRow("64 at scale 2") << 64.0 << 2.0 << base.arg(QStringLiteral("128x128"));
        QTest::newRow("64 at scale 1") << 64.0 << 1.0 << base.arg(QStringLiteral("64x64"));
        QTest::newRow("scale below 1 counts as 1") << 64.0 << 0.5 << base.arg(QStringLiteral("64x64"));
        QTest::newRow("halves round up") << 20.25 << 2.0 << base.arg(QStringLiteral("41x41"));
    }

    void artworkAsksForTheDisplaysPixels()
    {
        QFETCH(double, size);
        QFETCH(double, scale);
        QFETCH(QString, expected);
        // The source address names 512x512, a size that none of the rows expects, so an address
        // handed back unchanged would fail.
        const std::string url = "https://is1-ssl.mzstatic.com/image/thumb/Purple/v4/ab/AppIcon.png/512x512bb.png";
        QCOMPARE(QString::fromStdString(AppArtwork::sizedUrl(url, size, scale).value()), expected);
        QVERIFY(!AppArtwork::sizedUrl(std::nullopt, size, scale));
    }

    void artworkUrlIsTheFirstPresentField()
    {
        ITunesApp app;
        QVERIFY(!AppArtwork::artworkUrl(app));
        // The fields are filled from the smallest up, and each larger one takes over from the one
        // before.
        app.artworkUrl60 = "https://example.com/60x60bb.png";
        QCOMPARE(AppArtwork::artworkUrl(app).value(), std::string("https://example.com/60x60bb.png"));
        app.artworkUrl100 = "https://example.com/100x100bb.png";
        QCOMPARE(AppArtwork::artworkUrl(app).value(), std::string("https://example.com/100x100bb.png"));
        // A broken 512 field is not passed over for the smaller ones.
        app.artworkUrl512 = "not a url";
        QVERIFY(!AppArtwork::artworkUrl(app));
    }

    void artworkWithoutUrlShowsThePlaceholderAndLoadsNothing()
    {
        // The fetcher is real, so the count of running loads is what shows that nothing was asked
        // of the network.
        ImageLoader loader(std::make_shared<ArtworkFetcher>());
        AppArtwork artwork(std::nullopt, 64, loader);
        artwork.show();
        // Loading could start when the widget is shown, so the count is checked after it is
        // exposed and not straight after construction.
        QVERIFY(QTest::qWaitForWindowExposed(&artwork, korvane::test::kUnhurriedWaitMs));
        QCOMPARE(loader.inFlightCount(), std::size_t{0});
        QVERIFY(!artwork.hasImage());
        // Two spots are sampled, one near the left edge and one in the middle of the 64-point
        // square. Either one differing from the window is enough.
        const QImage picture = artwork.grab().toImage();
        // The placeholder's fill is not the window's background.
        QVERIFY(picture.pixelColor(10, 32) != artwork.palette().color(QPalette::Window) ||
                picture.pixelColor(32, 32) != artwork.palette().color(QPalette::Window));
    }

    // "Same" and no change at all both give empty texts, so the badge has nothing to draw. A new
    // entry has a text but no arrow. Numbers are written without grouping: 1500, not 1,500.
    void rankChangeBadges_data()
    {
        QTest::addColumn<std::optional<RankChange>>("change");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("up 3") << std::optional(RankChange::up(3)) << QStringLiteral("3")
                              << QStringLiteral("Up 3 since yesterday") << QStringLiteral("arrow.up");
        QTest::newRow("down 12") << std::optional(RankChange::down(12)) << QStringLiteral("12")
                                 << QStringLiteral("Down 12 since yesterday") << QStringLiteral("arrow.down");
        QTest::newRow("up 1500 without grouping")
            << std::optional(RankChange::up(1500)) << QStringLiteral("1500")
            << QStringLiteral("Up 1500 since yesterday") << QStringLiteral("arrow.up");
        QTest::newRow("new") << std::optional(RankChange::newEntry()) << QStringLiteral("NEW")
                             << QStringLiteral("New to this chart since yesterday") << QString();
        QTest::newRow("same") << std::optional(RankChange::same()) << QString() << QString() << QString();
        QTest::newRow("none") << std::optional<RankChange>() << QString() << QString() << QString();
    }

    void rankChangeBadges()
    {
        QFETCH(std::optional<RankChange>, change);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        QFETCH(QString, symbol);
        QCOMPARE(RankChangeBadge::text(change), text);
        QCOMPARE(RankChangeBadge::toolTip(change), toolTip);
        QCOMPARE(RankChangeBadge::symbolName(change), symbol);
        // Whether the text is empty decides the rest: the drawing test, the size and the widget's
        // visibility must all agree with it, or a list would reserve room for an empty badge.
        const bool empty = text.isEmpty();
        QCOMPARE(RankChangeBadge::drawsNothing(change), empty);
        QCOMPARE(RankChangeBadge::size(change).isEmpty(), empty);
        RankChangeBadge widget(change);
        // The test does not call show(), so the badge has to settle its visibility from the change
        // it is constructed with.
        QCOMPARE(widget.isVisibleTo(nullptr), !empty);
    }

    void rankChangeColours()
    {
        QPalette palette;
        QCOMPARE(RankChangeBadge::color(RankChange::up(1), palette), Theme::green(palette));
        QCOMPARE(RankChangeBadge::color(RankChange::down(1), palette), Theme::red(palette));
        QCOMPARE(RankChangeBadge::color(RankChange::newEntry(), palette), Theme::blue(palette));
        // On the dark rank pill the colours are lifted.
        QVERIFY(RankChangeBadge::color(RankChange::up(1), palette, QColor(Qt::black)).lightnessF() >
                Theme::green(palette).lightnessF());
    }

    // Checks the width that painted items use and the widget in a layout, since both have to give
    // the room back when the app is not owned.
    void ownedBadgeTakesNoRoomWhenNotOwned()
    {
        QCOMPARE(OwnedBadge::width(false), 0.0);
        QVERIFY(OwnedBadge::width(true) > 0);
        QWidget host;
        auto* layout = new QHBoxLayout(&host);
        // With margins and spacing at zero, the name's x is exactly the room the badge takes: 0
        // when not owned, more once it is.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* badge = new OwnedBadge(false, &host);
        auto* name = new QLabel(QStringLiteral("Name"), &host);
        layout->addWidget(badge);
        layout->addWidget(name);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host, korvane::test::kUnhurriedWaitMs));
        QCOMPARE(name->x(), 0);
        badge->setOwned(true);
        // The layout is redone when the event loop runs, not inside setOwned(), so the new
        // position has to be waited for.
        QTRY_VERIFY(name->x() > 0);
        QCOMPARE(badge->toolTip(), QStringLiteral("You already have this app. It is in My Apps."));
        QCOMPARE(badge->accessibleName(), QStringLiteral("In My Apps"));
    }

    void editorsChoiceNeedsABadgeText()
    {
        ITunesApp app;
        QVERIFY(!ItemPainting::hasEditorsChoice(app));
        // An empty badge text counts the same as a missing one.
        app.editorialBadge = "";
        QVERIFY(!ItemPainting::hasEditorsChoice(app));
        app.editorialBadge = "Editors' Choice";
        QVERIFY(ItemPainting::hasEditorsChoice(app));
        QCOMPARE(ItemPainting::editorsChoiceToolTip(app),
                 QStringLiteral("Editors' Choice — selected by Apple's App Store editors"));
    }

    void keyedTaskDropsResultsOfAnOldKey()
    {
        // Declared before the task, so the clock is still there when the task is destroyed.
        test::ManualDelay clock;
        KeyedTask task;
        QStringList applied;
        const auto apply = [&](QString value) {
            applied << value;
        };
        // run() tells whether it started the work. This first call makes "a" the current key, and
        // its result waits on the clock.
        QVERIFY(task.run(
            QStringLiteral("a"), [&](const CancelToken&) { return later(clock.delay(), QStringLiteral("A")); }, apply));
        // The same key while its work runs starts nothing.
        QVERIFY(!task.run(
            QStringLiteral("a"), [&](const CancelToken&) { return later(clock.delay(), QStringLiteral("A2")); },
            apply));
        // The ticket is taken while "a" is current, to show below that a change of key makes it
        // stale.
        const KeyedTask::Ticket first = task.ticket();
        // A different key does not wait for the running work: it cancels the old ticket and starts
        // at once.
        QVERIFY(task.run(
            QStringLiteral("b"), [&](const CancelToken&) { return later(clock.delay(), QStringLiteral("B")); }, apply));
        QVERIFY(first.cancel.isCancelled());
        QVERIFY(!task.isCurrent(first));
        // Cancelling does not take the old work off the clock. The two that wait are "A" and "B";
        // "A2" was refused and would otherwise make three.
        QCOMPARE(clock.waiting(), std::size_t{2});
        // Both answer, the old one first: only the current key's result is applied.
        clock.advance(std::chrono::milliseconds(1));
        QCOMPARE(clock.waiting(), std::size_t{0});
        QCOMPARE(applied, QStringList{QStringLiteral("B")});
    }

    void keyedTaskDropsResultsAfterItIsGone()
    {
        test::ManualDelay clock;
        QStringList applied;
        {
            // The inner block destroys the task while its work is still waiting. The clock and the
            // list live outside it, so a late answer could be recorded if it were applied.
            KeyedTask task;
            task.run(
                QStringLiteral("a"), [&](const CancelToken&) { return later(clock.delay(), QStringLiteral("A")); },
                [&](QString value) { applied << value; });
        }
        QCOMPARE(clock.waiting(), std::size_t{1});
        clock.advance(std::chrono::milliseconds(1));
        // The count going from one to zero shows that the work did resume and finish, so the empty
        // list means its result was dropped and not that it never came.
        QCOMPARE(clock.waiting(), std::size_t{0});
        QVERIFY(applied.isEmpty());
    }

    void keyedTaskRunsAgainAfterCancel()
    {
        test::ManualDelay clock;
        KeyedTask task;
        int runs = 0;
        // One work function serves both runs, as only the number of applied results matters here.
        const auto work = [&](const CancelToken&) {
            return later(clock.delay(), QString());
        };
        task.run(QStringLiteral("a"), work, [&](QString) { ++runs; });
        // Cancelling frees the key. Without it the second run with "a" would be refused, as a
        // running key starts nothing twice.
        task.cancel();
        task.run(QStringLiteral("a"), work, [&](QString) { ++runs; });
        clock.advance(std::chrono::milliseconds(1));
        QCOMPARE(clock.waiting(), std::size_t{0});
        // Both pieces of work finish on the same step of the clock, but the cancelled one is not
        // applied, so the count is 1 and not 2.
        QCOMPARE(runs, 1);
    }

    void hoverEasesInAndOut()
    {
        HoverAnimation hover;
        QSignalSpy changed(&hover, &HoverAnimation::changed);
        QCOMPARE(hover.progress(7), 0.0);
        hover.setHovered(7);
        // Hovering starts an animation instead of jumping, so the progress is still 0 right after
        // the call and reaches 1 as the event loop runs.
        QCOMPARE(hover.progress(7), 0.0);
        QTRY_COMPARE(hover.progress(7), 1.0);
        // Moving to another item takes the first back to rest while the second comes up.
        hover.setHovered(8);
        QTRY_COMPARE(hover.progress(8), 1.0);
        // Checked without waiting, so item 7 has to be back at rest by the time item 8 is fully
        // up.
        QCOMPARE(hover.progress(7), 0.0);
        // An empty value means that no item is under the pointer; the last one then eases back to
        // 0.
        hover.setHovered(std::nullopt);
        QTRY_COMPARE(hover.progress(8), 0.0);
        // Three changes of hover were played, so at least three signals are due. The exact number
        // depends on the animation's steps and is left open.
        QVERIFY(changed.count() >= 3);
    }

    void popoverOpensUnderItsControlAndSaysWhenClosed()
    {
        QWidget window;
        window.resize(400, 300);
        auto* button = new QPushButton(QStringLiteral("Filters"), &window);
        button->move(100, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, korvane::test::kUnhurriedWaitMs));
        // Created after the window and so destroyed before it, while its anchor button still
        // exists.
        Popover popover(button);
        popover.setContent(new QLabel(QStringLiteral("Form")));
        QSignalSpy closed(&popover, &Popover::closed);
        popover.showBelowAnchor();
        QVERIFY(popover.isVisible());
        QVERIFY(popover.windowFlags().testFlag(Qt::Popup));
        const QPoint anchorBottom = button->mapToGlobal(QPoint(0, button->height()));
        // "At or below" leaves room for a gap between the control and the popover.
        QVERIFY(popover.pos().y() >= anchorBottom.y());
        // It starts at the control's leading edge: room enough to its right in the window.
        QCOMPARE(popover.x(), button->mapToGlobal(QPoint(0, 0)).x());
        popover.hide();
        // One hide gives exactly one signal; a second would make a listener handle the closing
        // twice.
        QCOMPARE(closed.count(), 1);
    }

    void symbolsAreDrawnInTheirColourWithTheirMarksReadingOnIt()
    {
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The mark takes black or white, whichever has the higher contrast with the disc. Red
        // gives about 5.3:1 with black against 4:1 with white, so black; blue gives about 2.4:1
        // with black against 8.6:1 with white, so white.
        Symbols::paint(painter, QStringLiteral("checkmark.circle.fill"), QRectF(0, 0, 48, 48), Qt::red);
        // The blue symbol covers the top left quarter, rows and columns 0 to 23. The red one is
        // therefore sampled at rows 24 and 29, below it, and the blue one at (10, 15), inside.
        Symbols::paint(painter, QStringLiteral("checkmark.circle.fill"), QRectF(0, 0, 24, 24), Qt::blue);
        painter.end();
        // The disc is red; the check mark on it is black, which stands out more from red than white.
        QCOMPARE(image.pixelColor(10, 24), QColor(Qt::red));
        QCOMPARE(image.pixelColor(23, 29), QColor(Qt::black));
        // On blue the mark is white.
        QCOMPARE(image.pixelColor(10, 15), QColor(Qt::white));
        // Every symbol the lists use is in the table and draws something.
        for (const char* name : {"star.fill",
                                 "star.leadinghalf.filled",
                                 "star",
                                 "app.dashed",
                                 "arrow.up",
                                 "arrow.down",
                                 "checkmark.circle.fill",
                                 "rosette",
                                 "lock.open.fill",
                                 "cart.fill",
                                 "arrow.triangle.2.circlepath",
                                 "line.3.horizontal.decrease.circle",
                                 "line.3.horizontal.decrease.circle.fill",
                                 "xmark.circle.fill",
                                 "arrow.up.arrow.down",
                                 "square.grid.2x2",
                                 "list.bullet",
                                 "rectangle.grid.1x2",
                                 "macbook",
                                 "iphone",
                                 "ipad"}) {
            // Checked before the icon is drawn, so a name missing from the table fails as missing
            // and not as an empty picture.
            QVERIFY2(IconTable::contains(name), name);
            const QImage icon = IconTable::icon(name).pixmap(24, 24).toImage();
            bool drawn = false;
            for (int y = 0; y < icon.height() && !drawn; ++y) {
                for (int x = 0; x < icon.width() && !drawn; ++x) {
                    // One pixel more than half opaque is enough, and the loops stop there. Fainter
                    // traces do not count as a drawing.
                    drawn = icon.pixelColor(x, y).alpha() > 128;
                }
            }
            QVERIFY2(drawn, name);
        }
    }

    void formattersFollowTheLocale()
    {
        QCOMPARE(Formatters::compactCount(1234), QStringLiteral("1.2K"));
        // A plain integer has no thousands separator, while the decimal two lines below does.
        QCOMPARE(Formatters::plainInteger(12345), QStringLiteral("12345"));
        QCOMPARE(Formatters::decimal(4.99), QStringLiteral("4.99"));
        QCOMPARE(Formatters::decimal(1234.5), QStringLiteral("1,234.5"));
        QCOMPARE(Formatters::currency(2.99, "USD"), QStringLiteral("$2.99"));
        const Date now = parseIso8601("2024-03-10T12:00:00Z").value();
        QCOMPARE(Formatters::mediumDate(now), QStringLiteral("Mar 10, 2024"));
        QCOMPARE(Formatters::relativeTime(now.addingSeconds(-3 * kSecondsPerDay), now), QStringLiteral("3 days ago"));
        // A moment in the future reads "now" instead of counting forward, even when it is two
        // hours ahead.
        QCOMPARE(Formatters::relativeTime(now.addingSeconds(2 * 3600), now), QStringLiteral("now"));
    }

    // Dates and times are written in the zone TZ names, in the rules of the system's zone data.
    void formattersWriteTheSystemsZone_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a history time in Almaty")
            << u"Asia/Almaty"_s << u"2025-07-01T07:39:00Z"_s << u"shortTime"_s << u"12:39\u202fPM"_s;
        QTest::newRow("a winter time in Dublin")
            << u"Europe/Dublin"_s << u"2025-01-15T07:39:00Z"_s << u"shortTime"_s << u"7:39\u202fAM"_s;
        QTest::newRow("a day in Mexico City")
            << u"America/Mexico_City"_s << u"2025-07-01T05:30:00Z"_s << u"mediumDate"_s << u"Jun 30, 2025"_s;
        QTest::newRow("an axis day in Cairo")
            << u"Africa/Cairo"_s << u"2025-07-01T21:30:00Z"_s << u"monthDay"_s << u"Jul 2"_s;
        QTest::newRow("a day under a POSIX rule")
            << u"CET-1CEST,M3.5.0,M10.5.0/3"_s << u"2025-07-01T22:30:00Z"_s << u"mediumDate"_s << u"Jul 2, 2025"_s;
    }

    void formattersWriteTheSystemsZone()
    {
        QFETCH(QString, zone);
        QFETCH(QString, moment);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The guard has to exist before the date is written and stays alive until the row ends. It
        // names the locale as well as the zone, since the expected texts are US English.
        const test::LocaleGuard guard("en_US.UTF-8", zone.toStdString());
        const Date date = parseIso8601(moment.toStdString()).value();
        // A text name other than the first two falls through to monthDay(), so a new kind of row
        // needs its own branch here.
        const QString written = text == u"shortTime"_s    ? Formatters::shortTime(date)
                                : text == u"mediumDate"_s ? Formatters::mediumDate(date)
                                                          : Formatters::monthDay(date, date);
        QCOMPARE(written, expected);
    }

    void coloursFollowLightAndDarkPalettes()
    {
        // The palettes are made by hand, so the result does not depend on the desktop's own
        // colours.
        QPalette light;
        light.setColor(QPalette::Window, Qt::white);
        light.setColor(QPalette::WindowText, Qt::black);
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        dark.setColor(QPalette::WindowText, Qt::white);
        QVERIFY(!Theme::isDark(light));
        QVERIFY(Theme::isDark(dark));
        // Green is lighter in the dark palette, where the normal shade would sink into the ground.
        QVERIFY(Theme::green(dark).lightnessF() > Theme::green(light).lightnessF());
        // rgb() leaves the alpha out, so this compares the colour alone: secondary is the text
        // colour made translucent. The checks below it require each further level to be fainter
        // than the one before.
        QCOMPARE(Theme::secondary(light).rgb(), QColor(Qt::black).rgb());
        QVERIFY(Theme::secondary(light).alphaF() < 1);
        QVERIFY(Theme::tertiary(light).alphaF() < Theme::secondary(light).alphaF());
        QVERIFY(Theme::quaternary(light).alphaF() < Theme::tertiary(light).alphaF());
    }

    // The ratios the accessibility guidelines give; a colour with alpha counts as painted on its ground.
    void contrastRatiosFollowTheAccessibilityFormula_data()
    {
        QTest::addColumn<QColor>("first");
        QTest::addColumn<QColor>("second");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("either order") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("a colour on itself") << QColor(0x2b, 0x2b, 0x2e) << QColor(0x2b, 0x2b, 0x2e) << 1.0;
        QTest::newRow("#767676 on white, the lightest grey for text")
            << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
        QTest::newRow("#949494 on white") << QColor(0x94, 0x94, 0x94) << QColor(Qt::white) << 3.03;
        QTest::newRow("black at 128/255 on white")
            << Theme::composed(QColor(0, 0, 0, 128), Qt::white) << QColor(Qt::white) << 4.0;
    }

    void contrastRatiosFollowTheAccessibilityFormula()
    {
        QFETCH(QColor, first);
        QFETCH(QColor, second);
        QFETCH(double, ratio);
        // The expected ratios are rounded to two decimals, so they are compared with a tolerance
        // of 0.01.
        QVERIFY2(std::abs(Theme::contrast(first, second) - ratio) < 0.01,
                 qPrintable(QString::number(Theme::contrast(first, second))));
    }

    // In a row that runs short of room the label shrinks below its text, cut with "…", and its
    // help shows the whole text; with room again it shows all of it.
    void anElidedLabelGivesWayInANarrowRow()
    {
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        const QString whole = QStringLiteral("12 apps · 4 on this computer · 2 updatable · checked 2:32 PM");
        auto* label = new ElidedLabel(&row);
        label->setText(whole);
        auto* button = new QPushButton(QStringLiteral("Check for Updates"), &row);
        layout->addWidget(label);
        layout->addWidget(button);
        // The small minimum is what lets a layout squeeze the label. If it were the full text's
        // width, the row could not become narrower than its text.
        QVERIFY(label->minimumSizeHint().width() < label->sizeHint().width() / 3);
        QVERIFY(row.minimumSizeHint().width() < label->sizeHint().width());

        // The narrowest width the row accepts, where the label has to give way.
        row.resize(row.minimumSizeHint().width(), 40);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row, korvane::test::kUnhurriedWaitMs));
        // The button keeps its full width, so the label alone takes the loss.
        QCOMPARE(button->width(), button->sizeHint().width());
        // text() stays whole while shownText() is what is drawn, which is how the help can show
        // the full text and the label can grow back later.
        QCOMPARE(label->text(), whole);
        QVERIFY(label->shownText().endsWith(QChar(0x2026)));
        // The help event is sent by hand, as no pointer rests on the label. It carries the
        // position both in the label and on the screen.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(label, &help);
        QTRY_COMPARE(QToolTip::text(), whole);

        // 40 pixels more than the row asks for, so the whole text fits again. The label is laid
        // out later, hence the wait.
        row.resize(row.sizeHint().width() + 40, 40);
        QTRY_COMPARE(label->shownText(), whole);
    }

    // A row shows as much of a name however long it is: what it measures stops where its line does,
    // and a name cut before measuring still ends in "…".
    void aNameFarLongerThanItsRowIsElidedAsAWholeOne()
    {
        // Two long names of about 20,000 characters are tried, one with many spaces and one
        // without a single break, so the shortcut cannot rely on finding a word's end.
        QString words;
        for (int i = 0; words.size() < 20000; ++i) {
            words += u"word%1 "_s.arg(i);
        }
        const QString oneWord(20000, u'W');
        for (const QString& name : {u"Skies Pro"_s, u"Skies Pro \u00B7 Weather Radar & Forecasts"_s, words, oneWord}) {
            // Widths of 0 and 12 leave room for next to nothing, and 640 is wide enough for the
            // short names to pass uncut.
            for (const double width : {0.0, 12.0, 180.0, 640.0}) {
                for (const QFont& font :
                     {Theme::font(Theme::TextStyle::caption), Theme::font(Theme::TextStyle::title3)}) {
                    // Qt's own elision of the full name is the reference. The faster way has to
                    // give the same string to the last character, for each font and width.
                    const QString whole = QFontMetricsF(font).elidedText(name, Qt::ElideRight, width);
                    QCOMPARE(ItemPainting::elided(name, font, width), whole);
                }
            }
        }
        const QString cut = ItemPainting::shownStart(oneWord, 100);
        // Of 20,000 letters fewer than 300 are kept for a width of 100, which bounds the cost of
        // measuring. The ellipsis is added at the cut, so a shortened name cannot pass for a whole
        // one.
        QVERIFY(cut.size() < 300);
        QVERIFY(cut.endsWith(QChar(0x2026)));
        QCOMPARE(ItemPainting::shownStart(u"Skies"_s, 100), u"Skies"_s);
    }

    // Characters drawn as nothing or on the letter before them take no place of their own in the cut a
    // long name gets before it is measured: a name padded with them still shows its words.
    void aNamePaddedWithWhatDrawsNothingShowsItsWords_data()
    {
        QTest::addColumn<QString>("name");
        QString tail;
        // The tail makes the name far longer than a row, so the cut is needed even without the
        // padding.
        while (tail.size() < 20000) {
            tail += u" word"_s;
        }
        const QString words = u"Skies Pro Weather"_s + tail;
        QString mixed;
        for (int i = 0; mixed.size() < 100000; ++i) {
            // Goes round eight characters: five that have no width, two combining accents and the
            // soft hyphen. Together they make a padding of 100,000 characters.
            mixed += QChar(u"\u200B\u200C\u200D\u2060\uFEFF\u0301\u0308\u00AD"[i % 8]);
        }
        QTest::newRow("plain long name") << words;
        QTest::newRow("100k zero-width spaces first") << QString(100000, QChar(0x200B)) + words;
        QTest::newRow("100k zero-width spaces between its words")
            << u"Skies"_s + QString(100000, QChar(0x200B)) + u" Pro Weather"_s;
        QTest::newRow("100k zero-width joiners first") << QString(100000, QChar(0x200D)) + words;
        QTest::newRow("100k combining marks first") << QString(100000, QChar(0x0301)) + words;
        // Here the marks all belong to the first letter, so a cut that counted characters would
        // stop before the second letter.
        QTest::newRow("100k combining marks on its first letter")
            << u"S"_s + QString(100000, QChar(0x0301)) + u"kies Pro Weather"_s;
        QTest::newRow("100k of joiners, marks and spaces mixed") << mixed + words;
    }

    void aNamePaddedWithWhatDrawsNothingShowsItsWords()
    {
        QFETCH(QString, name);
        // Takes the padding out before comparing, since some of it may rightly stay in the shown
        // text. The list has to hold the same eight characters as the mixed row above.
        const auto visible = [](QString shown) {
            for (const QChar c : u"\u200B\u200C\u200D\u2060\uFEFF\u0301\u0308\u00AD"_s) {
                shown.remove(c);
            }
            return shown;
        };
        const QFont font = Theme::font(Theme::TextStyle::body);
        const QString row = ItemPainting::elided(name, font, 180);
        QVERIFY2(visible(row).startsWith(u"Skies Pro"_s), qPrintable(u"a row shows \"%1\""_s.arg(visible(row))));
        // Keeping the words is not enough: the padding must not be passed on whole either, or
        // laying out the row would handle 100,000 characters.
        QVERIFY2(row.size() < 1000, qPrintable(u"a row lays out %1 characters"_s.arg(row.size())));

        // The same name goes through the wrapped text of a card, here at most two lines, and then
        // through a label, as each has its own path to the shown text.
        const WrappedText wrapped(name, font, 180, 2);
        QVERIFY(!wrapped.lines().isEmpty());
        QVERIFY2(visible(wrapped.lines().first()).startsWith(u"Skies Pro"_s),
                 qPrintable(u"a card shows \"%1\""_s.arg(visible(wrapped.shownText()))));

        QWidget holder;
        auto* label = new ElidedLabel(&holder);
        label->setText(name);
        label->setGeometry(0, 0, 180, 30);
        holder.resize(200, 40);
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder, korvane::test::kUnhurriedWaitMs));
        QTRY_VERIFY2(visible(label->shownText()).startsWith(u"Skies Pro"_s),
                     qPrintable(u"a label shows \"%1\""_s.arg(visible(label->shownText()))));
    }

    // A divider draws one line across in the separator level, as tall as it is laid out (a page's is
    // held to one pixel), and in the palette it is shown in.
    void aDividerDrawsItsLineInThePaletteItIsShownIn_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("dark");
        QTest::newRow("its own height, light") << 0 << false;
        QTest::newRow("its own height, then dark") << 0 << true;
        QTest::newRow("one pixel, light") << 1 << false;
        QTest::newRow("one pixel, then dark") << 1 << true;
    }

    void aDividerDrawsItsLineInThePaletteItIsShownIn()
    {
        QFETCH(int, height);
        QFETCH(bool, dark);
        QWidget card;
        // The card paints its own window colour, so the rows the divider leaves alone have a known
        // ground.
        card.setAutoFillBackground(true);
        QFrame* line = makeDivider(&card);
        line->setGeometry(0, 0, 120, height > 0 ? height : line->sizeHint().height());
        card.resize(120, line->height());
        // The palette changes after the divider was made, so a colour picked at creation would
        // still be the light one and fail here.
        if (dark) {
            QPalette colours = card.palette();
            colours.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x1e));
            colours.setColor(QPalette::WindowText, Qt::white);
            card.setPalette(colours);
        }
        const QImage drawn = card.grab().toImage();
        const QColor window = card.palette().color(QPalette::Window);
        // The separator colour may be translucent, so it is blended over the window first; that is
        // the colour the pixels really have.
        const QColor separator = Theme::composed(Theme::separator(card.palette()), window);
        int lineRows = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            // Sampled near both ends of the 120-pixel width, so a line that stops short is not
            // counted. A ratio under 1.05 means practically the same colour, with room for
            // rounding.
            const bool across = Theme::contrast(drawn.pixelColor(2, y), separator) < 1.05 &&
                                Theme::contrast(drawn.pixelColor(117, y), separator) < 1.05;
            lineRows += across ? 1 : 0;
        }
        // Exactly one row: none would mean the line is missing or in the wrong colour, and more
        // would mean that a taller divider fills its height.
        QCOMPARE(lineRows, 1);
    }
};

// The generated meta-object code for the class above is included after this line, because the
// class is declared in this .cpp file.
KORVANE_QTEST_MAIN(ComponentsTest)
#include "ComponentsTest.moc"
