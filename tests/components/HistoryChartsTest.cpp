/*
 * Exercises the price and rank history charts and the series helpers beneath them, with the clock
 * pinned to one moment so that dates, labels and line ends can be written out exactly. Recorded
 * points are built as ages counted back from that moment; a chart carries them on to its clock's
 * now, draws them as a step line and picks the nearest one under the pointer. Tests that hover
 * first set the clock, size and show the chart, since pointer positions come from the laid-out
 * plot. Tests of labels, captions or summaries may read them from a chart that was never shown.
 * Texts that depend on the region are compared under a locale set before the chart or text is
 * made.
 */
#include "components/HistorySeries.h"
#include "components/PriceHistoryChart.h"
#include "components/RankHistoryChart.h"
#include "support/LocaleGuard.h"
#include "support/QtTestMain.h"
#include "support/Screenshots.h"

#include <QAbstractAxis>
#include <QApplication>
#include <QChart>
#include <QFontMetricsF>
#include <QMouseEvent>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

// A double, so that ages such as 7.9 or 0.75 days multiply without being cut to whole days.
constexpr double kDay = 86400;
// Midnight keeps whole-day ages at midnight too, which is why the read-outs below expect 12:00 AM
// throughout.
const Date kNow = Date::fromUnixTime(1765584000); // 2025-12-13 00:00 UTC

// The value may be a dummy: several tests call price(7, 0) just for its date, so that expected and
// recorded moments come from the same arithmetic and compare equal.
PricePointData price(double daysAgo, double value)
{
    return {kNow.addingSeconds(-daysAgo * kDay), value};
}

// The chart name is the same for each point, so position, age and genre are what a test varies.
// Without a genre the read-out's second line is the date alone.
RankPointData rank(double daysAgo, int position, std::optional<std::string> genre = std::nullopt)
{
    return {kNow.addingSeconds(-daysAgo * kDay), position, "top-free", std::move(genre)};
}

// The charts' x values are milliseconds since the epoch while Date counts seconds. Today's values
// stay far below 2^53, so whole seconds convert exactly and the step lines can be compared point
// by point.
double ms(Date date)
{
    return date.unixTime() * 1000.0;
}

/// Where a moment of the series lies in the view, at the height of the plot's middle.
QPointF positionOf(HistoryChartView& view, Date date)
{
    // The plot area is in the chart's own coordinates, so the point goes from series value to
    // chart, then to scene, then to view. Skipping a step would shift the pointer by whatever
    // offset lies between them.
    const QRectF plot = view.chart()->plotArea();
    // The 0 is a filler for y: just the x of the result is used, so it doesn't matter that a rank
    // axis has no mark at 0.
    const QPointF onChart = view.chart()->mapToPosition(QPointF(ms(date), 0));
    return view.mapFromScene(view.chart()->mapToScene(QPointF(onChart.x(), plot.center().y())));
}

// The event goes to the viewport, where a scrolling view gets its mouse input, with no button
// held, so it is a hover and not a drag. sendEvent delivers it before returning, so a test may
// read hovered() on the next line.
void movePointer(HistoryChartView& view, QPointF position)
{
    QMouseEvent move(QEvent::MouseMove, position, view.viewport()->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
}

// Unlike the move, this goes to the view itself and not to its viewport; the tests rely on it to
// clear the hovered point and the read-out.
void leave(HistoryChartView& view)
{
    QEvent leaving(QEvent::Leave);
    QApplication::sendEvent(&view, &leaving);
}

QStringList labels(const HistoryChartView& view)
{
    QStringList texts;
    for (const auto& mark : view.axisMarks()) {
        texts << mark.label;
    }
    return texts;
}

// The clock is set before the chart is shown, so the drawn line ends at kNow and not at the real
// time. The width is fixed and the height is left as the chart chose it, which lets tests compare
// that height with kHeight afterwards. Waiting for exposure means the plot has its final place
// before positions are mapped.
template <class Chart>
void showAt(Chart& chart)
{
    chart.setClock([] { return kNow; });
    chart.resize(480, chart.height());
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart, korvane::test::kUnhurriedWaitMs));
}

} // namespace

