/*
 * Checks the detail page blocks from outside, through their widgets, models and delegates. A slot
 * whose name ends in _data fills a table, and Qt Test runs the slot of the same name once for each
 * row of it. The folding blocks go through a cycle: read the collapsed state, click the toggle,
 * then compare rows, button text or height with what was read before. Each case builds its own
 * widgets from the small builders at the top. Only the case on fitted heights shows a window; the
 * others ask for heights at a given width instead. Locale and time zone belong to the process, so
 * cases whose texts depend on them hold a guard while they run.
 */
#include "components/ExpandableText.h"
#include "components/FittedListView.h"
#include "components/Formatters.h"
#include "components/LineLimitedLabel.h"
#include "components/RelativeDayText.h"
#include "components/ReviewCardDelegate.h"
#include "components/ReviewListModel.h"
#include "components/ReviewsListView.h"
#include "components/VersionTimelineDelegate.h"
#include "components/VersionTimelineModel.h"
#include "components/VersionTimelineView.h"
#include "support/ClockJumps.h"
#include "support/LocaleGuard.h"
#include "support/QtTestMain.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QVBoxLayout>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

// Dereferences the parse result unchecked, so the text must be a valid ISO 8601 time.
Date at(const char* iso)
{
    return *parseIso8601(iso);
}

// Words are numbered from 0 and joined by single spaces: 3 gives "word0 word1 word2". The text
// holds no line feed, so any break a label shows in it comes from wrapping.
QString longText(int words)
{
    QStringList parts;
    for (int i = 0; i < words; ++i) {
        parts << u"word%1"_s.arg(i);
    }
    return parts.join(u' ');
}

