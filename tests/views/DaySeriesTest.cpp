/*
 * Draws price and rank histories whose days carry no time of day, and checks that labels,
 * read-outs, detail sheets and counts name the same days in zones behind, at and ahead of UTC. The
 * tests set a locale and zone through a guard first, because the moments they build from local
 * days depend on it. The two history tests then fill a page state, wait for its section to make a
 * chart, fix the chart's clock and open the detail sheet. The last test calls the wording
 * functions directly with a chosen "now".
 */
#include "components/Formatters.h"
#include "components/HistoryDetailSheet.h"
#include "components/LinkButton.h"
#include "components/MaintenanceBadge.h"
#include "components/PriceHistoryChart.h"
#include "components/RankHistoryChart.h"
#include "models/LocalTime.h"
#include "support/AppRecord.h"
#include "support/AppStateRig.h"
#include "support/LocaleGuard.h"
#include "support/QtTestMain.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/loaders/DetailLoaders.h"
#include "views/detail/loaders/DetailSources.h"
#include "views/detail/sections/PriceHistorySection.h"
#include "views/detail/sections/RankHistorySection.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QChart>
#include <QLabel>
#include <QMouseEvent>
#include <QTableView>
#include <algorithm>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

// Gives the moment a bare day is published as, its midnight in UTC, whatever zone the test has
// set. LocalTime::startOfDay gives the midnight of the set zone instead; the tests use both on
// purpose.
Date day(const char* text)
{
    return parseUtcDay(text).value();
}

Date at(const char* text)
{
    return parseIso8601(text).value();
}

/// Where a moment lies in the chart's view, at the height of the plot's middle.
QPointF positionOf(HistoryChartView& view, Date moment)
{
    // The time axis counts milliseconds, hence the factor 1000. The point passes from chart to
    // scene to view coordinates; its height is then taken from the plot's middle, since a value of
    // 0 may lie outside the drawn range.
    const QRectF plot = view.chart()->plotArea();
    const QPointF onChart = view.chart()->mapToPosition(QPointF(moment.unixTime() * 1000.0, 0));
    return view.mapFromScene(view.chart()->mapToScene(QPointF(onChart.x(), plot.center().y())));
}

void hover(HistoryChartView& view, QPointF position)
{
    // The move is sent straight to the viewport, without touching the real pointer. sendEvent
    // returns once the event is handled, so the read-out can be checked on the next line.
    QMouseEvent move(QEvent::MouseMove, position, view.viewport()->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
}

/// Shows the section that holds the chart, the chart carried on to `now`.
void showWithClock(QWidget& section, HistoryChartView& chart, Date now)
{
    // The clock is set before the section is shown, so the first drawing already ends at the
    // chosen moment and not at today's date.
    chart.setClock([now] { return now; });
    section.resize(560, section.sizeHint().height());
    section.show();
    QVERIFY(QTest::qWaitForWindowExposed(&section));
}

/// The first column of a detail sheet, newest first.
QStringList sheetDates(HistoryDetailSheet& sheet)
{
    QStringList dates;
    const QAbstractItemModel* rows = sheet.table()->model();
    for (int row = 0; row < rows->rowCount(); ++row) {
        dates << rows->data(rows->index(row, 0)).toString();
    }
    return dates;
}

QString labelText(QWidget* within, const QString& name)
{
    auto* label = within->findChild<QLabel*>(name);
    return label ? label->text() : u"<none>"_s;
}

} // namespace

/// A series of days given without a time, drawn and counted in zones on both sides of UTC: each label,
/// read-out and count names the days given.
class DaySeriesTest : public QObject
{
    Q_OBJECT

    test::AppStateRig m_app;

    // The state is a child of the test object, which deletes it; the sections built on it are
    // locals of the tests and go first.
    AppDetailState* page(ITunesApp app)
    {
        return new AppDetailState(std::move(app), "us", Platform::iphone, *m_app.state, this);
    }

private slots:

    // Runs before every data row, so a row starts without the state left by the previous zone.
    void init() { m_app.reset(); }