// QtTest runs each private slot as a test and pairs a slot named with the suffix _data to the test
// of the same name, once per row. Renaming one of a pair without the other cuts the test off from
// its rows.
class HistoryChartsTest : public QObject
{
    Q_OBJECT

private slots:
    void seriesIsCarriedToNow_data();
    void seriesIsCarriedToNow();
    void nearestPointPrefersTheEarlierOnATie();
    void theCarriedEndFollowsTheClockWhileShown();
    void priceTexts_data();
    void priceTexts();
    void dateAxisIsWrittenAsTheRegionWritesDates_data();
    void dateAxisIsWrittenAsTheRegionWritesDates();
    void theFirstAndLastDatesShowWhole();
    void priceLineStepsAndAxisIncludesZero();
    void priceReadoutFollowsThePointer();
    void rankAxisIsReversedWithHashLabels();
    void rankAxisMarksNoPlaceBeforeTheFirst_data();
    void rankAxisMarksNoPlaceBeforeTheFirst();
    void rankCaptionAndSummary();
    void rankReadoutNamesTheGenre();
};

// Pins the limit from both sides: a last point exactly 3600 seconds old is recent enough to stand
// as the end, one of 3601 seconds gets a second point at now.
void HistoryChartsTest::seriesIsCarriedToNow_data()
{
    QTest::addColumn<double>("ageSeconds");
    QTest::addColumn<int>("expectedCount");
    QTest::newRow("two days old") << 2 * kDay << 2;
    QTest::newRow("ten minutes old") << 600.0 << 1;
    QTest::newRow("exactly an hour") << 3600.0 << 1;
    QTest::newRow("an hour and a second") << 3601.0 << 2;
}

void HistoryChartsTest::seriesIsCarriedToNow()
{
    QFETCH(double, ageSeconds);
    QFETCH(int, expectedCount);
    const std::vector<RankPointData> points = {{kNow.addingSeconds(-ageSeconds), 7, "top-paid", "Games"}};
    const auto series = HistorySeries::extended(points, kNow);
    QCOMPARE(static_cast<int>(series.size()), expectedCount);
    // The recorded point stays as it was whether or not one is added after it.
    QCOMPARE(series.front(), points.front());
    // The added point differs from the last recorded one in its date alone; position, chart and
    // genre are carried over.
    if (expectedCount == 2) {
        QCOMPARE(series.back(), (RankPointData{kNow, 7, "top-paid", "Games"}));
    }
    // With nothing recorded there is no value to carry, so the result stays empty and no point is
    // made up at now.
    QVERIFY(HistorySeries::extended(std::vector<RankPointData>{}, kNow).empty());
}

// Nine days ago lies one day from both the 10-day and the 8-day point, and the earlier wins,
// giving 1.0. At 7.9 days the 8-day point is 0.1 away and the 6-day one 1.9, giving 2.0. Moments
// beyond either end take the end point, and an empty series gives no point, so callers must test
// the result before using it.
void HistoryChartsTest::nearestPointPrefersTheEarlierOnATie()
{
    const std::vector<PricePointData> series = {price(10, 1), price(8, 2), price(6, 3)};
    QCOMPARE(HistorySeries::nearest(series, kNow.addingSeconds(-9 * kDay))->price, 1.0);
    QCOMPARE(HistorySeries::nearest(series, kNow.addingSeconds(-7.9 * kDay))->price, 2.0);
    QCOMPARE(HistorySeries::nearest(series, kNow.addingSeconds(-100 * kDay))->price, 1.0);
    QCOMPARE(HistorySeries::nearest(series, kNow.addingSeconds(100 * kDay))->price, 3.0);
    QVERIFY(!HistorySeries::nearest(std::vector<PricePointData>{}, kNow));
}