// Newest first: a count of 5 gives 1.5 down to 1.1, each dated one day before the entry above it.
// All entries share the same notes, or have none.
std::vector<VersionEntry> versions(int count, std::optional<std::string> notes = std::nullopt)
{
    std::vector<VersionEntry> made;
    for (int i = 0; i < count; ++i) {
        made.push_back({"1." + std::to_string(count - i), Date::fromUnixTime(1'700'000'000.0 - i * 86400.0), notes});
    }
    return made;
}

// Ids are distinct and bodies run to 120 words, long enough for a collapsed card to differ in
// height from an expanded one. Date and developer response keep their defaults.
std::vector<AppReview> reviews(int count)
{
    std::vector<AppReview> made;
    for (int i = 0; i < count; ++i) {
        AppReview review;
        review.id = std::to_string(i);
        review.title = "Title " + std::to_string(i);
        review.body = longText(120).toStdString();
        review.rating = 4;
        review.userName = "reader" + std::to_string(i);
        made.push_back(review);
    }
    return made;
}

// One fixed width for all calls keeps the heights comparable with each other, and no layout has to
// run first.
int rowsHeight(FittedListView* list)
{
    return list->heightForWidth(400);
}

} // namespace

/// The small blocks of the detail page: relative day texts, expandable text, the version timeline
/// and the reviews list.
class DetailBlocksTest : public QObject
{
    Q_OBJECT

private slots:

    void relativeDayTextCountsCalendarDays_data()
    {
        QTest::addColumn<QString>("timeZone");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("expected");
        // Only two minutes pass, but the calendar date changes, and the date is what counts.
        QTest::newRow("a minute across midnight")
            << u"UTC"_s << u"2024-03-09T23:59:00Z"_s << u"2024-03-10T00:01:00Z"_s << u"yesterday"_s;
        QTest::newRow("earlier the same day")
            << u"UTC"_s << u"2024-03-10T00:00:00Z"_s << u"2024-03-10T23:59:00Z"_s << u"today"_s;
        QTest::newRow("later the same day")
            << u"UTC"_s << u"2024-03-10T20:00:00Z"_s << u"2024-03-10T08:00:00Z"_s << u"today"_s;
        // A date four days ahead reads as today; there is no wording for the future.
        QTest::newRow("a later day") << u"UTC"_s << u"2024-03-14T08:00:00Z"_s << u"2024-03-10T08:00:00Z"_s
                                     << u"today"_s;
        // Just 26 hours pass, yet two midnights lie between, so the answer is 2 and not 1.
        QTest::newRow("two days") << u"UTC"_s << u"2024-03-08T23:00:00Z"_s << u"2024-03-10T01:00:00Z"_s
                                  << u"2 days ago"_s;
        QTest::newRow("no weeks or months")
            << u"UTC"_s << u"2023-02-04T12:00:00Z"_s << u"2024-03-10T12:00:00Z"_s << u"400 days ago"_s;
        // 23:30 UTC on the 10th is already the 11th in Berlin.
        QTest::newRow("the user's time zone decides")
            << u"Europe/Berlin"_s << u"2024-03-10T23:30:00Z"_s << u"2024-03-11T00:30:00Z"_s << u"today"_s;
        // Noon to noon in Berlin, but clocks go forward on 31 March, so only 47 hours pass.
        // Dividing the seconds by 86400 and dropping the fraction would give 1.
        QTest::newRow("across the short spring day")
            << u"Europe/Berlin"_s << u"2024-03-30T11:00:00Z"_s << u"2024-04-01T10:00:00Z"_s << u"2 days ago"_s;
        // The opposite case: clocks go back on 3 November, so noon to noon takes 49 hours and must
        // still count as 2 days.
        QTest::newRow("across the long autumn day")
            << u"America/New_York"_s << u"2024-11-02T16:00:00Z"_s << u"2024-11-04T17:00:00Z"_s << u"2 days ago"_s;
    }

    void relativeDayTextCountsCalendarDays()
    {
        QFETCH(QString, timeZone);
        QFETCH(QString, date);
        QFETCH(QString, reference);
        QFETCH(QString, expected);
        // relativeDayText takes no zone or locale, so the guard has to be in place before the call
        // and outlive it.
        test::LocaleGuard guard("en_US.UTF-8", timeZone.toStdString());
        QCOMPARE(relativeDayText(at(date.toUtf8().constData()), at(reference.toUtf8().constData())), expected);
    }

    void namedRelativeTimeUsesNamedDays_data()
    {
        QTest::addColumn<double>("days");
        QTest::addColumn<QString>("expected");
        // Offsets are in days, negative for the past: 1.2 days before noon on 15 June is 07:12 on
        // 14 June.
        QTest::newRow("yesterday") << -1.2 << u"yesterday"_s;
        // Stored while the clock ran ahead: never a time to come.
        for (const auto& jump : test::kClockJumps) {
            QTest::newRow(jump.name) << jump.aheadSeconds / 86400 << u"now"_s;
        }
        QTest::newRow("weeks") << -22.0 << u"3 weeks ago"_s;
        // Forty days before 15 June is 6 May, which lies in the previous calendar month.
        QTest::newRow("last month") << -40.0 << u"last month"_s;
    }

    void namedRelativeTimeUsesNamedDays()
    {
        QFETCH(double, days);
        QFETCH(QString, expected);
        test::LocaleGuard guard;
        // A fixed present is passed in, so the results don't depend on the day the test runs.
        const Date now = at("2024-06-15T12:00:00Z");
        QCOMPARE(Formatters::namedRelativeTime(now.addingSeconds(days * 86400), now), expected);
    }

    // One line fits well within the limit of six, yet the toggle is there and works. Clicking it
    // changes the button text and leaves the label as it was.
    void expandableTextAlwaysOffersShowMore()
    {
        ExpandableText text(u"One line."_s, 6);
        text.resize(400, 200);
        QVERIFY(!text.isExpanded());
        QCOMPARE(text.toggle()->text(), u"Show More"_s);
        QCOMPARE(text.label()->text(), u"One line."_s);
        text.toggle()->click();
        QVERIFY(text.isExpanded());
        QCOMPARE(text.toggle()->text(), u"Show Less"_s);
        QCOMPARE(text.label()->text(), u"One line."_s);
        // Plain text keeps markup in a description from being rendered; it appears as written.
        QCOMPARE(text.label()->textFormat(), Qt::PlainText);
    }

    void expandableTextCutsAtItsLimitAndShowsAllWhenExpanded()
    {
        const QString whole = longText(400);
        ExpandableText text(whole, 6);
        // Where the text wraps, and so whether it is cut, depends on the label's width. The widget
        // is never shown, so the label gets its width directly.
        text.label()->resize(300, 100);
        LineLimitedLabel* label = text.label();
        QVERIFY(label->isTruncated());
        // While cut, the label's text holds the wrapped lines with line feeds between them, so
        // splitting it counts the visible lines.
        const QStringList lines = label->text().split(u'\n');
        QCOMPARE(lines.size(), 6);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        const int collapsedHeight = label->heightForWidth(300);

        text.toggle()->click();
        // A limit of 0 means no limit, and the label then returns the whole text without inserted
        // breaks.
        QCOMPARE(label->lineLimit(), 0);
        QVERIFY(!label->isTruncated());
        QCOMPARE(label->text(), whole);
        QVERIFY(label->heightForWidth(300) > collapsedHeight * 3);

        // Folding again must restore the same cut and the same height, with nothing left over from
        // the expanded state.
        text.toggle()->click();
        QCOMPARE(label->lineLimit(), 6);
        QCOMPARE(label->text().split(u'\n').size(), 6);
        QCOMPARE(label->heightForWidth(300), collapsedHeight);
    }

    // Line feeds in the source count toward the limit: three short lines with a limit of 2 lose
    // the third, although the width would hold each one easily.
    void expandableTextKeepsLineFeedsOfTheText()
    {
        ExpandableText text(u"First\nSecond\nThird"_s, 2);
        text.label()->resize(300, 100);
        QCOMPARE(text.label()->text(), u"First\nSecond…"_s);
    }

    void expandableTextEndsItsCutWithOneMark_data()
    {
        QTest::addColumn<QString>("whole");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("shown");
        QTest::newRow("word") << u"First\nSecond\nThird"_s << 2 << u"First\nSecond…"_s;
        QTest::newRow("full stop") << u"Bug fixes.\nFaster radar.\nNew icons."_s << 2 << u"Bug fixes.\nFaster radar…"_s;
        QTest::newRow("comma") << u"Apples,\npears"_s << 1 << u"Apples…"_s;
        // Both the trailing space and the colon before it go, so "New: " ends as "New…".
        QTest::newRow("colon and space") << u"New: \nwidgets"_s << 1 << u"New…"_s;
        QTest::newRow("an ellipsis of its own") << u"Wait for it…\nMore"_s << 1 << u"Wait for it…"_s;
        // Three typed dots are replaced as a whole; dropping just one would leave "more..…".
        QTest::newRow("three dots") << u"And more...\nMore"_s << 1 << u"And more…"_s;
        // A question mark is kept, and the ellipsis follows it.
        QTest::newRow("question") << u"Why?\nBecause"_s << 1 << u"Why?…"_s;
    }

    // A cut line that ends a sentence gives up its mark to the ellipsis rather than showing both.
    void expandableTextEndsItsCutWithOneMark()
    {
        QFETCH(QString, whole);
        QFETCH(int, lines);
        QFETCH(QString, shown);
        ExpandableText text(whole, lines);
        text.label()->resize(300, 100);
        QCOMPARE(text.label()->text(), shown);
    }

    // Four and five are the boundary: four entries fit and need no toggle, while five show four
    // rows and offer one.
    void timelineShowsFourUntilExpanded_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("collapsedRows");
        QTest::addColumn<bool>("hasToggle");
        QTest::newRow("none") << 0 << 0 << false;
        QTest::newRow("one") << 1 << 1 << false;
        QTest::newRow("four") << 4 << 4 << false;
        QTest::newRow("five") << 5 << 4 << true;
        QTest::newRow("twelve") << 12 << 4 << true;
    }

    void timelineShowsFourUntilExpanded()
    {
        QFETCH(int, count);
        QFETCH(int, collapsedRows);
        QFETCH(bool, hasToggle);
        VersionTimelineView timeline(versions(count));
        // The tester listens to the model's signals, so it must live through the clicks below.
        // Rows inserted or removed without proper notice then fail the test.
        QAbstractItemModelTester tester(timeline.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(timeline.model()->rowCount(), collapsedRows);
        // The timeline is never shown, so isVisible() would be false in every row of the table.
        // isVisibleTo() tells whether the button would appear along with its parent.
        QCOMPARE(timeline.toggle()->isVisibleTo(&timeline), hasToggle);
        if (count == 0) {
            QCOMPARE(rowsHeight(timeline.list()), 0);
        }
        if (!hasToggle) {
            return;
        }
        QCOMPARE(timeline.toggle()->text(), u"Show All %1 Versions"_s.arg(count));
        timeline.toggle()->click();
        QCOMPARE(timeline.model()->rowCount(), count);
        QCOMPARE(timeline.toggle()->text(), u"Show Less"_s);
        timeline.toggle()->click();
        QCOMPARE(timeline.model()->rowCount(), 4);
        QVERIFY(!timeline.isExpanded());
    }

    void timelineCutsNotesAtThreeLinesWhileCollapsed()
    {
        const std::string notes = longText(300).toStdString();
        VersionTimelineView withNotes(versions(5, notes));
        VersionTimelineView without(versions(5));
        // Both timelines show four collapsed rows, so any difference in height comes from the
        // notes alone.
        const int bare = rowsHeight(without.list());
        const int collapsed = rowsHeight(withNotes.list());
        QVERIFY(collapsed > bare);
        withNotes.toggle()->click();
        // Five rows of long notes in full are far taller than four rows of three lines.
        QVERIFY(rowsHeight(withNotes.list()) > 3 * collapsed);
        without.toggle()->click();
        withNotes.toggle()->click();
        QCOMPARE(rowsHeight(withNotes.list()), collapsed);
    }

    // The version text is not a unique key. Both entries must get a row, and the notes at the end
    // of the second row show that it is the older release, not a repeat of the first.
    void timelineKeepsReleasesWithTheSameVersion()
    {
        std::vector<VersionEntry> twice = {{"2.0", Date::fromUnixTime(2'000'000.0), std::nullopt},
                                           {"2.0", Date::fromUnixTime(1'000'000.0), "Re-release"}};
        VersionTimelineView timeline(twice);
        QCOMPARE(timeline.model()->rowCount(), 2);
        QVERIFY(timeline.model()->index(1).data().toString().endsWith(u"Re-release"_s));
    }

    void timelineCopiesTheSelectedRelease()
    {
        // The copied text contains a formatted date, which follows the locale.
        test::LocaleGuard guard;
        VersionTimelineView timeline({{"3.1", at("2024-03-05T12:00:00Z"), "Fixes"}});
        timeline.list()->setCurrentIndex(timeline.model()->index(0));
        QTest::keySequence(timeline.list(), QKeySequence::Copy);
        // The copied form is version, tab and date on one line, with the notes on the next. The
        // copy replaces whatever the clipboard held.
        QCOMPARE(QApplication::clipboard()->text(), u"3.1\tMar 5, 2024\nFixes"_s);
    }

    void reviewsShowThreeUntilExpanded_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("collapsedRows");
        QTest::addColumn<bool>("hasToggle");
        QTest::newRow("none") << 0 << 0 << false;
        QTest::newRow("three") << 3 << 3 << false;
        QTest::newRow("four") << 4 << 3 << true;
        QTest::newRow("ten") << 10 << 3 << true;
    }

    void reviewsShowThreeUntilExpanded()
    {
        QFETCH(int, count);
        QFETCH(int, collapsedRows);
        QFETCH(bool, hasToggle);
        ReviewsListView list(reviews(count));
        QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(list.model()->rowCount(), collapsedRows);
        QCOMPARE(list.toggle()->isVisibleTo(&list), hasToggle);
        if (!hasToggle) {
            return;
        }
        // Has to be read before the click, since the same list gives the expanded height
        // afterwards.
        const int collapsedHeight = rowsHeight(list.list());
        // Comparisons are exact, and the capitals differ from the timeline's buttons: "Show more"
        // here, "Show More" in the expandable text.
        QCOMPARE(list.toggle()->text(), u"Show more"_s);
        list.toggle()->click();
        QCOMPARE(list.model()->rowCount(), count);
        QCOMPARE(list.toggle()->text(), u"Show less"_s);
        // Full texts: each card is taller than a collapsed one.
        QVERIFY(rowsHeight(list.list()) / count > collapsedHeight / collapsedRows);
    }

    void foldingListsTakeTheHeightOfTheirRowsAtTheirWidth()
    {
        // The window lives on the stack and owns the layout and the list as its children, so both
        // are destroyed with it.
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* list = new ReviewsListView(reviews(4), false, &window);
        column->addWidget(list);
        // The stretch takes up the spare height of the 2000 pixel window, which the layout might
        // otherwise give to the list.
        column->addStretch(1);
        window.resize(420, 2000);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, korvane::test::kUnhurriedWaitMs));
        // Measures at the width of the outer view, so it holds only while the inner list spans
        // that full width.
        const auto fitted = [list] {
            return list->list()->height() == list->list()->heightForWidth(list->width());
        };
        // Layout runs through the event loop, so the height may settle only some time after
        // showing, clicking or resizing. The retrying check waits for that, and the collapsed
        // height is read after it.
        QTRY_VERIFY(fitted());
        const int collapsed = list->list()->height();
        list->toggle()->click();
        QTRY_VERIFY(fitted());
        QVERIFY(list->list()->height() > collapsed);
        // Wider cards wrap into fewer lines, so a height kept from the width of 420 would no
        // longer match.
        window.resize(800, 2000);
        QTRY_VERIFY(fitted());
    }

    // Ratings are clamped to 0 through 5: -2 gives the texts of 0, and 9 those of 5. Zero is heard
    // as "No rating", and 1 takes the singular.
    void reviewCardTextsClampAndMarkEdits_data()
    {
        QTest::addColumn<int>("rating");
        QTest::addColumn<QString>("stars");
        QTest::addColumn<QString>("heard");
        QTest::newRow("none") << 0 << u"☆☆☆☆☆"_s << u"No rating"_s;
        QTest::newRow("below the scale") << -2 << u"☆☆☆☆☆"_s << u"No rating"_s;
        QTest::newRow("one") << 1 << u"★☆☆☆☆"_s << u"1 star"_s;
        QTest::newRow("three") << 3 << u"★★★☆☆"_s << u"3 stars"_s;
        QTest::newRow("five") << 5 << u"★★★★★"_s << u"5 stars"_s;
        QTest::newRow("above the scale") << 9 << u"★★★★★"_s << u"5 stars"_s;
    }

    void reviewCardTextsClampAndMarkEdits()
    {
        QFETCH(int, rating);
        QFETCH(QString, stars);
        QFETCH(QString, heard);
        QCOMPARE(ReviewCardDelegate::starsText(rating), stars);
        AppReview review;
        review.rating = rating;
        review.body = "Body.";
        // The list shows the stars; a screen reader hears the rating in words, never a row of star signs.
        ReviewListModel model;
        model.setRecords({review});
        QVERIFY(model.index(0).data(Qt::DisplayRole).toString().contains(stars));
        const QString read = model.index(0).data(Qt::AccessibleTextRole).toString();
        // U+2606 is the empty star and U+2605 the filled one; neither may reach the accessible
        // text.
        QVERIFY2(read.contains(heard) && !read.contains(QChar(0x2606)) && !read.contains(QChar(0x2605)),
                 qPrintable(read));
        review.userName = "Sam";
        QCOMPARE(ReviewCardDelegate::byline(review), u"Sam"_s);
        review.isEdited = true;
        QCOMPARE(ReviewCardDelegate::byline(review), u"Sam · edited"_s);
    }

    // The three cards share one short body and differ in their response: none, an empty one, and
    // one with text. An empty response must add no height. Three is also the collapsed limit, so
    // every row can be reached without a click.
    void reviewCardGrowsForAResponseOnlyWhenItHasText()
    {
        std::vector<AppReview> three = reviews(1);
        three[0].body = "Short.";
        three.push_back(three[0]);
        three.push_back(three[0]);
        // The copies carry the id of the first review, so each gets its own.
        three[1].id = "b";
        three[1].developerResponse = "";
        three[2].id = "c";
        three[2].developerResponse = "Thanks for the note!";
        // Without a title or date the third card has less to show than the others, so its greater
        // height must come from the response.
        three[2].title.clear();
        three[2].date.reset();
        ReviewsListView list(three);
        auto* delegate = list.delegate();
        const auto height = [&](int row) {
            return delegate->rowHeight(list.model()->index(row), 400);
        };
        QCOMPARE(height(1), height(0));
        QVERIFY(height(2) > height(1));
        QVERIFY(list.model()->index(2).data().toString().contains(u"Developer Response: Thanks for the note!"_s));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included here,
// after the class.
KORVANE_QTEST_MAIN(DetailBlocksTest)
#include "DetailBlocksTest.moc"