    void zones_data()
    {
        // In December St John's is 3:30 behind UTC and Kiritimati 14 hours ahead. Midnight UTC on
        // Dec 1 is thus 20:30 on Nov 30 in the one and 14:00 on Dec 1 in the other, so naming a
        // published day by its local date would go wrong in St John's.
        QTest::addColumn<QString>("zone");
        QTest::newRow("St John's") << u"America/St_Johns"_s;
        QTest::newRow("UTC") << u"UTC"_s;
        QTest::newRow("Kiritimati") << u"Pacific/Kiritimati"_s;
    }

    void thePriceHistoryIsDrawnAndListedByItsDays_data() { zones_data(); }

    void thePriceHistoryIsDrawnAndListedByItsDays()
    {
        QFETCH(QString, zone);
        // Has to come before any LocalTime call and before the section is made, as both work in
        // the zone set here.
        const test::LocaleGuard guard("en_US.UTF-8", zone.toStdString());
        ITunesApp app = test::appRecord(904280696, "Things", 49.99);
        app.currency = "USD";
        AppDetailState* state = page(app);
        PriceHistorySection section(*state);
        // Published days; the price of Dec 1 is published again on Dec 10.
        state->setPriceHistory({{day("2026-11-01"), 59.99}, {day("2026-12-01"), 49.99}, {day("2026-12-10"), 49.99}},
                               {});
        QTRY_VERIFY(section.findChild<PriceHistoryChart*>());
        auto* chart = section.findChild<PriceHistoryChart*>();
        // 06:43 UTC is 03:13 in St John's and 20:43 in Kiritimati, so the clock reads Dec 18 in
        // every zone tested.
        showWithClock(section, *chart, at("2026-12-18T06:43:00Z"));

        const QStringList labels = chart->dateLabels();
        QCOMPARE(labels.value(0), u"Nov 1"_s);
        // The last label is the clock's day, Dec 18, and not that of the last published price, Dec
        // 10: the line is carried on to now.
        QCOMPARE(labels.value(labels.size() - 1), u"Dec 18"_s);
        // The step to 49.99 is drawn at the start of Dec 1 on the user's clock.
        const double stepAt = LocalTime::startOfDay(2026, 12, 1).unixTime() * 1000.0;
        // The corner looked for pairs the new price's day with the old price, 59.99: the line runs
        // level up to Dec 1 and drops there.
        QVERIFY2(chart->stepLine().contains(QPointF(stepAt, 59.99)), "the drop is drawn on its own day");
        hover(*chart, positionOf(*chart, LocalTime::startOfDay(2026, 11, 1)));
        QCOMPARE(chart->readoutLines(), (QStringList{u"$59.99"_s, u"Nov 1, 2026"_s}));

        section.findChild<LinkButton*>(u"viewPriceDetails"_s)->click();
        HistoryDetailSheet* sheet = section.sheet();
        QVERIFY(sheet);
        QCOMPARE(sheetDates(*sheet), (QStringList{u"Dec 10, 2026"_s, u"Dec 1, 2026"_s, u"Nov 1, 2026"_s}));
        // The sheet lists three published days, yet the subtitle counts two changes, as Dec 10
        // repeats the price of Dec 1.
        QCOMPARE(labelText(sheet, u"subtitle"_s), u"2 recorded changes · US storefront"_s);
        sheet->reject();
    }

    void dailyRanksAreTheirDays_data() { zones_data(); }