// A chart left open goes on reaching the present: the line and the hovered points end at the
// clock's new now, not at the moment the chart was first drawn.
void HistoryChartsTest::theCarriedEndFollowsTheClockWhileShown()
{
    // Declared before the chart because the chart's clock refers to it: locals are destroyed in
    // reverse order, so the variable outlives the chart that reads it.
    Date clock = kNow;
    PriceHistoryChart chart({price(3, 1.99)}, std::string("USD"));
    // The short interval lets the chart notice the changed clock well within the time QTRY_COMPARE
    // keeps trying.
    chart.setClock([&clock] { return clock; }, std::chrono::milliseconds(10));
    chart.resize(480, chart.height());
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart, korvane::test::kUnhurriedWaitMs));
    QCOMPARE(chart.stepLine().back().x(), ms(kNow));
    clock = kNow.addingSeconds(2 * 3600);
    QTRY_COMPARE(chart.stepLine().back().x(), ms(clock));
    QCOMPARE(chart.extendedPoints().back().date, clock);

    // Hidden, it waits; shown again, it is carried on at once.
    chart.hide();
    clock = kNow.addingSeconds(5 * 3600);
    // An hour's interval cannot run out during the test, so no tick can bring the line up to date.
    // Moving the clock once more, from five to six hours, after this call means that an end at six
    // hours has to come from showing the chart.
    chart.setClock([&clock] { return clock; }, std::chrono::hours(1));
    clock = kNow.addingSeconds(6 * 3600);
    chart.show();
    // Compared once, without retrying: the line must already be right when show() returns.
    QCOMPARE(chart.stepLine().back().x(), ms(clock));
}

// Each row gives one amount its two texts: the axis label rounded to whole units, such as 9.99 to
// $10, and the read-out with the currency's own decimals. Zero reads Free in both, whatever the
// currency or region.
void HistoryChartsTest::priceTexts_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("axisLabel");
    QTest::addColumn<QString>("readout");
    const QString us = u"en_US.UTF-8"_s;
    QTest::newRow("free") << us << 0.0 << u"USD"_s << u"Free"_s << u"Free"_s;
    QTest::newRow("free, no currency") << us << 0.0 << QString() << u"Free"_s << u"Free"_s;
    QTest::newRow("dollars") << us << 9.99 << u"USD"_s << u"$10"_s << u"$9.99"_s;
    QTest::newRow("no currency") << us << 4.99 << QString() << u"5"_s << u"4.99"_s;
    QTest::newRow("thousands") << us << 1299.0 << u"USD"_s << u"$1,299"_s << u"$1,299.00"_s;
    // Yen have no minor unit, so both texts are the same; the other currencies here keep two
    // decimals in the read-out.
    QTest::newRow("yen have no fraction") << us << 480.0 << u"JPY"_s << u"¥480"_s << u"¥480"_s;
    QTest::newRow("euros") << us << 2.49 << u"EUR"_s << u"€2"_s << u"€2.49"_s;
    // Axis and read-out place and separate an amount alike, as the region writes it.
    const QString de = u"de_DE.UTF-8"_s;
    QTest::newRow("de: dollars") << de << 1500.0 << u"USD"_s << u"1.500\u00a0US$"_s << u"1.500,00\u00a0US$"_s;
    QTest::newRow("de: euros") << de << 2.49 << u"EUR"_s << u"2\u00a0€"_s << u"2,49\u00a0€"_s;
    // 1234.5 is exactly halfway and rounds to the even neighbour, 1.234 and not 1.235; the Arabic
    // row without a currency expects the same.
    QTest::newRow("de: no currency") << de << 1234.5 << QString() << u"1.234"_s << u"1.234,50"_s;
    QTest::newRow("de: free") << de << 0.0 << u"EUR"_s << u"Free"_s << u"Free"_s;
    const QString ar = u"ar_EG.UTF-8"_s;
    // The region decides where the sign stands and the no-break space before it, while the digits
    // stay Latin.
    QTest::newRow("ar: dollars, Latin digits") << ar << 1500.0 << u"USD"_s << u"1,500\u00a0$"_s << u"1,500.00\u00a0$"_s;
    QTest::newRow("ar: no currency") << ar << 1234.5 << QString() << u"1,234"_s << u"1,234.50"_s;
    const QString ja = u"ja_JP.UTF-8"_s;
    QTest::newRow("ja: yen") << ja << 1480.0 << u"JPY"_s << u"¥1,480"_s << u"¥1,480"_s;
    QTest::newRow("ja: dollars") << ja << 9.99 << u"USD"_s << u"$10"_s << u"$9.99"_s;
    const QString gb = u"en_GB.UTF-8"_s;
    QTest::newRow("gb: pounds") << gb << 1499.99 << u"GBP"_s << u"£1,500"_s << u"£1,499.99"_s;
    // The same dollars read $10 in the US and US$10 here, as the region tells foreign dollars
    // apart.
    QTest::newRow("gb: dollars") << gb << 9.99 << u"USD"_s << u"US$10"_s << u"US$9.99"_s;
}

void HistoryChartsTest::priceTexts()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, currency);
    QFETCH(QString, axisLabel);
    QFETCH(QString, readout);
    // Set before either text is made, as both take their separators and the sign's place from the
    // region.
    test::LocaleGuard guard(locale.toStdString());
    // The table has no column type for a missing currency, so an empty string stands for it and
    // becomes nullopt here.
    const auto code = currency.isEmpty() ? std::nullopt : std::optional(currency.toStdString());
    QCOMPARE(PriceHistoryChart::priceLabel(value, code), axisLabel);
    QCOMPARE(PriceHistoryChart::tooltipPriceText(value, code), readout);
}

// The labels come from marks that cut the span into three equal parts. At 1.5 days they fall 12
// hours apart, on 11 Dec noon, 12 Dec midnight, 12 Dec noon and 13 Dec midnight, so the repeated
// 12 Dec is dropped and three names remain. At 720 days they fall 240 days apart, on 24 Dec 2023,
// 20 Aug 2024, 17 Apr 2025 and 13 Dec 2025, and are named by month.
void HistoryChartsTest::dateAxisIsWrittenAsTheRegionWritesDates_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("spanDays");
    QTest::addColumn<QStringList>("expected");
    // A month: four dates ten days apart, the last today.
    const QStringList monthFirst = {u"Nov 13"_s, u"Nov 23"_s, u"Dec 3"_s, u"Dec 13"_s};
    const QStringList dayFirst = {u"13 Nov"_s, u"23 Nov"_s, u"3 Dec"_s, u"13 Dec"_s};
    QTest::newRow("us") << u"en_US.UTF-8"_s << 30.0 << monthFirst;
    QTest::newRow("gb: day first") << u"en_GB.UTF-8"_s << 30.0 << dayFirst;
    QTest::newRow("de: English words") << u"de_DE.UTF-8"_s << 30.0 << dayFirst;
    QTest::newRow("ar: Latin digits") << u"ar_EG.UTF-8"_s << 30.0 << monthFirst;
    QTest::newRow("ja: no CJK marks") << u"ja_JP.UTF-8"_s << 30.0 << monthFirst;
    QTest::newRow("he: English words") << u"he_IL.UTF-8"_s << 30.0 << dayFirst;
    // Under a day: times of day, in the region's hour cycle.
    QTest::newRow("us: hours") << u"en_US.UTF-8"_s << 0.75
                               << QStringList{u"6:00\u202fAM"_s, u"12:00\u202fPM"_s, u"6:00\u202fPM"_s,
                                              u"12:00\u202fAM"_s};
    // 0.75 days are 18 hours, so the marks stand six hours apart and end at midnight, which this
    // region writes 00:00 and the US row 12:00 AM.
    QTest::newRow("de: hours") << u"de_DE.UTF-8"_s << 0.75
                               << QStringList{u"06:00"_s, u"12:00"_s, u"18:00"_s, u"00:00"_s};
    // A day and a half: a day that two marks fall on is named once.
    QTest::newRow("gb: days") << u"en_GB.UTF-8"_s << 1.5 << QStringList{u"11 Dec"_s, u"12 Dec"_s, u"13 Dec"_s};
    // Two years: months.
    QTest::newRow("ar: months") << u"ar_EG.UTF-8"_s << 720.0
                                << QStringList{u"Dec 2023"_s, u"Aug 2024"_s, u"Apr 2025"_s, u"Dec 2025"_s};
}