    // Recorded on Dec 11 to 18 in the user's zone, and on Dec 18 once more while the zone was UTC.
    void dailyRanksAreTheirDays()
    {
        QFETCH(QString, zone);
        const test::LocaleGuard guard("en_US.UTF-8", zone.toStdString());
        DetailSources sources;
        sources.chartPositions = [](std::int64_t, const std::string&) {
            std::vector<DetailSources::DayPosition> positions;
            // Ranks improve by one a day, from 19 on Dec 11 to 13 on Dec 17.
            for (int date = 11; date <= 17; ++date) {
                positions.push_back({LocalTime::startOfDay(2026, 12, date), 30 - date});
            }
            std::vector<DetailSources::DayPosition> lastDay = {{day("2026-12-18").addingSeconds(0), 12},
                                                               {LocalTime::startOfDay(2026, 12, 18), 11}};
            // Which record of Dec 18 is earlier depends on the zone: local midnight falls at 03:30
            // UTC in St John's, but at 10:00 UTC on Dec 17 in Kiritimati. Sorting keeps the
            // positions in order of time in each zone.
            std::sort(lastDay.begin(), lastDay.end(), [](const auto& a, const auto& b) { return a.day < b.day; });
            positions.insert(positions.end(), lastDay.begin(), lastDay.end());
            return positions;
        };
        auto points = DetailLoaders::dailyRanks(sources, 5, Platform::iphone, "us");
        // Nine positions go in, seven single days and two records of Dec 18, and eight points come
        // out: the two records count as one day even where UTC midnight is still the local evening
        // of Dec 17.
        QCOMPARE(static_cast<int>(points.size()), 8);

        AppDetailState* state = page(test::appRecord(5, "Weather"));
        RankHistorySection section(*state);
        state->setSnapshotRanks(std::move(points));
        QTRY_VERIFY(section.findChild<RankHistoryChart*>());
        QCOMPARE(labelText(&section, u"rankCaption"_s), u"Overall · 8 days recorded"_s);
        auto* chart = section.findChild<RankHistoryChart*>();
        // In Kiritimati this moment is already 13:00 on Dec 19. The label checked next is the
        // first one, which the clock doesn't move.
        showWithClock(section, *chart, at("2026-12-18T23:00:00Z"));
        QCOMPARE(chart->dateLabels().value(0), u"Dec 11"_s);

        section.findChild<LinkButton*>(u"viewRankDetails"_s)->click();
        HistoryDetailSheet* sheet = section.sheet();
        QVERIFY(sheet);
        QStringList expected;
        for (int date = 18; date >= 11; --date) {
            expected << u"Dec %1, 2026"_s.arg(date);
        }
        QCOMPARE(sheetDates(*sheet), expected);
        sheet->reject();
    }

    // A deal's "when" and the upkeep count the days of the user's calendar.
    void daysAgoCountTheUsersDays_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("date");
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("sinceUpdate");
        // The drop is published for Dec 17; the last release is Nov 17. Times are the zone's own.
        QTest::newRow("St John's, late on Dec 17")
            << u"America/St_Johns"_s << 23 << 17 << u"today"_s << u"Less than a month"_s;
        // At 21:30 in St John's it is 01:00 UTC on Dec 17. The drop is out although the local date
        // is still Dec 16, and it must read as today, not as a day to come.
        QTest::newRow("St John's, Dec 16") << u"America/St_Johns"_s << 21 << 16 << u"today"_s << u"Less than a month"_s;
        QTest::newRow("UTC, Dec 18") << u"UTC"_s << 1 << 18 << u"yesterday"_s << u"1 month"_s;
        // 00:30 on Dec 19 is only 34.5 hours after the published midnight, but two calendar days
        // on, so it reads "2 days ago".
        QTest::newRow("Kiritimati, early on Dec 19")
            << u"Pacific/Kiritimati"_s << 0 << 19 << u"2 days ago"_s << u"1 month"_s;
        QTest::newRow("Kiritimati, late on Dec 17")
            << u"Pacific/Kiritimati"_s << 23 << 17 << u"today"_s << u"Less than a month"_s;
    }

    void daysAgoCountTheUsersDays()
    {
        QFETCH(QString, zone);
        QFETCH(int, hour);
        QFETCH(int, date);
        QFETCH(QString, when);
        QFETCH(QString, sinceUpdate);
        const test::LocaleGuard guard("en_US.UTF-8", zone.toStdString());
        // Reads hour and date in the zone the guard has just set, so it can't be moved above the
        // guard.
        const Date now = LocalTime::moment(2026, 12, date, hour, 30);
        QCOMPARE(Formatters::namedRelativeTime(day("2026-12-17"), now), when);
        const auto facts = MaintenanceBadge::facts({{"2.0", day("2026-11-17"), std::nullopt}}, std::nullopt, now);
        // The second fact is the one that tells the time since the last release: from Nov 17 it is
        // "Less than a month" up to Dec 17 and "1 month" from Dec 18.
        QCOMPARE(facts.at(1).value, sinceUpdate);
    }
};

KORVANE_QTEST_MAIN(DaySeriesTest)
#include "DaySeriesTest.moc"