// The date axis takes its words and digits from the user's region like every other date of the window,
// never from Qt's locale: under en_GB "13 Nov" as "13 Nov 2025" reads elsewhere.
void HistoryChartsTest::dateAxisIsWrittenAsTheRegionWritesDates()
{
    QFETCH(QString, locale);
    QFETCH(double, spanDays);
    QFETCH(QStringList, expected);
    test::LocaleGuard guard(locale.toStdString());
    // The second point lies at now itself, so the axis runs over exactly spanDays; the two
    // positions play no part in the labels.
    RankHistoryChart chart({rank(spanDays, 3), rank(0, 5)});
    chart.setClock([] { return kNow; });
    QCOMPARE(chart.dateLabels(), expected);
}

// The first and the last date are written centred on the plot's ends: the chart leaves them the
// room, in both charts and in a region whose dates run longer.
void HistoryChartsTest::theFirstAndLastDatesShowWhole()
{
    test::LocaleGuard guard("en_GB.UTF-8");
    PriceHistoryChart prices({price(200, 9.99), price(7, 4.99)}, std::string("USD"));
    RankHistoryChart ranks({rank(6, 12), rank(0, 4)});
    // The casts give both charts one type, since the list of a range-for cannot mix two pointer
    // types.
    for (HistoryChartView* chart : {static_cast<HistoryChartView*>(&prices), static_cast<HistoryChartView*>(&ranks)}) {
        chart->setClock([] { return kNow; });
        chart->resize(480, chart->height());
        chart->show();
        QVERIFY(QTest::qWaitForWindowExposed(chart, korvane::test::kUnhurriedWaitMs));
        const QRectF plot = chart->chart()->plotArea();
        const QFontMetricsF metrics(chart->chart()->axes(Qt::Horizontal).constFirst()->labelsFont());
        const QStringList dates = chart->dateLabels();
        // Must come before first() and last() are read, which need a list that isn't empty.
        QVERIFY(dates.size() >= 2);
        // Half of a centred label hangs over the plot's edge: a date 40 pixels wide needs the plot
        // to start at 20 or further right. The right end is measured in the same way against the
        // viewport's width.
        const double firstLeft =
            chart->chart()->mapToScene(plot.topLeft()).x() - metrics.horizontalAdvance(dates.first()) / 2;
        const double lastRight =
            chart->chart()->mapToScene(plot.topRight()).x() + metrics.horizontalAdvance(dates.last()) / 2;
        QVERIFY2(firstLeft >= 0, qPrintable(dates.first() + QString(u" starts at %1"_s).arg(firstLeft)));
        QVERIFY2(
            lastRight <= chart->viewport()->width(),
            qPrintable(dates.last() + QString(u" ends at %1 of %2"_s).arg(lastRight).arg(chart->viewport()->width())));
    }
}

void HistoryChartsTest::priceLineStepsAndAxisIncludesZero()
{
    PriceHistoryChart chart({price(14, 9.99), price(7, 4.99)}, std::string("USD"));
    showAt(chart);
    // 9.99 holds until the price changes seven days ago, drops to 4.99 at the same x, and 4.99
    // holds until now. Two recorded points thus make four: one more for the vertical step and one
    // for the carried end.
    const QList<QPointF> expected = {
        {ms(price(14, 0).date), 9.99}, {ms(price(7, 0).date), 9.99}, {ms(price(7, 0).date), 4.99}, {ms(kNow), 4.99}};
    QCOMPARE(chart.stepLine(), expected);
    QCOMPARE(chart.height(), PriceHistoryChart::kHeight);
    const auto marks = chart.axisMarks();
    QCOMPARE(marks.front().value, 0.0);
    QCOMPARE(marks.front().label, u"Free"_s);
    // The top mark may lie above the highest price but not below it, or the line would leave the
    // plot.
    QVERIFY(marks.back().value >= 9.99);
    QVERIFY(labels(chart).contains(u"$10"_s));
    QVERIFY(!chart.isAxisReversed());

    // Two equal prices and the carried end give three points. Even with no spread in the prices,
    // the axis still starts at 0.
    PriceHistoryChart flat({price(3, 4.99), price(1, 4.99)}, std::nullopt);
    flat.setClock([] { return kNow; });
    QCOMPARE(flat.axisMarks().front().value, 0.0);
    QCOMPARE(flat.stepLine().size(), 3); // no step where the price did not change

    // A chart without points must stand being shown and hovered: no line, and no read-out under
    // the pointer.
    PriceHistoryChart empty({}, std::nullopt);
    showAt(empty);
    QVERIFY(empty.stepLine().isEmpty());
    movePointer(empty, QPointF(200, 80));
    QVERIFY(empty.readoutLines().isEmpty());
}

void HistoryChartsTest::priceReadoutFollowsThePointer()
{
    PriceHistoryChart chart({price(20, 9.99), price(10, 4.99)}, std::string("USD"));
    showAt(chart);
    // The pointer stands 19 days back, one day from the first point and nine from the second, so
    // the read-out gives the first point's own date, 20 days back, and not the moment under the
    // pointer.
    movePointer(chart, positionOf(chart, price(19, 0).date));
    QCOMPARE(chart.hovered(), price(20, 9.99));
    QCOMPARE(chart.readoutLines(), (QStringList{u"$9.99"_s, u"Nov 23, 2025, 12:00\u202fAM"_s}));
    test::keepScreenshot(chart, u"price-history-chart"_s);

    // Far right of the plot: the point carried on to now.
    movePointer(chart, QPointF(chart.width() - 2, 80));
    QCOMPARE(chart.hovered(), (PricePointData{kNow, 4.99}));
    QCOMPARE(chart.readoutLines().value(1), u"Dec 13, 2025, 12:00\u202fAM"_s);

    // Left of the plot area still chooses the first point.
    movePointer(chart, QPointF(1, 80));
    QCOMPARE(chart.hovered(), price(20, 9.99));
    // sampleAt is asked directly, without moving the pointer: 11 days back is one day from the
    // second point and nine from the first.
    QCOMPARE(chart.sampleAt(positionOf(chart, price(11, 0).date))->value, 4.99);

    // Leaving clears both the chosen point and its text, so no old read-out stays behind.
    leave(chart);
    QVERIFY(!chart.hovered());
    QVERIFY(chart.readoutLines().isEmpty());
}

void HistoryChartsTest::rankAxisIsReversedWithHashLabels()
{
    RankHistoryChart chart({rank(6, 12), rank(4, 5), rank(2, 9)});
    showAt(chart);
    QVERIFY(chart.isAxisReversed());
    // Marks run from the smallest number up even though the axis is drawn reversed, so the front
    // is the best place and the back the worst.
    const auto marks = chart.axisMarks();
    QVERIFY(marks.front().value <= 5);
    QVERIFY(marks.back().value >= 12);
    for (const auto& mark : marks) {
        QCOMPARE(mark.label, u"#"_s + QString::number(static_cast<int>(mark.value)));
    }
    // Three recorded places with two changes make six points: three recorded, two for the steps
    // and one carried to now.
    const QList<QPointF> expected = {{ms(rank(6, 0).date), 12}, {ms(rank(4, 0).date), 12}, {ms(rank(4, 0).date), 5},
                                     {ms(rank(2, 0).date), 5},  {ms(rank(2, 0).date), 9},  {ms(kNow), 9}};
    QCOMPARE(chart.stepLine(), expected);
    // Position 5 is drawn above position 12.
    const QPointF best = chart.chart()->mapToPosition(QPointF(ms(rank(4, 0).date), 5));
    const QPointF worst = chart.chart()->mapToPosition(QPointF(ms(rank(6, 0).date), 12));
    // y grows downwards on the chart, so the better place has the smaller y.
    QVERIFY(best.y() < worst.y());
}

// The rows sit at or close to #1, where widening the range or rounding its marks could reach #0,
// and include flat series, which have no range of their own. The row down to #48 covers a wide
// one.
void HistoryChartsTest::rankAxisMarksNoPlaceBeforeTheFirst_data()
{
    QTest::addColumn<QList<int>>("positions"); // one a day, the last recorded yesterday
    QTest::newRow("three days at #1") << QList<int>{1, 1, 1};
    QTest::newRow("one day at #1") << QList<int>{1};
    QTest::newRow("#1 to #9") << QList<int>{9, 4, 1};
    QTest::newRow("#1 to #2") << QList<int>{2, 1};
    QTest::newRow("three days at #2") << QList<int>{2, 2, 2};
    QTest::newRow("#3 to #48") << QList<int>{48, 3};
}

// Every mark of the axis is a place the chart has, from #1 on, and the marks span the recorded places.
void HistoryChartsTest::rankAxisMarksNoPlaceBeforeTheFirst()
{
    QFETCH(QList<int>, positions);
    std::vector<RankPointData> points;
    // Builds the series oldest first: for {9, 4, 1} the 9 falls three days ago, the 4 two days ago
    // and the 1 yesterday.
    for (qsizetype day = 0; day < positions.size(); ++day) {
        points.push_back(rank(static_cast<double>(positions.size() - day), positions[day]));
    }
    RankHistoryChart chart(points);
    showAt(chart);
    const auto marks = chart.axisMarks();
    QVERIFY(!marks.empty());
    QVERIFY2(marks.front().value <= *std::min_element(positions.begin(), positions.end()),
             qPrintable(labels(chart).join(u' ')));
    QVERIFY2(marks.back().value >= *std::max_element(positions.begin(), positions.end()),
             qPrintable(labels(chart).join(u' ')));
    for (const auto& mark : marks) {
        // Checked for each mark and not just the front, with the whole row of labels in the
        // failure message.
        QVERIFY2(mark.value >= 1, qPrintable(labels(chart).join(u' ')));
        QCOMPARE(mark.label, u"#"_s + QString::number(static_cast<int>(mark.value)));
    }
}

void HistoryChartsTest::rankCaptionAndSummary()
{
    RankHistoryChart chart({rank(6, 12), rank(4, 5), rank(2, 9)});
    showAt(chart);
    // Best is the smallest number. The carried point repeats the last recorded place, so it can
    // change neither end.
    QCOMPARE(chart.caption(), u"Best #5 · Worst #12"_s);
    QCOMPARE(chart.accessibleName(), u"Chart rank history, best position 5"_s);
    test::keepScreenshot(chart, u"rank-history-chart"_s);
    QCOMPARE(chart.height(), RankHistoryChart::kHeight);
    movePointer(chart, positionOf(chart, rank(4, 0).date));
    QCOMPARE(chart.hovered()->position, 5);
    test::keepScreenshot(chart, u"rank-history-chart-hover"_s);
    // The caption is blank while a point is hovered and comes back once the pointer has left.
    QCOMPARE(chart.caption(), QString());
    leave(chart);
    QCOMPARE(chart.caption(), u"Best #5 · Worst #12"_s);

    // A single place makes best and worst the same, 7, so there is no caption, although the
    // carried end gives the series two points. The summary still names the best position.
    RankHistoryChart single({rank(1, 7)});
    single.setClock([] { return kNow; });
    QCOMPARE(single.extendedPoints().size(), std::size_t(2));
    QCOMPARE(single.caption(), QString());
    QCOMPARE(single.summary(), u"Chart rank history, best position 7"_s);

    // With no points the summary drops its second half, and best and worst hold no value, so they
    // must be tested before use.
    RankHistoryChart empty({});
    QCOMPARE(empty.caption(), QString());
    QCOMPARE(empty.summary(), u"Chart rank history"_s);
    QVERIFY(!empty.bestPosition() && !empty.worstPosition());
}

void HistoryChartsTest::rankReadoutNamesTheGenre()
{
    // One point without a genre and one with it, to compare both forms of the second line.
    RankHistoryChart chart({rank(8, 3), rank(4, 2, "Games")});
    showAt(chart);
    movePointer(chart, positionOf(chart, rank(8, 0).date));
    QCOMPARE(chart.readoutLines(), (QStringList{u"#3"_s, u"Dec 5, 2025, 12:00\u202fAM"_s}));
    movePointer(chart, QPointF(chart.width() - 2, 70));
    // The far right chooses the carried point, which keeps the last place's genre but is dated now
    // and not four days back.
    QCOMPARE(chart.hovered()->date, kNow);
    QCOMPARE(chart.readoutLines(), (QStringList{u"#2"_s, u"Games · Dec 13, 2025, 12:00\u202fAM"_s}));
}

// The class is declared in a source file and uses Q_OBJECT, so its generated moc code has to be
// included after it for the program to link.
KORVANE_QTEST_MAIN(HistoryChartsTest)
#include "HistoryChartsTest.moc"
